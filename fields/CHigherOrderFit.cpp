// The cell fits of the higher-order distance field.
#include "fields/CHigherOrderDistanceField.h"

#include "toolbox/GslHandles.h"

#include <gsl/gsl_linalg.h>

#include <algorithm>
#include <cmath>

namespace
{

// The basis of a degree and its three derivatives with the positions of their source terms.
struct CBasis
{
    CPolynomial terms;
    CPolynomial derivatives[3];
    // Entry t names the column in terms that derivative term t came from. Terms that vanish under
    // differentiation have no entry, so a derivative can be shorter than the basis.
    std::vector<int> sources[3];

    explicit CBasis(int degree)
    {
        // Unit coefficients, so that evaluating a term gives its monomial (a zero basis has no rank).
        terms.SetDegree(degree);
        terms.RemoveFirstTerms(0);
        terms.SetCoefficients(std::vector<float>(static_cast<std::size_t>(terms.GetSize()), 1.0f), degree, 0);
        derivatives[0] = terms.DifferentiateX(sources[0]);
        derivatives[1] = terms.DifferentiateY(sources[1]);
        derivatives[2] = terms.DifferentiateZ(sources[2]);
    }

    // Row r of the design matrix: the term values (axis -1) or one derivative's values in their source
    // columns.
    void Row(int axis, const Toolbox::CPoint<float>& p, std::vector<float>& row) const
    {
        // The caller reuses one row buffer, and a derivative writes only the columns listed in its
        // sources; without this reset the other columns would keep values from the previous row.
        std::fill(row.begin(), row.end(), 0.0f);
        if (axis < 0)
        {
            for (int t = 0; t < terms.GetSize(); ++t)
                row[t] = terms.EvaluateTerm(t, p.x, p.y, p.z);
            return;
        }
        // An x squared term differentiates to 2x, so at x = 3 the value 6 goes into the column of
        // x squared, the coefficient being solved for, not into the column of x.
        for (int t = 0; t < derivatives[axis].GetSize(); ++t)
            row[sources[axis][t]] = derivatives[axis].EvaluateTerm(t, p.x, p.y, p.z);
    }
};

// Solves (A^T A) c = A^T b through GSL's LU; false on any failed status or allocation.
bool Solve(const std::vector<float>& normal, const std::vector<float>& rhs, int n,
           std::vector<float>& solution)
{
    // GSL works in double and the decomposition overwrites its matrix, so the float sums are
    // copied and the caller's arrays stay intact.
    GslMatrixPtr matrix = MakeGslMatrix(n, n);
    GslVectorPtr vector = MakeGslVector(n);
    GslVectorPtr x = MakeGslVector(n);
    GslPermutationPtr permutation = MakeGslPermutation(n);
    if (!matrix || !vector || !x || !permutation)
        return false;
    for (int a = 0; a < n; ++a)
    {
        gsl_vector_set(vector.get(), a, rhs[a]);
        for (int b = 0; b < n; ++b)
            gsl_matrix_set(matrix.get(), a, b, normal[a * n + b]);
    }
    int sign = 0;
    if (gsl_linalg_LU_decomp(matrix.get(), permutation.get(), &sign) != 0 ||
        gsl_linalg_LU_solve(matrix.get(), permutation.get(), vector.get(), x.get()) != 0)
        return false;
    solution.resize(n);
    for (int a = 0; a < n; ++a)
    {
        const double value = gsl_vector_get(x.get(), a);
        // By this point solution is already resized and perhaps partly filled, so it must not be
        // read after a false result.
        if (!std::isfinite(value))
            return false;
        solution[a] = static_cast<float>(value);
    }
    return true;
}

} // namespace

