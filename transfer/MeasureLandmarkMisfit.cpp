/*
 * Fits an affine map from the template landmarks to the placed ones by singular value
 * decomposition, then measures how far each mapped template point ends up from its placed partner.
 * The map works on coordinates relative to the template centroid, so fitting and applying must
 * subtract the same centre. A failed check or a failed fit returns the default result, without
 * residuals.
 */
#include "transfer/MeasureLandmarkMisfit.h"

#include "toolbox/GslHandles.h"
#include "toolbox/HasFullAffineRank.h"

#include <gsl/gsl_linalg.h>

#include <cmath>

namespace
{

using Point = Toolbox::CPoint<float>;

using Matrix = GslMatrixPtr;
using Vector = GslVectorPtr;

// Sums in double and rounds to float only at the end. The list must not be empty, since its size
// is the divisor; the caller checks the count first.
Point Centroid(const std::vector<Point>& points)
{
    double sum[3] = {0, 0, 0};
    for (const Point& p : points)
        sum[0] += p.x, sum[1] += p.y, sum[2] += p.z;
    const double n = static_cast<double>(points.size());
    return Point(static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
                 static_cast<float>(sum[2] / n));
}

// The least-squares affine map from source to target, as the rows [x y z 1] of source times a 4 x 3
// matrix; false when GSL fails. The source is centred first, for a well-conditioned system.
bool FitAffine(const std::vector<Point>& source, const std::vector<Point>& target, const Point& centre,
               gsl_matrix* map)
{
    const std::size_t n = source.size();
    // GSL's decomposition needs at least as many rows as columns. The caller's minimum of 6
    // landmarks covers the 4 columns used here.
    Matrix a(gsl_matrix_alloc(n, 4));
    Matrix v(gsl_matrix_alloc(4, 4));
    Vector s(gsl_vector_alloc(4)), work(gsl_vector_alloc(4)), b(gsl_vector_alloc(n)), x(gsl_vector_alloc(4));
    if (!a || !v || !s || !work || !b || !x)
        return false;
    for (std::size_t i = 0; i < n; ++i)
    {
        gsl_matrix_set(a.get(), i, 0, source[i].x - centre.x);
        gsl_matrix_set(a.get(), i, 1, source[i].y - centre.y);
        gsl_matrix_set(a.get(), i, 2, source[i].z - centre.z);
        gsl_matrix_set(a.get(), i, 3, 1.0);
    }
    // GSL's default handler aborts the program on an error; with it off, the calls return a status
    // that can be tested. The setting is global to the library, so the previous handler is put
    // back before returning.
    gsl_error_handler_t* handler = gsl_set_error_handler_off();
    // Overwrites a with the factor U. One decomposition then serves all three solves, because only
    // the right-hand side changes between x, y and z.
    bool solved = gsl_linalg_SV_decomp(a.get(), v.get(), s.get(), work.get()) == GSL_SUCCESS;
    for (int k = 0; k < 3 && solved; ++k)
    {
        for (std::size_t i = 0; i < n; ++i)
            gsl_vector_set(b.get(), i, k == 0 ? target[i].x : k == 1 ? target[i].y : target[i].z);
        solved = gsl_linalg_SV_solve(a.get(), v.get(), s.get(), b.get(), x.get()) == GSL_SUCCESS;
        // Column k of map yields output coordinate k: rows 0 to 2 weigh the centred x, y and z,
        // and row 3 is the offset.
        for (std::size_t r = 0; r < 4 && solved; ++r)
            gsl_matrix_set(map, r, static_cast<std::size_t>(k), gsl_vector_get(x.get(), r));
    }
    gsl_set_error_handler(handler);
    return solved;
}

} // namespace

CLandmarkMisfit MeasureLandmarkMisfit(const std::vector<Point>& templatePoints,
                                      const std::vector<Point>& placed)
{
    CLandmarkMisfit misfit;
    if (templatePoints.size() != placed.size() || placed.size() < kLeastMisfitLandmarks ||
        !HasFullAffineRank(templatePoints, 3))
        return misfit;
    const Point centre = Centroid(templatePoints);
    Matrix map(gsl_matrix_alloc(4, 3));
    if (!map || !FitAffine(templatePoints, placed, centre, map.get()))
        return misfit;
    const Point placedCentre = Centroid(placed);
    double sum = 0, spread = 0;
    for (std::size_t i = 0; i < placed.size(); ++i)
    {
        // Must have the same layout as a row in FitAffine, centred coordinates followed by 1, or
        // the map would not fit the point.
        const double p[4] = {templatePoints[i].x - centre.x, templatePoints[i].y - centre.y,
                             templatePoints[i].z - centre.z, 1.0};
        double q[3] = {0, 0, 0};
        for (std::size_t k = 0; k < 3; ++k)
            for (std::size_t r = 0; r < 4; ++r)
                q[k] += p[r] * gsl_matrix_get(map.get(), r, k);
        const float d = Point(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]))
                            .Distance(placed[i]);
        misfit.residuals.push_back(d);
        sum += double(d) * d;
        spread += double((placed[i] - placedCentre).SquaredLength());
    }
    const double n = static_cast<double>(placed.size());
    // Both figures divide by the landmark count: six landmarks with residuals 3, 4 and four zeros
    // give sqrt(25 / 6), about 2.04.
    misfit.rms = static_cast<float>(std::sqrt(sum / n));
    misfit.size = static_cast<float>(std::sqrt(spread / n));
    return misfit;
}
