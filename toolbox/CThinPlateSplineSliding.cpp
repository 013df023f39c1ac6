// CThinPlateSpline::ComputeSliding: one semi-landmark sliding step.
#include "toolbox/CThinPlateSpline.h"

#include "toolbox/CSimplePointSet.h"
#include "toolbox/CSlidingSpec.h"
#include "toolbox/CheckSlidingInput.h"
#include "toolbox/FindDuplicatePoints.h"
#include "toolbox/HasFullAffineRank.h"
#include "toolbox/ReprojectSemiLandmarks.h"
#include "toolbox/SolveProjectedSplineSystem.h"
#include "toolbox/SolveSemidefiniteSystem.h"
#include "toolbox/blas/BlasThreads.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>

#include <cassert>
#include <cmath>
#include <algorithm>
#include <cstdio>

namespace
{

using Point = Toolbox::CPoint<float>;
using VectorD = Toolbox::CVector<double>;

// One column of the tangent matrix that can move its point: the point's index and the direction.
struct SlideColumn
{
    int point;
    VectorD direction;
};

// The nonzero columns of the tangent matrix, first tangents and second tangents of every slid point.
std::vector<SlideColumn> ActiveColumns(const CSlidingSpec& spec,
                                       const std::vector<CSlidingTangents>& tangents)
{
    std::vector<SlideColumn> columns;
    for (std::size_t k = 0; k < tangents.size(); ++k)
    {
        for (const VectorD* t : {&tangents[k].first, &tangents[k].second})
        {
            if (t->SquaredLength() > 0)
                columns.push_back({spec.slidIndices[k], *t});
        }
    }
    return columns;
}

// The sum over the output coordinates of B * V, V the slid set's coordinates (n x 3), B the bending block.
GslMatrixPtr BendingTimesPositions(const gsl_matrix& bending, const CSimplePointSet& slid)
{
    const std::size_t n = bending.size1;
    GslMatrixPtr positions = MakeGslMatrix(n, 3);
    GslMatrixPtr product = MakeGslMatrix(n, 3);
    if (!positions || !product)
        return nullptr;
    for (std::size_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            gsl_matrix_set(positions.get(), i, k, (*slid.GetPoint(int(i)))[k]);
    if (gsl_blas_dgemm(CblasNoTrans, CblasNoTrans, 1.0, &bending, positions.get(), 0.0, product.get()) !=
        GSL_SUCCESS)
        return nullptr;
    return product;
}

// Solves for the tangential displacements that make (V + U tau)' B (V + U tau) stationary (the least
// bending energy, as B is negative semidefinite for U(r) = r): -U'BU tau = U'BV. Uses that column a of U
// has its only entries t_a at point p_a, so (U'BU)(a, b) = B(p_a, p_b) (t_a . t_b).
GslVectorPtr SolveSlide(const gsl_matrix& bending, const gsl_matrix& bendingTimesPositions,
                        const std::vector<SlideColumn>& columns)
{
    const std::size_t p = columns.size();
    GslMatrixPtr system = MakeGslMatrix(p, p);
    GslVectorPtr rhs = MakeGslVector(p);
    GslVectorPtr tau = MakeGslVector(p);
    if (!system || !rhs || !tau)
        return nullptr;
    for (std::size_t a = 0; a < p; ++a)
    {
        const SlideColumn& ca = columns[a];
        for (std::size_t b = 0; b < p; ++b)
        {
            const SlideColumn& cb = columns[b];
            gsl_matrix_set(system.get(), a, b,
                           -gsl_matrix_get(&bending, ca.point, cb.point) * ca.direction.Dot(cb.direction));
        }
        double value = 0;
        for (int k = 0; k < 3; ++k)
            value += ca.direction[k] * gsl_matrix_get(&bendingTimesPositions, ca.point, k);
        gsl_vector_set(rhs.get(), a, value);
    }
    if (!SolveSemidefiniteSystem(*system, *rhs, *tau))
        return nullptr;
    return tau;
}

// The bending energy matrix of the stationary set (the top-left n x n block of the inverse of its 3-D
// system): by the projected Cholesky solve, else through the LU inverse of the whole system. Null when the
// configuration is degenerate or GSL fails.
GslMatrixPtr BendingMatrixOf(const CThinPlateSpline& spline, const CSimplePointSet& stationary)
{
    const int n = stationary.GetCount();
    std::vector<Point> points;
    for (int i = 0; i < n; ++i)
        points.push_back(*stationary.GetPoint(i));
    if (!HasFullAffineRank(points, 3))
        return nullptr;
    GslMatrixPtr system = MakeGslMatrix(n + 4, n + 4);
    if (!system)
        return nullptr;
    const CBlasUse blas(n >= kWideBlasUnknowns);
    spline.BuildSystemFromSet(stationary, *system, n);
    gsl_matrix_view kernel = gsl_matrix_submatrix(system.get(), 0, 0, n, n);
    gsl_matrix_const_view affine = gsl_matrix_const_submatrix(system.get(), 0, n, n, 4);
    // U(r) = r: the projected block is negative definite.
    if (GslMatrixPtr bending = ProjectedBendingMatrix(kernel.matrix, affine.matrix, -1.0))
        return bending;

    spline.BuildSystemFromSet(stationary, *system, n);
    GslMatrixPtr inverse = MakeGslMatrix(n + 4, n + 4);
    GslMatrixPtr bending = MakeGslMatrix(n, n);
    GslPermutationPtr permutation = MakeGslPermutation(n + 4);
    if (!inverse || !bending || !permutation)
        return nullptr;
    int signum = 0;
    if (gsl_linalg_LU_decomp(system.get(), permutation.get(), &signum) != GSL_SUCCESS ||
        gsl_linalg_LU_invert(system.get(), permutation.get(), inverse.get()) != GSL_SUCCESS)
        return nullptr;
    gsl_matrix_const_view block = gsl_matrix_const_submatrix(inverse.get(), 0, 0, n, n);
    gsl_matrix_memcpy(bending.get(), &block.matrix);
    return bending;
}

} // namespace

bool CThinPlateSpline::ComputeSliding(const CSimplePointSet& stationary, CSimplePointSet& slid,
                                      CSlidingSpec& spec, std::string& caption, std::string& message)
{
    assert(&stationary == &spec.StationarySet && &slid == &spec.SlidSet && "the sets are the request's");
    if (!CheckSlidingInput(spec, caption, message))
        return false;
    std::fill(spec.projectionFailed.begin(), spec.projectionFailed.end(), 0);
    Free();
    m_bendingEnergy = 0.0f;

    if (const auto duplicates = static_cast<int>(FindDuplicatePoints(stationary).size()); duplicates > 0)
    {
        char text[64];
        std::snprintf(text, sizeof text, "There were %d duplicated points.", duplicates);
        caption = "Sliding message";
        message = text;
        return false;
    }
    const GslMatrixPtr bending = BendingMatrixOf(*this, stationary);
    if (!bending)
        return false;
    const GslMatrixPtr bendingTimesPositions = BendingTimesPositions(*bending, slid);
    if (!bendingTimesPositions)
        return false;

    // Normalises the slid points' normals: from here on the request changes.
    const std::vector<SlideColumn> columns = ActiveColumns(spec, spec.BuildTangentMatrix());
    if (!columns.empty())
    {
        const GslVectorPtr tau = SolveSlide(*bending, *bendingTimesPositions, columns);
        if (!tau)
            return false;
        for (std::size_t a = 0; a < columns.size(); ++a)
        {
            const VectorD move = columns[a].direction * (gsl_vector_get(tau.get(), a) * spec.stepFactor);
            const Point& p = *slid.GetPoint(columns[a].point);
            slid.SetPoint(columns[a].point,
                          Point(float(p.x + move.x), float(p.y + move.y), float(p.z + move.z)));
        }
    }

    for (int i = 0; i < slid.GetCount(); ++i)
    {
        const Point& p = *slid.GetPoint(i);
        spec.diagnostics[CSlidingSpec::SlidUnprojected].push_back({p.x, p.y, p.z, 6});
    }
    for (const Toolbox::CVector<float>& d : spec.normals)
        spec.diagnostics[CSlidingSpec::DirectionsUnprojected].push_back({d.x, d.y, d.z, 3});

    ReprojectSemiLandmarks(spec);
    return true;
}