// Each degree solves the normal equations, then ComputeFitError judges the result and may shorten
// the list for the next degree. Any early return keeps what the cell already holds, so a failed
// degree 2 leaves the degree 1 fit, and a cell left without terms is later filled by
// PropagateField.
void CHigherOrderDistanceField::FitCellPolynomial(CVolItem& item, std::vector<unsigned>& indices,
                                                  const std::vector<Toolbox::CPoint<float>>& points,
                                                  const std::vector<Toolbox::CVector<float>>& normals)
{
    if (indices.empty())
        return;
    for (int degree = 1; degree <= 2; ++degree)
    {
        const CBasis basis(degree);
        // Read again for each degree, because the degree 1 pass may have removed a point.
        const int m = static_cast<int>(indices.size());
        const int t = basis.terms.GetSize();
        // Every point supplies four equations, one value and three slopes. With t = 10, two points
        // give only 8, so at least three are needed.
        if (4 * m < t)
            return;
        // A^T A and A^T b, summed in float over the rows in order: values, then x, y and z derivatives.
        std::vector<float> normal(static_cast<std::size_t>(t) * t, 0.0f), rhs(t, 0.0f), row(t);
        // Adding each row's products straight into the t by t sums avoids storing the full 4m by t
        // matrix.
        for (int axis = -1; axis < 3; ++axis)
            for (int r = 0; r < m; ++r)
            {
                basis.Row(axis, points[indices[r]], row);
                const float b = axis < 0 ? 0.0f : normals[indices[r]][axis];
                for (int a = 0; a < t; ++a)
                {
                    rhs[a] += row[a] * b;
                    for (int c = 0; c < t; ++c)
                        normal[a * t + c] += row[a] * row[c];
                }
            }
        std::vector<float> coefficients;
        if (!Solve(normal, rhs, t, coefficients))
            return;
        CPolynomial fitted;
        fitted.SetCoefficients(coefficients, degree, 0);
        const float error = ComputeFitError(fitted, indices, points, normals, degree);
        // An accepted degree 2 fit replaces the degree 1 fit without comparing their errors. A NaN
        // error fails this test too.
        if (error < 5)
            item.polynomial = fitted;
        if (error < 1e-10f)
            return;
    }
}

float CHigherOrderDistanceField::ComputeFitError(const CPolynomial& polynomial,
                                                 std::vector<unsigned>& indices,
                                                 const std::vector<Toolbox::CPoint<float>>& points,
                                                 const std::vector<Toolbox::CVector<float>>& normals,
                                                 int degree)
{
    std::vector<int> sources;
    const CPolynomial derivatives[3] = {polynomial.DifferentiateX(sources),
                                        polynomial.DifferentiateY(sources),
                                        polynomial.DifferentiateZ(sources)};
    const int m = static_cast<int>(indices.size());
    if (m == 0)
        return 0.0f;
    float sum = 0;
    // Squared errors are never negative, so -1 lets even an exact first point register; the strict
    // comparison below keeps the earliest of equal errors.
    float worst = -1;
    int worstAt = 0;
    for (int r = 0; r < m; ++r)
    {
        const Toolbox::CPoint<float>& p = points[indices[r]];
        const Toolbox::CVector<float>& n = normals[indices[r]];
        const float value = polynomial.Evaluate(p.x, p.y, p.z);
        float e = value * value;
        for (int a = 0; a < 3; ++a)
        {
            // An empty derivative is the zero polynomial here, not 1.
            const float slope = derivatives[a].IsEmpty() ? 0.0f : derivatives[a].Evaluate(p.x, p.y, p.z);
            e += (slope - n[a]) * (slope - n[a]);
        }
        sum += e;
        if (e > worst)
        {
            worst = e;
            worstAt = r;
        }
    }
    // The limit applies to e, a sum of four squares: 0.1 at degree 1 means a residual length of
    // about 0.32, and 0.01 means 0.1.
    const float limit = degree == 1 ? 0.1f : 0.01f;
    if (worst > limit && m >= 9)
        indices.erase(indices.begin() + worstAt);
    // Both sum and m still include a point erased just above. With m = 9 and sum = 0.36 the result
    // is 0.6 / 36, about 0.0167.
    return std::sqrt(sum) / static_cast<float>(4 * m);
}
