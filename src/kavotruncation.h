#ifndef KAVO_TRUNCATION_H
#define KAVO_TRUNCATION_H

#include <climits>

namespace kavo {

// Float to int conversions by truncation toward zero, defined for every float: a plain cast of a
// value outside the int range, NaN included, is undefined.

// Whether v truncates to an int; false for NaN and the infinities.
inline bool truncates_to_int(float v) { return v >= -2147483648.0f && v < 2147483648.0f; }

// v truncated, the values beyond the int range held at its ends. v must not be NaN.
inline int truncate_clamped(float v)
{
    if (v >= 2147483648.0f)
        return INT_MAX;
    if (v < -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(v);
}

}

#endif
