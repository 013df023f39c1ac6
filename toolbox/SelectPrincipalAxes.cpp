/*
 * Turns an eigen-decomposition into three unit axes by sorting eigenvalue and column pairs, then
 * normalising the chosen columns.
 */
#include "toolbox/SelectPrincipalAxes.h"

#include <algorithm>
#include <array>
#include <utility>

namespace
{

Toolbox::CVector<float> UnitColumn(const MathMatrixBase<float>& matrix, int column)
{
    Toolbox::CVector<float> axis(matrix.GetValue(0, column), matrix.GetValue(1, column),
                                 matrix.GetValue(2, column));
    axis.Normalize();
    return axis;
}

} // namespace

void SelectPrincipalAxes(const MathMatrixBase<float>& eigenvectors, const MathMatrixBase<float>& eigenvalues,
                         Toolbox::CVector<float>& axis1, Toolbox::CVector<float>& axis2,
                         Toolbox::CVector<float>& axis3)
{
    // Matrices too small to read return here, before any axis is written.
    if (eigenvalues.GetRows() < 3 || eigenvalues.GetCols() < 1 || eigenvectors.GetRows() < 3 ||
        eigenvectors.GetCols() < 3)
        return;
    std::array<std::pair<float, int>, 3> order;
    for (int k = 0; k < 3; ++k)
        order[k] = {eigenvalues.GetValue(k, 0), k};
    // Ascending and stable, so the axes are read from the back: eigenvalues 5, 1, 3 give columns
    // 1, 2, 0, hence axis1 = column 0 and axis3 = column 1.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    axis1 = UnitColumn(eigenvectors, order[2].second);
    axis2 = UnitColumn(eigenvectors, order[1].second);
    axis3 = UnitColumn(eigenvectors, order[0].second);
}
