#pragma once

#include "morphometrics/CVector3d.h"

class CMatrix3x3;

// The plane of a single-axis stretch, found from the two outer-product sums of mirror-image point pairs:
// orthonormal vectors a and b spanning it and the shear angle theta in [0, pi/2] between them. The stretch
// axis lies in the plane at the angle BestAngle from a towards b.
class CStretchPlane
{
public:
    // Computes a, b and theta.
    // In:  selfSum - sum of p0 p0^T + p1 p1^T over the pairs (positive definite);
    //      crossSum - sum of p0 p1^T + p1 p0^T.
    // Pairs that are already mirror images give theta 0 (no stretch).
    // Returns false, leaving the plane unchanged, when selfSum is singular, not positive definite or a
    // multiple of the identity (then every pair set looks unsheared: the pairs determine no plane), or a
    // decomposition fails.
    bool Compute(const CMatrix3x3& selfSum, const CMatrix3x3& crossSum);

    // 1 - 2 sin(theta) / (sin(theta) + cos(theta) sin(2x) - cos(2x) sin(theta)), the squared stretch for
    // the axis at angle x (radians).
    double Ratio(double x) const;

    // theta/2 - pi/4 when its ratio exceeds that of theta/2 + pi/4, else theta/2 + pi/4 (pi/4 for theta 0).
    double BestAngle() const;

    // The other of theta/2 - pi/4 and theta/2 + pi/4: the axis at right angles to BestAngle's. Its stretch
    // (the reciprocal factor) makes the pairs as symmetric as the best one does.
    double OtherAngle() const;

    // sqrt(Ratio(x)).
    double StretchFactor(double x) const;

    // out = cos(x) a + sin(x) b. Returns out.
    CVector3d& Direction(CVector3d& out, double x) const;

    const CVector3d& GetA() const { return m_a; }
    const CVector3d& GetB() const { return m_b; }
    double GetTheta() const { return m_theta; }

private:
    CVector3d m_a;
    CVector3d m_b;
    double m_theta = 0;
};
