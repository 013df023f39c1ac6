// Timings of the three retrodeformation methods end to end on a specimen of 100 landmark pairs, each beside
// the straightforward arithmetic the methods were first written with (Motani matrices rebuilt for every pair,
// one elimination per inverse column, the closed form's least squares on its full 4n x 4 system), run on
// the same request. Run by hand: build/bench/RetrodeformationBench.
#include "morphometrics/CRetrodeformationOutcome.h"
#include "morphometrics/CRetrodeformationRequest.h"
#include "morphometrics/MotaniMatrices.h"
#include "morphometrics/RetrodeformBySimplexSearch.h"
#include "morphometrics/RetrodeformClosedForm.h"
#include "morphometrics/RetrodeformSingleAxis.h"
#include "morphometrics/RotationBuilders.h"
#include "toolbox/CSimplePointSet.h"

#include <benchmark/benchmark.h>
#include <gsl/gsl_errno.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

using FloatMatrix = MathMatrixBase<float>;

// 100 pairs make 200 points, so the full least-squares system has 4 x 200 = 800 rows when no point
// is missing.
constexpr int kPairs = 100;

// The inverse by one full elimination per unit column.
bool ReferenceInvert(FloatMatrix& m)
{
    const int n = m.GetRows();
    FloatMatrix inverse(n, n);
    std::vector<float> e(n);
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
    {
        // Column i of the inverse is the solution x of m x = e, where e is 1 at i and 0 elsewhere.
        // The previous pass left its own 1 in e, so the vector is cleared first.
        std::fill(e.begin(), e.end(), 0.0f);
        e[i] = 1;
        if (m.Solve(e.data(), x.data()) == 0)
            return false;
        for (int j = 0; j < n; ++j)
            inverse.SetValue(j, i, x[j]);
    }
    // m is replaced only once all columns are solved, because each Solve call above still needs
    // the original matrix.
    m = inverse;
    return true;
}

// Builds r, the rotation into the strain axes, then e = s r and m = r^-1 s r. e leaves a vector in
// the strain axes, while m also turns it back to the specimen's axes. The angles are in radians; a
// and b are percentages. On failure it returns false with e and m not yet assigned.
bool ReferenceBuildMotaniMatrices(float i, float j, float k, float a, float b, FloatMatrix& e, FloatMatrix& m)
{
    // Already of unit length, since the squares sum to cos²j + sin²j. For i = 60 and j = 30
    // degrees it is about (0.433, 0.75, 0.5).
    const float d[3] = {std::cos(i) * std::cos(j), std::sin(i) * std::cos(j), std::sin(j)};
    FloatMatrix s(3, 3);
    // 100 means no stretch: a = 121 scales the first axis by 1.21 and b = 100 leaves the third
    // alone. The second axis stays fixed at 1.
    s.SetValue(0, 0, a / 100);
    s.SetValue(1, 1, 1);
    s.SetValue(2, 2, b / 100);
    FloatMatrix g(3, 3);
    if (!BasisFromDirectionTransposed(d[0], d[1], d[2], g))
        return false;
    FloatMatrix x(3, 3);
    RotationAboutX(k, x);
    // Vectors are columns multiplied from the right, so g acts first and the turn by k about x
    // follows.
    const FloatMatrix r = x.Multiply(g);
    FloatMatrix inverse(r);
    if (!ReferenceInvert(inverse))
        return false;
    e = s.Multiply(r);
    m = inverse.Multiply(s).Multiply(r);
    return true;
}

float Length(const FloatMatrix& v)
{
    return std::sqrt(v.GetValue(0, 0) * v.GetValue(0, 0) + v.GetValue(1, 0) * v.GetValue(1, 0) +
                     v.GetValue(2, 0) * v.GetValue(2, 0));
}

