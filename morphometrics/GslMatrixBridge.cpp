/*
 * Copies matrices element by element between the toolbox type and GSL's, in both directions, so
 * the two sides never share storage.
 */
#include "morphometrics/GslMatrixBridge.h"

GslMatrixPtr ToGslMatrix(const MathMatrixBase<double>& m)
{
    GslMatrixPtr g =
        MakeGslMatrix(static_cast<std::size_t>(m.GetRows()), static_cast<std::size_t>(m.GetCols()));
    if (!g)
        return nullptr;
    for (int r = 0; r < m.GetRows(); ++r)
        for (int c = 0; c < m.GetCols(); ++c)
            gsl_matrix_set(g.get(), r, c, m.GetValue(r, c));
    return g;
}

void FromGslMatrix(const gsl_matrix& g, MathMatrixBase<double>& out)
{
    // Built at g's size and then assigned, so out need not have matching dimensions beforehand.
    MathMatrixBase<double> result(static_cast<int>(g.size1), static_cast<int>(g.size2));
    for (std::size_t r = 0; r < g.size1; ++r)
        for (std::size_t c = 0; c < g.size2; ++c)
            result.SetValue(static_cast<int>(r), static_cast<int>(c), gsl_matrix_get(&g, r, c));
    out = result;
}
