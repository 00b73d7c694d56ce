/*
 * Builds right-handed look-at and perspective matrices in the D3DX row-vector layout, using small
 * local vector helpers.
 */
#include <d3dx9math.h>

#include <cmath>

namespace {

D3DXVECTOR3 subtract(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

D3DXVECTOR3 cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Divides by the length, so an axis-aligned vector stays exact; a zero vector stays zero.
D3DXVECTOR3 normalize(const D3DXVECTOR3& v)
{
    float length = std::sqrt(dot(v, v));
    if (length == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length};
}

}

extern "C" {

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    D3DXVECTOR3 z = normalize(subtract(*eye, *at));
    // If up is parallel to the view direction the cross product is zero and normalize returns
    // zero, so x and y both come out zero.
    D3DXVECTOR3 x = normalize(cross(*up, z));
    D3DXVECTOR3 y = cross(z, x);
    const float m[4][4] = {{x.x, y.x, z.x, 0.0f},
                           {x.y, y.y, z.y, 0.0f},
                           {x.z, y.z, z.z, 0.0f},
                           {-dot(x, *eye), -dot(y, *eye), -dot(z, *eye), 1.0f}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out->m[r][c] = m[r][c];
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf)
{
    float y_scale = 1.0f / std::tan(fovy / 2.0f);
    float x_scale = y_scale / aspect;
    for (auto& row : out->m)
        for (float& value : row)
            value = 0.0f;
    out->_11 = x_scale;
    out->_22 = y_scale;
    // Maps view depth -zn to 0 and -zf to 1 after the divide by w = -z. For example, z = -zf gives
    // z' = zf and w = zf, so the depth is 1.
    out->_33 = zf / (zn - zf);
    out->_34 = -1.0f;
    out->_43 = zn * zf / (zn - zf);
    return out;
}

}
