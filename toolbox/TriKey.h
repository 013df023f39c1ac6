#pragma once

#include "toolbox/TRI.h"

#include <cstdint>

// Hash key of triangles for Hash<TriKey, TRI>: two triangles are equal when they use the same three vertex
// indices in any corner order, so (0, 1, 2), (2, 0, 1) and (1, 0, 2) are one triangle. The triangle's own
// index plays no part.
struct TriKey
{
    // (minimum * 103177) XOR (middle * 102797) XOR (maximum * 101869) of the sorted corners in unsigned
    // 32-bit arithmetic, modulo bucketCount. In: bucketCount > 0.
    static std::uint32_t Bucket(const TRI& triangle, std::uint32_t bucketCount);

    // True when the sorted corner triples are equal.
    static bool Equals(const TRI& stored, const TRI& probe);

    // Always true.
    static bool CanEqual(const TRI&) { return true; }
};
