#pragma once

#include "toolbox/CPoint.h"

#include <cstdint>

// Hash key of points for Hash<PointKey, Toolbox::CPoint<float>>: points are equal within a relative
// tolerance of 10^-7 measured on the stored point, so that coincident vertices of two meshes are merged.
// The bucket uses the exact coordinates: two points that agree only within the tolerance are found only
// when they fall into the same bucket.
struct PointKey
{
    // XOR of the coordinates times 103177, 102797 and 101869 (each product in double, truncated toward zero
    // to 64 bits, of which the low 32 are used), modulo bucketCount. Products beyond the 64-bit range
    // saturate; a point with a coordinate that is not a number goes to bucket 0.
    // In: bucketCount > 0.
    static std::uint32_t Bucket(const Toolbox::CPoint<float>& point, std::uint32_t bucketCount);

    // True when |stored / 10^7| >= |stored - probe| for each coordinate; 0 matches only 0.
    static bool Equals(const Toolbox::CPoint<float>& stored, const Toolbox::CPoint<float>& probe);

    // False for a point with a coordinate that is not a number: it equals nothing.
    static bool CanEqual(const Toolbox::CPoint<float>& probe);
};
