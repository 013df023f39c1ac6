#include "toolbox/CThinPlateSpline.h"

#include "toolbox/CHugePageMatrix.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/FindUniquePointPairs.h"
#include "toolbox/ForEachSlice.h"
#include "toolbox/HasFullAffineRank.h"
#include "toolbox/SolveProjectedSplineSystem.h"
#include "toolbox/blas/BlasThreads.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>

#include <cassert>
#include <cmath>

namespace
{

using Point = Toolbox::CPoint<float>;

// The kernels as functions of the squared distance s = r^2, so that the system and the warp evaluate them
// alike. U(r) = r, the 3-D kernel.
double KernelLinearOfSquared(double s)
{
    return std::sqrt(s);
}

// U(r) = r^2 ln r, the 2-D kernel, from s = r^2 as s ln(s) / 2 (no square root); 0 at r = 0.
double KernelLogOfSquared(double s)
{
    return s > 0.0 ? 0.5 * s * std::log(s) : 0.0;
}

double SquaredDistance(const Point& a, const Point& b)
{
    const double dx = double(a.x) - b.x;
    const double dy = double(a.y) - b.y;
    const double dz = double(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Fills the first n + dimensions + 1 rows and columns of system: the kernel block (kernelOfSquared of the
// squared 3-D distances) with lambda on the diagonal, the affine columns 1, x, y (, z) and their mirror, a
// zero bottom-right block. point(i) yields control point i.
template <typename PointOf>
void FillSystem(int n, int dimensions, double (*kernelOfSquared)(double), double lambda, PointOf point,
                gsl_matrix& system)
{
    gsl_matrix_set_zero(&system);
    for (int i = 0; i < n; ++i)
    {
        const Point pi = point(i);
        gsl_matrix_set(&system, i, i, lambda);
        for (int j = i + 1; j < n; ++j)
        {
            const double u = kernelOfSquared(SquaredDistance(pi, point(j)));
            gsl_matrix_set(&system, i, j, u);
            gsl_matrix_set(&system, j, i, u);
        }
        gsl_matrix_set(&system, i, n, 1.0);
        gsl_matrix_set(&system, n, i, 1.0);
        for (int k = 0; k < dimensions; ++k)
        {
            gsl_matrix_set(&system, i, n + 1 + k, pi[k]);
            gsl_matrix_set(&system, n + 1 + k, i, pi[k]);
        }
    }
}

// Fills what the projected solve reads, leaving the rest of system as it is: the kernel block from the
// diagonal on in each row (the same values as FillSystem) and the affine columns 1, x, y (, z). Rows are
// spread over the cores, row i beside row n - 1 - i so that every slice holds as many entries.
template <typename PointOf>
void FillKernelTriangle(int n, int dimensions, double (*kernelOfSquared)(double), double lambda,
                        PointOf point, gsl_matrix& system)
{
    std::vector<Point> points(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        points[static_cast<std::size_t>(i)] = point(i);
    const auto fillRow = [&](int i)
    {
        double* row = system.data + std::size_t(i) * system.tda;
        const Point& pi = points[static_cast<std::size_t>(i)];
        row[i] = lambda;
        for (int j = i + 1; j < n; ++j)
            row[j] = kernelOfSquared(SquaredDistance(pi, points[static_cast<std::size_t>(j)]));
        row[n] = 1.0;
        for (int k = 0; k < dimensions; ++k)
            row[n + 1 + k] = pi[k];
    };
    const std::size_t pairs = (static_cast<std::size_t>(n) + 1) / 2;
    ForEachSlice(pairs, 32,
                 [&](std::size_t first, std::size_t last)
                 {
                     for (std::size_t k = first; k < last; ++k)
                     {
                         fillRow(static_cast<int>(k));
                         if (n - 1 - static_cast<int>(k) != static_cast<int>(k))
                             fillRow(n - 1 - static_cast<int>(k));
                     }
                 });
}

bool IsFinite(const gsl_matrix& m)
{
    for (std::size_t r = 0; r < m.size1; ++r)
        for (std::size_t c = 0; c < m.size2; ++c)
            if (!std::isfinite(gsl_matrix_get(&m, r, c)))
                return false;
    return true;
}

// Solves system * W = Y column by column through one LU decomposition (system is overwritten).
// Returns null when GSL reports an error (a singular system) or the solution is not finite.
GslMatrixPtr SolveColumns(gsl_matrix& system, const gsl_matrix& rhs)
{
    GslPermutationPtr permutation = MakeGslPermutation(system.size1);
    GslMatrixPtr solution = MakeGslMatrix(rhs.size1, rhs.size2);
    if (!permutation || !solution)
        return nullptr;
    int signum = 0;
    if (gsl_linalg_LU_decomp(&system, permutation.get(), &signum) != GSL_SUCCESS)
        return nullptr;
    for (std::size_t k = 0; k < rhs.size2; ++k)
    {
        gsl_vector_const_view column = gsl_matrix_const_column(&rhs, k);
        gsl_vector_view result = gsl_matrix_column(solution.get(), k);
        if (gsl_linalg_LU_solve(&system, permutation.get(), &column.vector, &result.vector) != GSL_SUCCESS)
            return nullptr;
    }
    if (!IsFinite(*solution))
        return nullptr;
    return solution;
}

// Solves the system for rhs (n control points, m affine rows): first by the projected Cholesky solve of
// what FillKernelTriangle filled, else through the LU of the whole system filled by fill. sign as the
// projected solve's.
template <typename Fill>
GslMatrixPtr SolveSpline(int n, gsl_matrix& system, const gsl_matrix& rhs, double sign, Fill fill)
{
    const CBlasUse blas(n >= kWideBlasUnknowns);
    const std::size_t m = system.size1 - n;
    gsl_matrix_view kernel = gsl_matrix_submatrix(&system, 0, 0, n, n);
    gsl_matrix_const_view affine = gsl_matrix_const_submatrix(&system, 0, n, n, m);
    gsl_matrix_const_view targets = gsl_matrix_const_submatrix(&rhs, 0, 0, n, rhs.size2);
    if (GslMatrixPtr solution =
            SolveProjectedSplineSystem(kernel.matrix, affine.matrix, targets.matrix, sign))
        return solution;
    fill();
    return SolveColumns(system, rhs);
}

// The coefficients laid out for evaluation: control coordinates and kernel weights in contiguous arrays.
class CWarpTable
{
public:
    CWarpTable(const std::vector<Point>& control, const gsl_matrix& coefficients, int dimensions)
        : m_n(control.size()), m_x(m_n), m_y(m_n), m_z(m_n), m_weights(m_n * dimensions)
    {
        for (std::size_t j = 0; j < m_n; ++j)
        {
            m_x[j] = control[j].x;
            m_y[j] = control[j].y;
            m_z[j] = control[j].z;
            for (int k = 0; k < dimensions; ++k)
                m_weights[j * dimensions + k] = gsl_matrix_get(&coefficients, j, k);
        }
        for (int row = 0; row <= dimensions; ++row)
            for (int k = 0; k < dimensions; ++k)
                m_affine[row][k] = gsl_matrix_get(&coefficients, m_n + row, k);
    }

    // The 3-D warp (U(r) = r) of p.
    Point Warp3(const Point& p) const
    {
        double out[3];
        for (int k = 0; k < 3; ++k)
            out[k] = m_affine[0][k] + p.x * m_affine[1][k] + p.y * m_affine[2][k] + p.z * m_affine[3][k];
        for (std::size_t j = 0; j < m_n; ++j)
        {
            const double dx = p.x - m_x[j], dy = p.y - m_y[j], dz = p.z - m_z[j];
            const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
            out[0] += m_weights[3 * j] * r;
            out[1] += m_weights[3 * j + 1] * r;
            out[2] += m_weights[3 * j + 2] * r;
        }
        return Point(float(out[0]), float(out[1]), float(out[2]));
    }

    // The 2-D warp (U(r) = r^2 ln r, r the 3-D distance) of p; z is 0.
    Point Warp2(const Point& p) const
    {
        double out[2];
        for (int k = 0; k < 2; ++k)
            out[k] = m_affine[0][k] + p.x * m_affine[1][k] + p.y * m_affine[2][k];
        for (std::size_t j = 0; j < m_n; ++j)
        {
            const double dx = p.x - m_x[j], dy = p.y - m_y[j], dz = p.z - m_z[j];
            const double u = KernelLogOfSquared(dx * dx + dy * dy + dz * dz);
            out[0] += m_weights[2 * j] * u;
            out[1] += m_weights[2 * j + 1] * u;
        }
        return Point(float(out[0]), float(out[1]), 0.0f);
    }

private:
    std::size_t m_n;
    std::vector<double> m_x, m_y, m_z, m_weights;
    double m_affine[4][3] = {};
};

} // namespace

bool CThinPlateSpline::Compute(const CSimplePointSet& source, const CSimplePointSet& target)
{
    std::vector<Point> control;
    std::vector<Point> targets;
    return FindUniquePointPairs(source, target, control, targets) && Fit(control, targets);
}

bool CThinPlateSpline::ComputeLog(const CSimplePointSet& source, const CSimplePointSet& target)
{
    std::vector<Point> control;
    std::vector<Point> targets;
    return FindUniquePointPairs(source, target, control, targets) && FitLog(control, targets);
}

void CThinPlateSpline::Free()
{
    m_coefficients.reset();
    m_coefficientRows = 0;
    m_controlPoints.clear();
    m_controlPoints.shrink_to_fit();
}

bool CThinPlateSpline::Fit(const std::vector<Point>& control, const std::vector<Point>& targets)
{
    return FitKernel(control, targets, 3);
}

bool CThinPlateSpline::FitLog(const std::vector<Point>& control, const std::vector<Point>& targets)
{
    return FitKernel(control, targets, 2);
}

bool CThinPlateSpline::FitKernel(const std::vector<Point>& control, const std::vector<Point>& targets,
                                 int dimensions)
{
    const int n = static_cast<int>(control.size());
    if (targets.size() != control.size() || n < dimensions + 1)
        return false;

    const int rows = n + dimensions + 1;
    m_coefficientRows = rows;
    m_controlPoints = control;
    m_coefficients.reset();
    m_bendingEnergy = 0.0f;
    if (!HasFullAffineRank(control, dimensions))
        return false;

    CHugePageMatrix systemMemory(rows, rows);
    GslMatrixPtr rhs = MakeGslMatrix(rows, dimensions);
    if (!systemMemory.IsValid() || !rhs)
        return false;
    gsl_matrix* system = &systemMemory.Get();
    const auto kernel = dimensions == 3 ? KernelLinearOfSquared : KernelLogOfSquared;
    const auto pointOf = [&control](int i) { return control[i]; };
    const auto fill = [&] { FillSystem(n, dimensions, kernel, m_regularisation, pointOf, *system); };
    FillKernelTriangle(n, dimensions, kernel, m_regularisation, pointOf, *system);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < dimensions; ++k)
            gsl_matrix_set(rhs.get(), i, k, targets[i][k]);

    // U(r) = r is conditionally negative definite, r^2 ln r conditionally positive definite.
    const double sign = dimensions == 3 ? -1.0 : 1.0;
    GslMatrixPtr weights = SolveSpline(n, *system, *rhs, sign, fill);
    if (!weights)
        return false;
    m_bendingEnergy = ComputeBendingEnergy(n, *weights, *rhs, sign);
    m_coefficients = std::move(weights);
    return true;
}

void CThinPlateSpline::BuildSystem(const std::vector<Point>& control, gsl_matrix& system) const
{
    const int n = static_cast<int>(control.size());
    assert(system.size1 == system.size2 && system.size1 == control.size() + 4 && "system is (n+4) x (n+4)");
    FillSystem(
        n, 3, KernelLinearOfSquared, m_regularisation, [&control](int i) { return control[i]; }, system);
}

void CThinPlateSpline::BuildSystemFromSet(const CSimplePointSet& set, gsl_matrix& system, int n) const
{
    assert(set.GetCount() >= n && system.size1 == system.size2 && system.size1 >= std::size_t(n) + 4 &&
           "a square system of at least n + 4 rows over a set of at least n points");
    FillSystem(
        n, 3, KernelLinearOfSquared, m_regularisation, [&set](int i) { return *set.GetPoint(i); }, system);
}

float CThinPlateSpline::ComputeBendingEnergy(int n, const gsl_matrix& weights, const gsl_matrix& targets,
                                             double sign)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < weights.size2; ++k)
        for (int i = 0; i < n; ++i)
            sum += gsl_matrix_get(&weights, i, k) * gsl_matrix_get(&targets, i, k);
    return static_cast<float>(sign * sum);
}

void CThinPlateSpline::Transform(const CSimplePointSet& source, CSimplePointSet& target) const
{
    if (m_coefficients)
        Warp(source, target, 3);
}

void CThinPlateSpline::TransformLog(const CSimplePointSet& source, CSimplePointSet& target) const
{
    target.Clear();
    if (m_coefficients)
        Warp(source, target, 2);
}

void CThinPlateSpline::Warp(const CSimplePointSet& source, CSimplePointSet& target, int dimensions) const
{
    assert(&source != &target && "a spline warps into a different set");
    assert(m_coefficients->size2 == std::size_t(dimensions) && "the coefficients are of this kind");
    const CWarpTable table(m_controlPoints, *m_coefficients, dimensions);
    const int count = source.GetCount();
    target.Reserve(target.GetCount() + count);
    for (int i = 0; i < count; ++i)
    {
        const Point& p = *source.GetPoint(i);
        if (source.IsMissing(i))
            target.AddPoint(p, true, 0);
        else
            target.AddPoint(dimensions == 3 ? table.Warp3(p) : table.Warp2(p), false, 0);
    }
}
