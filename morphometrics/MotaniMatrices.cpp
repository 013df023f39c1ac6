/*
 * Turns five strain variables into a pair of matrices and scores point pairs with them. The score
 * measures each point's distance from the centre after the error matrix is applied and sums how
 * unequal the two distances of each pair are; the result matrix takes no part in the score and is
 * only handed back.
 */
#include "morphometrics/MotaniMatrices.h"

#include "morphometrics/RotationBuilders.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/MathMatrixBase.h"

#include <cmath>

namespace
{

// A pair adds just 1 to the sum for a tenfold difference in distance, so ordinary sums stay far
// below this value.
constexpr float kUnbuildableError = 100000000.0f;

// |E (p - c)| in single precision.
float StrainedDistance(const MathMatrixBase<float>& e, const Toolbox::CPoint<float>& p, const float c[3])
{
    const float d[3] = {p.x - c[0], p.y - c[1], p.z - c[2]};
    float sum = 0;
    for (int r = 0; r < 3; ++r)
    {
        const float u = e.GetValue(r, 0) * d[0] + e.GetValue(r, 1) * d[1] + e.GetValue(r, 2) * d[2];
        sum += u * u;
    }
    return std::sqrt(sum);
}

} // namespace

bool BuildMotaniMatrices(float i, float j, float k, float a, float b, MathMatrixBase<float>& error,
                         MathMatrixBase<float>& result)
{
    // d has unit length for any angles, since cos² j (cos² i + sin² i) + sin² j = 1.
    const float d[3] = {std::cos(i) * std::cos(j), std::sin(i) * std::cos(j), std::sin(j)};
    MathMatrixBase<float> s(3, 3);
    s.SetValue(0, 0, a / 100);
    s.SetValue(1, 1, 1);
    s.SetValue(2, 2, b / 100);
    MathMatrixBase<float> g(3, 3);
    if (!BasisFromDirectionTransposed(d[0], d[1], d[2], g))
        return false;
    MathMatrixBase<float> r(3, 3);
    RotationAboutX(k, r);
    r.MultiplyInPlace(g);
    // Inverted as a copy, because r itself is still needed for both products below.
    MathMatrixBase<float> inverse(r);
    if (!inverse.Invert())
        return false;
    MathMatrixBase<float> e = s.Multiply(r);
    // The order matters: inverse becomes R^-1 S, then R^-1 S R, which expresses the strain in the
    // original axes.
    inverse.MultiplyInPlace(s);
    inverse.MultiplyInPlace(r);
    // The outputs are assigned only after every step that can fail.
    error = e;
    result = inverse;
    return true;
}

float MotaniPairError(float i, float j, float k, float a, float b, const CSimplePointSet& points,
                      MathMatrixBase<float>& result, const MathMatrixBase<float>& centre)
{
    const float c[3] = {centre.GetValue(0, 0), centre.GetValue(1, 0), centre.GetValue(2, 0)};
    const int pairs = points.GetCount() / 2;
    MathMatrixBase<float> e;
    bool built = false;
    float sum = 0;
    for (int n = 0; n < pairs; ++n)
    {
        if (points.IsMissing(2 * n))
            continue;
        // Building on the first scored pair leaves result untouched when there is none.
        if (!built)
        {
            if (!BuildMotaniMatrices(i, j, k, a, b, e, result))
                return kUnbuildableError;
            built = true;
        }
        const float u = StrainedDistance(e, *points.GetPoint(2 * n), c);
        const float v = StrainedDistance(e, *points.GetPoint(2 * n + 1), c);
        // The absolute logarithm makes the order within a pair irrelevant: distances 2 and 1 add
        // 0.301, as do 1 and 2. Equal distances add 0.
        sum += std::fabs(std::log10(u / v));
    }
    return sum;
}
