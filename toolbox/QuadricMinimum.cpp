/*
 * Sets up a symmetric 3 x 3 linear system from the quadric and the pull towards the edge's
 * midpoint, solves it in double precision and accepts the solution only near the edge.
 */
#include "toolbox/QuadricMinimum.h"

#include <cmath>

bool SolveQuadricMinimum(const CQuadric& q, const Toolbox::CPoint<float>& a, const Toolbox::CPoint<float>& b,
                         double pull, Toolbox::CPoint<float>& minimum)
{
    const double trace = q.At(0, 0) + q.At(1, 1) + q.At(2, 2);
    // Written as a negated comparison so that a trace that is not a number is refused too; the
    // tests of det and offset below do the same.
    if (!(trace > 0.0))
        return false;
    const double mu = pull * trace;
    const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0, mz = (a.z + b.z) / 2.0;
    // The gradient's system (A + mu I) x = mu m - q's last column, solved by Cramer's rule.
    const double a00 = q.At(0, 0) + mu, a01 = q.At(0, 1), a02 = q.At(0, 2);
    const double a11 = q.At(1, 1) + mu, a12 = q.At(1, 2), a22 = q.At(2, 2) + mu;
    const double b0 = mu * mx - q.At(0, 3), b1 = mu * my - q.At(1, 3), b2 = mu * mz - q.At(2, 3);
    // Cofactors of the first row, shared by the determinant and x.
    const double c00 = a11 * a22 - a12 * a12;
    const double c01 = a02 * a12 - a01 * a22;
    const double c02 = a01 * a12 - a02 * a11;
    const double det = a00 * c00 + a01 * c01 + a02 * c02;
    if (!(std::abs(det) > 0.0))
        return false;
    const double x = (b0 * c00 + b1 * c01 + b2 * c02) / det;
    const double y =
        (a00 * (b1 * a22 - a12 * b2) + b0 * (a12 * a02 - a01 * a22) + a02 * (a01 * b2 - b1 * a02)) / det;
    const double z =
        (a00 * (a11 * b2 - b1 * a12) + a01 * (b1 * a02 - a01 * b2) + b0 * (a01 * a12 - a11 * a02)) / det;
    const double ex = b.x - a.x, ey = b.y - a.y, ez = b.z - a.z;
    const double offset = (x - mx) * (x - mx) + (y - my) * (y - my) + (z - mz) * (z - mz);
    // Both sides are squared lengths, which spares the roots; minimum is written only after this
    // last test.
    if (!(offset <= ex * ex + ey * ey + ez * ez))
        return false;
    minimum = Toolbox::CPoint<float>(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    return true;
}
