/*
 * Centres the points on their mean and decomposes the n x d coordinate matrix; its smallest
 * singular value is near zero when the points are flat in some direction. That value must pass a
 * threshold relative to the largest one and another for coordinate rounding.
 */
#include "toolbox/HasFullAffineRank.h"

#include "toolbox/GslHandles.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>

namespace
{

// With a largest singular value of 100, the smallest must exceed 0.001.
constexpr double kRelativeRankTolerance = 1e-5;
constexpr double kFloatNoiseFactor = 32.0 * FLT_EPSILON;

} // namespace

bool HasFullAffineRank(const std::vector<Toolbox::CPoint<float>>& points, int dimensions)
{
    assert((dimensions == 2 || dimensions == 3) && "an affine rank is checked in 2-D or 3-D");
    const std::size_t n = points.size();
    const std::size_t d = static_cast<std::size_t>(dimensions);
    if (n < d + 1)
        return false;

    double centroid[3] = {0, 0, 0};
    double largest = 0;
    for (const Toolbox::CPoint<float>& p : points)
    {
        for (std::size_t k = 0; k < d; ++k)
        {
            centroid[k] += p[int(k)];
            // Taken before centring, because float rounding grows with the stored coordinate: a
            // small shape far from the origin carries more noise than the same shape near it.
            largest = std::max(largest, std::abs(double(p[int(k)])));
        }
    }
    for (std::size_t k = 0; k < d; ++k)
        centroid[k] /= double(n);

    GslMatrixPtr a = MakeGslMatrix(n, d);
    GslMatrixPtr v = MakeGslMatrix(d, d);
    GslVectorPtr s = MakeGslVector(d);
    GslVectorPtr work = MakeGslVector(d);
    if (!a || !v || !s || !work)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < d; ++k)
            gsl_matrix_set(a.get(), i, k, points[i][int(k)] - centroid[k]);
    // GSL needs at least as many rows as columns here, which the point count test above ensures; a
    // is overwritten.
    if (gsl_linalg_SV_decomp(a.get(), v.get(), s.get(), work.get()) != GSL_SUCCESS)
        return false;

    // GSL returns the singular values in decreasing order.
    const double biggest = gsl_vector_get(s.get(), 0);
    const double smallest = gsl_vector_get(s.get(), d - 1);
    const double noise = kFloatNoiseFactor * largest * std::sqrt(double(n));
    // Strict comparisons reject coincident points, whose singular values are all 0.
    return std::isfinite(biggest) && smallest > kRelativeRankTolerance * biggest && smallest > noise;
}
