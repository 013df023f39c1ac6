#pragma once

#include "morphometrics/CRetrodeformationRequest.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/MathMatrixBase.h"

#include <array>
#include <random>

// Point pairs of a specimen that is mirror-symmetric about the plane x = 0 through the origin (its middle
// vertex), deformed by known matrices, and a measure of how far a corrected specimen is from symmetric.
namespace RetrodeformationFixtures
{

using Matrix3 = std::array<std::array<double, 3>, 3>;

constexpr Matrix3 kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// count pairs (a, b) with b the mirror image of a; spread unevenly along the three axes.
CSimplePointSet MirrorPairs(int count, unsigned seed);

// Every point p becomes f p.
CSimplePointSet Deform(const CSimplePointSet& points, const Matrix3& f);

Matrix3 Multiply(const Matrix3& a, const Matrix3& b);
Matrix3 Inverse(const Matrix3& m);
Matrix3 ToMatrix3(const MathMatrixBase<float>& m);
double MaxDifference(const Matrix3& a, const Matrix3& b);

// The asymmetry of the pairs after m: with n the dominant direction of the pair differences, the RMS of
// the differences' parts across n and of the midpoints' spread along n, relative to the RMS point size.
// 0 for pairs that are mirror images about some plane.
double MirrorAsymmetry(const CSimplePointSet& points, const Matrix3& m);

// A request for the method on points, centred on the origin with the normal given.
CRetrodeformationRequest MakeRequest(const CSimplePointSet& points, int method,
                                     std::array<float, 3> normal = {1, 0, 0});

} // namespace RetrodeformationFixtures
