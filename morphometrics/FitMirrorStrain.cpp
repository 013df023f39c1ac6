/*
 * Fits a four-parameter strain to matching points by least squares. FitMirrorStrain sums the 4 x 4
 * normal matrix and its right-hand side over the points that both sets have, four rows a point,
 * and SolveStrain inverts the sum and lays the four parameters out as a 3 x 3 matrix. The output
 * is assigned only after the inversion has succeeded.
 */
#include "morphometrics/FitMirrorStrain.h"

#include "toolbox/CSimplePointSet.h"
#include "toolbox/MathMatrixBase.h"

#include <array>

namespace
{

using Row = std::array<float, 5>; // four coefficients, then the right-hand side

// The four rows of one point pair.
std::array<Row, 4> PointRows(const Toolbox::CPoint<float>& p, const Toolbox::CPoint<float>& q)
{
    // With p = q = (1, 2, 3) the rows are (1, 0, 0, 0 | 1), (0, 4, 6, 0 | 4), (0, 6, 13, 6 | 12)
    // and (0, 0, 6, 9 | 9), which the identity, g = (1, 1, 0, 1), meets exactly.
    return {{{p.x * p.x, 0, 0, 0, p.x * q.x},
             {0, p.y * p.y, p.y * p.z, 0, p.y * q.y},
             {0, p.y * p.z, p.y * p.y + p.z * p.z, p.y * p.z, p.z * q.y + p.y * q.z},
             {0, 0, p.y * p.z, p.z * p.z, p.z * q.z}}};
}

template <typename Visit>
void ForEachSharedPoint(const CSimplePointSet& a, const CSimplePointSet& b, Visit visit)
{
    // Points are matched by index, so the surplus points of the longer set are ignored.
    const int count = a.GetCount() < b.GetCount() ? a.GetCount() : b.GetCount();
    for (int i = 0; i < count; ++i)
        if (!a.IsMissing(i) && !b.IsMissing(i))
            visit(*a.GetPoint(i), *b.GetPoint(i));
}

// g = normal^-1 rhs as the strain matrix.
bool SolveStrain(MathMatrixBase<float> normal, const MathMatrixBase<float>& rhs, MathMatrixBase<float>& f)
{
    if (!normal.Invert())
        return false;
    const MathMatrixBase<float> g = normal.Multiply(rhs);
    // g2 is written twice, at (1, 2) and (2, 1), which keeps the matrix symmetric.
    const float values[9] = {
        g.GetValue(0, 0), 0, 0, 0, g.GetValue(1, 0), g.GetValue(2, 0), 0, g.GetValue(2, 0), g.GetValue(3, 0)};
    f = MathMatrixBase<float>(3, 3, values);
    return true;
}

} // namespace

bool FitMirrorStrain(const CSimplePointSet& source, const CSimplePointSet& target, MathMatrixBase<float>& f)
{
    MathMatrixBase<float> normal(4, 4);
    MathMatrixBase<float> rhs(4, 1);
    ForEachSharedPoint(source, target,
                       [&](const Toolbox::CPoint<float>& p, const Toolbox::CPoint<float>& q)
                       {
                           for (const Row& row : PointRows(p, q))
                           {
                               for (int a = 0; a < 4; ++a)
                               {
                                   for (int b = 0; b < 4; ++b)
                                       normal.At(a, b) += row[a] * row[b];
                                   rhs.At(a, 0) += row[a] * row[4];
                               }
                           }
                       });
    return SolveStrain(normal, rhs, f);
}
