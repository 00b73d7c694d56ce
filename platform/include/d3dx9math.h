/*
 * Vector and matrix types extend D3DVECTOR and D3DMATRIX without adding data, so their addresses
 * pass straight to device calls such as SetTransform. D3DXMatrixIdentity is inline; look-at and
 * perspective builders are exported.
 */
#ifndef KAVO_PLATFORM_D3DX9MATH_H
#define KAVO_PLATFORM_D3DX9MATH_H

// D3DX 9 vectors and matrices: row-major, used with row vectors (v' = v * M).

#include <d3d9types.h>

struct D3DXVECTOR3 : D3DVECTOR {
    D3DXVECTOR3() = default;
    D3DXVECTOR3(float vx, float vy, float vz) : D3DVECTOR{vx, vy, vz} {}
};

struct D3DXMATRIX : D3DMATRIX {
    D3DXMATRIX() = default;
    // Wraps a plain D3DMATRIX, such as one read back with GetTransform, to gain (row, column)
    // access.
    D3DXMATRIX(const D3DMATRIX& other) : D3DMATRIX(other) {}

    float& operator()(UINT row, UINT column) { return m[row][column]; }
    float operator()(UINT row, UINT column) const { return m[row][column]; }
};

typedef D3DXMATRIX* LPD3DXMATRIX;

// Returns out so the call can feed another directly.
inline D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out->m[row][column] = row == column ? 1.0f : 0.0f;
    return out;
}

extern "C" {
// RH: right-handed; these pair with each other, not with left-handed builders.
KAVO_PLATFORM_API D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                                                 const D3DXVECTOR3* up);
KAVO_PLATFORM_API D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovy, float aspect, float zn,
                                                         float zf);
}

#endif