// The pair error with the matrices rebuilt for every pair and every vector a matrix.
float ReferenceMotaniPairError(float i, float j, float k, float a, float b, const CSimplePointSet& points,
                               FloatMatrix& result, const FloatMatrix& centre)
{
    float sum = 0;
    // Points 2n and 2n + 1 form a pair. The halved count drops an unpaired last point.
    for (int n = 0; n < points.GetCount() / 2; ++n)
    {
        if (points.IsMissing(2 * n))
            continue;
        const auto& p = *points.GetPoint(2 * n);
        const auto& q = *points.GetPoint(2 * n + 1);
        const float pv[3] = {p.x, p.y, p.z};
        const float qv[3] = {q.x, q.y, q.z};
        // The strain is linear and keeps the origin fixed, so both points are first taken relative
        // to the centre.
        const FloatMatrix pd = FloatMatrix(3, 1, pv).Subtract(centre);
        const FloatMatrix qd = FloatMatrix(3, 1, qv).Subtract(centre);
        FloatMatrix e(3, 3);
        // The parameters are the same for every pair, so each pass writes the same matrix into
        // result. If the matrices cannot be built, the huge return value makes these parameters
        // lose to practically any others in a minimisation.
        if (!ReferenceBuildMotaniMatrices(i, j, k, a, b, e, result))
            return 100000000.0f;
        // The absolute logarithm treats both sides alike: length ratios of 2 and 0.5 each add
        // about 0.301, and equal lengths add 0.
        sum += std::fabs(std::log10(Length(e.Multiply(pd)) / Length(e.Multiply(qd))));
    }
    return sum;
}

// The least squares on the full 4n x 4 system with the reference inverse.
bool ReferenceFitFullSystem(const CSimplePointSet& source, const CSimplePointSet& target, FloatMatrix& f)
{
    std::vector<std::array<float, 5>> rows;
    for (int i = 0; i < source.GetCount(); ++i)
    {
        if (source.IsMissing(i) || target.IsMissing(i))
            continue;
        const auto& p = *source.GetPoint(i);
        const auto& q = *target.GetPoint(i);
        // The unknowns are the four free entries of a matrix F with F p = q: xx, yy, the shared yz
        // and zz. Each point adds its own four normal equations, and the fifth number is the
        // right-hand side. With p.x = 2 and q.x = 4 the first row reads 4 xx = 8, so xx = 2.
        rows.push_back({p.x * p.x, 0, 0, 0, p.x * q.x});
        rows.push_back({0, p.y * p.y, p.y * p.z, 0, p.y * q.y});
        rows.push_back({0, p.y * p.z, p.y * p.y + p.z * p.z, p.y * p.z, p.z * q.y + p.y * q.z});
        rows.push_back({0, 0, p.y * p.z, p.z * p.z, p.z * q.z});
    }
    const int n = static_cast<int>(rows.size());
    FloatMatrix t(n, 4);
    FloatMatrix o(n, 1);
    for (int r = 0; r < n; ++r)
    {
        for (int c = 0; c < 4; ++c)
            t.SetValue(r, c, rows[r][c]);
        o.SetValue(r, 0, rows[r][4]);
    }
    FloatMatrix tt(t);
    tt.Transpose();
    // However many rows t has, this product is 4 x 4. It is singular if, for example, every p.x is
    // 0, which makes the first column all zeros.
    FloatMatrix normal = tt.Multiply(t);
    if (!ReferenceInvert(normal))
        return false;
    const FloatMatrix g = normal.Multiply(tt.Multiply(o));
    // The third unknown goes into both yz places, which keeps F symmetric, and x stays uncoupled
    // from y and z.
    const float values[9] = {
        g.GetValue(0, 0), 0, 0, 0, g.GetValue(1, 0), g.GetValue(2, 0), 0, g.GetValue(2, 0), g.GetValue(3, 0)};
    f = FloatMatrix(3, 3, values);
    return true;
}

// 100 mirror-image pairs about x = 0, made asymmetric by the inverse of the Motani matrix of
// (60, 30, 0, 121, 100), which lies inside the default bounds.
CRetrodeformationRequest MakeRequest(int method)
{
    FloatMatrix error;
    FloatMatrix motani;
    const float degrees = 3.14159f / 180;
    BuildMotaniMatrices(60 * degrees, 30 * degrees, 0, 121, 100, error, motani);
    // The inverse deforms the symmetric points, so applying the original Motani matrix restores
    // them.
    motani.Invert();
    // The fixed seed gives every call the same points, so a method and its reference work on the
    // same specimen.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(-1, 1);
    CRetrodeformationRequest request;
    for (int k = 0; k < kPairs; ++k)
    {
        // x lies between 0.3 and 2.7 and never reaches 0, so the two points of a pair stay
        // distinct.
        const float x = 1.5f + 1.2f * unit(random);
        const float y = 4 * unit(random);
        const float z = 2 * unit(random);
        // Adding the two sides one after the other puts them at 2k and 2k + 1, the order the pair
        // error relies on.
        for (const float side : {-x, x})
        {
            const float p[3] = {side, y, z};
            Toolbox::CPoint<float> q;
            for (int r = 0; r < 3; ++r)
                q[r] = motani.GetValue(r, 0) * p[0] + motani.GetValue(r, 1) * p[1] +
                       motani.GetValue(r, 2) * p[2];
            request.points.AddPoint(q, false, 0);
        }
    }
    request.method = method;
    request.centreVertex = {0, 0, 0, 1, 0, 0};
    return request;
}

// Runs after the timing loop, so it reports the outcome left by the last iteration and costs no
// measured time.
void Report(benchmark::State& state, const CRetrodeformationOutcome& outcome)
{
    if (outcome.failed)
        state.SkipWithError(outcome.message.c_str());
    state.counters["evaluations"] = static_cast<double>(outcome.errorEvaluations);
    state.counters["error"] = outcome.motani[5];
}

void BM_SimplexSearch(benchmark::State& state)
{
    const CRetrodeformationRequest request = MakeRequest(kRetroSimplexSearch);
    CRetrodeformationOutcome outcome;
    for (auto _ : state)
        RetrodeformBySimplexSearch(request, outcome);
    Report(state, outcome);
}
BENCHMARK(BM_SimplexSearch)->Unit(benchmark::kMillisecond);

void BM_SimplexSearchReference(benchmark::State& state)
{
    const CRetrodeformationRequest request = MakeRequest(kRetroSimplexSearch);
    CRetrodeformationOutcome outcome;
    // The third argument replaces only the pair error; the search around it is the same as in
    // BM_SimplexSearch.
    for (auto _ : state)
        RetrodeformBySimplexSearch(request, outcome, ReferenceMotaniPairError);
    Report(state, outcome);
}
BENCHMARK(BM_SimplexSearchReference)->Unit(benchmark::kMillisecond);

void BM_ClosedForm(benchmark::State& state)
{
    const CRetrodeformationRequest request = MakeRequest(kRetroClosedForm);
    CRetrodeformationOutcome outcome;
    for (auto _ : state)
        RetrodeformClosedForm(request, outcome);
    Report(state, outcome);
}
BENCHMARK(BM_ClosedForm)->Unit(benchmark::kMicrosecond);

void BM_ClosedFormReference(benchmark::State& state)
{
    const CRetrodeformationRequest request = MakeRequest(kRetroClosedForm);
    CRetrodeformationOutcome outcome;
    // Only the fitting step is exchanged here, so the difference from BM_ClosedForm comes from the
    // least squares.
    for (auto _ : state)
        RetrodeformClosedForm(request, outcome, ReferenceFitFullSystem);
    Report(state, outcome);
}
BENCHMARK(BM_ClosedFormReference)->Unit(benchmark::kMicrosecond);

void BM_SingleAxis(benchmark::State& state)
{
    const CRetrodeformationRequest request = MakeRequest(kRetroSingleAxis);
    CRetrodeformationOutcome outcome;
    for (auto _ : state)
        RetrodeformSingleAxis(request, outcome);
    Report(state, outcome);
}
BENCHMARK(BM_SingleAxis)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // GSL's default handler aborts the program on an error. With it off, GSL routines return an
    // error code instead, so this must come before the benchmarks run.
    gsl_set_error_handler_off();
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so anything left is a mistyped option
    // and ends the run before any timing.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
