// Timings of the point-set fits: Horn's rigid fit, thin-plate-spline fits and evaluation, and one
// semi-landmark sliding step on a large mesh, each on the linked BLAS and again on the reference BLAS
// (see BlasComparison.h). The 3-D fit is compared with the general dense solve of the same system
// (LAPACK's dgesv on all cores, BM_SplineFit3DDgesv) and with scipy's RBFInterpolator on the same points
// (BM_SplineFit3DScipy: the system Python's scipy, which runs on the system's BLAS, the OpenBLAS we link).
// Run by hand: build/bench/FitBench (--benchmark_filter='SplineFit3D' for the fits and their references
// alone).
#include "bench/BlasComparison.h"
#include "toolbox/CHornAlignment.h"
#include "toolbox/CHugePageMatrix.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshSearch.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/CSlidingSpec.h"
#include "toolbox/CThinPlateSpline.h"
#include "toolbox/blas/BlasThreads.h"

#include <benchmark/benchmark.h>
#include <gsl/gsl_errno.h>

#include <algorithm>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
                       const int* ldb, int* info);

namespace
{

using Point = Toolbox::CPoint<float>;

std::vector<Point> RandomPoints(int count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    std::vector<Point> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i)
    {
        const float x = coordinate(random);
        const float y = coordinate(random);
        const float z = coordinate(random);
        points.emplace_back(x, y, z);
    }
    return points;
}

CSimplePointSet MakeSet(const std::vector<Point>& points)
{
    CSimplePointSet set;
    set.Reserve(static_cast<int>(points.size()));
    for (const Point& p : points)
        set.AddPoint(p, false, 0);
    return set;
}

// A smooth bend of the points (z = 0 kept for planar input when flat).
CSimplePointSet Bent(const std::vector<Point>& points, bool flat)
{
    CSimplePointSet set;
    set.Reserve(static_cast<int>(points.size()));
    for (const Point& p : points)
        set.AddPoint(
            Point(p.x + 0.2f * p.y * p.y, p.y + 0.1f * std::sin(3 * p.x), flat ? 0.0f : p.z + 0.1f * p.x),
            false, 0);
    return set;
}

std::vector<Point> Flattened(std::vector<Point> points)
{
    for (Point& p : points)
        p.z = 0;
    return points;
}

// Saves the warp of the control points by the fitted spline, to compare the two BLAS runs.
void SaveWarp(const std::string& name, const CThinPlateSpline& spline, const CSimplePointSet& source,
              bool flat)
{
    CSimplePointSet warped;
    if (flat)
        spline.TransformLog(source, warped);
    else
        spline.Transform(source, warped);
    std::vector<double> values;
    for (int i = 0; i < warped.GetCount(); ++i)
        for (int k = 0; k < 3; ++k)
            values.push_back((*warped.GetPoint(i))[k]);
    BlasComparison::SaveResult(name, values);
}

void BM_HornFit(benchmark::State& state)
{
    const std::vector<Point> points = RandomPoints(static_cast<int>(state.range(0)), 1);
    const CSimplePointSet source = MakeSet(points);
    CHornAlignment motion;
    motion.GetTransform().SetFromQuaternion({1, 2, 3}, {0.5f, 0.5f, 0.5f, 0.5f});
    CSimplePointSet target;
    motion.Transform(source, target);
    for (auto _ : state)
    {
        CHornAlignment horn;
        benchmark::DoNotOptimize(horn.Compute(source, target));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HornFit)->Arg(100000)->Unit(benchmark::kMillisecond);

// The largest difference between the fitted spline at its control points and their targets, evaluated in
// double from its coefficients.
double LandmarkResidual(const CThinPlateSpline& spline, const CSimplePointSet& source,
                        const CSimplePointSet& target)
{
    const gsl_matrix* c = spline.GetCoefficients();
    const std::size_t n = static_cast<std::size_t>(source.GetCount());
    const auto at = [&](std::size_t i) { return *source.GetPoint(static_cast<int>(i)); };
    double largest = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const Point p = at(i);
        double value[3];
        for (int k = 0; k < 3; ++k)
            value[k] = gsl_matrix_get(c, n, k) + p.x * gsl_matrix_get(c, n + 1, k) +
                       p.y * gsl_matrix_get(c, n + 2, k) + p.z * gsl_matrix_get(c, n + 3, k);
        for (std::size_t j = 0; j < n; ++j)
        {
            const Point q = at(j);
            const double dx = double(p.x) - q.x, dy = double(p.y) - q.y, dz = double(p.z) - q.z;
            const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
            for (int k = 0; k < 3; ++k)
                value[k] += gsl_matrix_get(c, j, k) * r;
        }
        for (int k = 0; k < 3; ++k)
            largest = std::max(largest, std::fabs(value[k] - (*target.GetPoint(static_cast<int>(i)))[k]));
    }
    return largest;
}

// The reference BLAS takes minutes for the largest fits: they run on the linked BLAS alone.
constexpr int kLargestReferenceFit = 4000;

void BM_SplineFit3D(benchmark::State& state)
{
    if (BlasComparison::IsReferenceRun() && state.range(0) > kLargestReferenceFit)
    {
        state.SkipWithError("left out on the reference BLAS");
        return;
    }
    const std::vector<Point> points = RandomPoints(static_cast<int>(state.range(0)), 2);
    const CSimplePointSet source = MakeSet(points);
    const CSimplePointSet target = Bent(points, false);
    auto spline = std::make_unique<CThinPlateSpline>();
    for (auto _ : state)
    {
        spline = std::make_unique<CThinPlateSpline>();
        if (!spline->Compute(source, target))
            state.SkipWithError("fit failed");
    }
    state.counters["landmark_residual"] = LandmarkResidual(*spline, source, target);
    SaveWarp("SplineFit3D_" + std::to_string(state.range(0)), *spline, source, false);
}
BENCHMARK(BM_SplineFit3D)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);

// The reference for BM_SplineFit3D in the same run: scipy's RBFInterpolator (kernel r, the affine part) on
// the same points, timed inside a Python child process (bench/reference/rbf_fit.py) one fit per iteration,
// so that starting Python is not counted. Skipped where the system Python has no scipy, and on the
// reference BLAS (scipy keeps the system's). Counters as BM_SplineFit3D's; the label names scipy's BLAS.
void BM_SplineFit3DScipy(benchmark::State& state)
{
    if (BlasComparison::IsReferenceRun())
    {
        state.SkipWithError("scipy runs on the system's BLAS only");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    const std::vector<Point> points = RandomPoints(n, 2);
    const CSimplePointSet source = MakeSet(points);
    const CSimplePointSet target = Bent(points, false);
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tessorel-fitbench-" + std::to_string(::getpid()) + ".points");
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < n; ++i)
        {
            const Point& p = *source.GetPoint(i);
            const Point& q = *target.GetPoint(i);
            const double row[6] = {p.x, p.y, p.z, q.x, q.y, q.z};
            out.write(reinterpret_cast<const char*>(row), sizeof row);
        }
    }
    const std::string command = std::string(TESSOREL_SCIPY_PYTHON) + " " + TESSOREL_BENCH_REFERENCE_DIR +
                                "/rbf_fit.py " + file.string() + " 1 2>&1";
    std::string residual, blas;
    for (auto _ : state)
    {
        FILE* child = ::popen(command.c_str(), "r");
        char line[4096];
        double seconds = -1;
        while (child != nullptr && std::fgets(line, sizeof line, child) != nullptr)
        {
            const std::string text(line, std::strcspn(line, "\n"));
            if (text.rfind("residual ", 0) == 0)
                residual = text.substr(9);
            else if (text.rfind("blas ", 0) == 0)
                blas = text.substr(5);
            else if (char* end = nullptr; seconds < 0 && (seconds = std::strtod(line, &end), end == line))
                seconds = -1;
        }
        if (child == nullptr || ::pclose(child) != 0 || seconds < 0)
        {
            state.SkipWithError(("scipy's fit did not run: " + command).c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove(file);
    if (!residual.empty())
        state.counters["landmark_residual"] = std::strtod(residual.c_str(), nullptr);
    state.SetLabel("BLAS " + blas);
}
BENCHMARK(BM_SplineFit3DScipy)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(8000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The reference for BM_SplineFit3D: the same (n+4)-square system built as the fit builds it and solved by
// LAPACK's general LU solver (dgesv) with the BLAS on all cores (second argument 1), and for comparison on
// the calling thread alone (0), which a loaded machine may favour. Counter largest_difference: the largest
// difference between its coefficients and our fit's, relative to the largest coefficient.
void BM_SplineFit3DDgesv(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0)), rows = n + 4, columns = 3;
    const std::vector<Point> points = RandomPoints(n, 2);
    const CSimplePointSet target = Bent(points, false);
    std::vector<Point> targets;
    for (int i = 0; i < n; ++i)
        targets.push_back(*target.GetPoint(i));
    std::vector<double> solution;
    std::vector<int> pivots(rows);
    std::optional<CBlasUse> allCores(std::in_place, state.range(1) != 0);
    state.counters["blas_threads"] = allCores->IsWide() ? std::thread::hardware_concurrency() : 1;
    for (auto _ : state)
    {
        // Fresh memory each time, as our fit takes; the same huge-page memory, so allocation costs alike.
        CHugePageMatrix system(rows, rows);
        CThinPlateSpline builder;
        builder.BuildSystem(points, system.Get());
        solution.assign(std::size_t(rows) * columns, 0.0);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < columns; ++k)
                solution[std::size_t(k) * rows + i] = targets[i][k];
        int info = 0;
        // The system is symmetric, so its row-major storage serves as column-major.
        dgesv_(&rows, &columns, system.Get().data, &rows, pivots.data(), solution.data(), &rows, &info);
        if (info != 0)
            state.SkipWithError("dgesv failed");
    }
    allCores.reset(); // our fit takes its own
    CThinPlateSpline ours;
    if (!ours.Fit(points, targets))
        return;
    double largest = 0, difference = 0;
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < columns; ++k)
        {
            const double reference = solution[std::size_t(k) * rows + i];
            largest = std::max(largest, std::fabs(reference));
            difference =
                std::max(difference, std::fabs(gsl_matrix_get(ours.GetCoefficients(), i, k) - reference));
        }
    state.counters["largest_difference"] = largest > 0 ? difference / largest : difference;
}
BENCHMARK(BM_SplineFit3DDgesv)
    ->Args({2000, 1})
    ->Args({4000, 1})
    ->Args({4000, 0})
    ->Unit(benchmark::kMillisecond);

void BM_SplineFit2D(benchmark::State& state)
{
    const std::vector<Point> points = Flattened(RandomPoints(static_cast<int>(state.range(0)), 3));
    const CSimplePointSet source = MakeSet(points);
    const CSimplePointSet target = Bent(points, true);
    auto spline = std::make_unique<CThinPlateSpline>();
    for (auto _ : state)
    {
        spline = std::make_unique<CThinPlateSpline>();
        if (!spline->ComputeLog(source, target))
            state.SkipWithError("fit failed");
    }
    SaveWarp("SplineFit2D_" + std::to_string(state.range(0)), *spline, source, true);
}
BENCHMARK(BM_SplineFit2D)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

constexpr int kEvaluatedPoints = 1000000;

void BM_SplineTransform3D(benchmark::State& state)
{
    const std::vector<Point> points = RandomPoints(static_cast<int>(state.range(0)), 4);
    CThinPlateSpline spline;
    if (!spline.Compute(MakeSet(points), Bent(points, false)))
        state.SkipWithError("fit failed");
    const CSimplePointSet evaluated = MakeSet(RandomPoints(kEvaluatedPoints, 5));
    for (auto _ : state)
    {
        CSimplePointSet warped;
        spline.Transform(evaluated, warped);
        benchmark::DoNotOptimize(warped.GetPoint(0));
    }
    state.SetItemsProcessed(state.iterations() * kEvaluatedPoints);
}
BENCHMARK(BM_SplineTransform3D)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_SplineTransform2D(benchmark::State& state)
{
    const std::vector<Point> points = Flattened(RandomPoints(static_cast<int>(state.range(0)), 6));
    CThinPlateSpline spline;
    if (!spline.ComputeLog(MakeSet(points), Bent(points, true)))
        state.SkipWithError("fit failed");
    const CSimplePointSet evaluated = MakeSet(Flattened(RandomPoints(kEvaluatedPoints, 7)));
    for (auto _ : state)
    {
        CSimplePointSet warped;
        spline.TransformLog(evaluated, warped);
        benchmark::DoNotOptimize(warped.GetPoint(0));
    }
    state.SetItemsProcessed(state.iterations() * kEvaluatedPoints);
}
BENCHMARK(BM_SplineTransform2D)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// A unit sphere of 2 * slices * (stacks - 1) triangles about the origin, with its search tree.
struct SphereMesh
{
    CMesh mesh;
    CMeshSearch search;

    SphereMesh(int stacks, int slices)
    {
        const int vertexCount = 2 + (stacks - 1) * slices;
        const int triangleCount = 2 * slices * (stacks - 1);
        mesh.Allocate(vertexCount, triangleCount);
        mesh.GetVertex(0) = Point(0, 0, 1);
        for (int i = 1; i < stacks; ++i)
        {
            const double polar = std::numbers::pi * i / stacks;
            for (int j = 0; j < slices; ++j)
            {
                const double azimuth = 2 * std::numbers::pi * j / slices;
                mesh.GetVertex(1 + (i - 1) * slices + j) =
                    Point(float(std::sin(polar) * std::cos(azimuth)),
                          float(std::sin(polar) * std::sin(azimuth)), float(std::cos(polar)));
            }
        }
        const int south = vertexCount - 1;
        mesh.GetVertex(south) = Point(0, 0, -1);
        auto ring = [slices](int i, int j) { return 1 + (i - 1) * slices + (j % slices); };
        int t = 0;
        auto add = [&](int a, int b, int c)
        {
            const int corners[3] = {a, b, c};
            for (int k = 0; k < 3; ++k)
                mesh.GetTriangle(t).SetCorner(k, &mesh.GetKnot(corners[k]));
            ++t;
        };
        for (int j = 0; j < slices; ++j)
        {
            add(0, ring(1, j), ring(1, j + 1));
            for (int i = 1; i + 1 < stacks; ++i)
            {
                add(ring(i, j), ring(i + 1, j), ring(i + 1, j + 1));
                add(ring(i, j), ring(i + 1, j + 1), ring(i, j + 1));
            }
            add(ring(stacks - 1, j), south, ring(stacks - 1, j + 1));
        }
        search.Build(mesh);
    }
};

// The 1,000,000-triangle sphere, built once.
const SphereMesh& MillionTriangleSphere()
{
    static const SphereMesh sphere(501, 1000);
    return sphere;
}

// Point k of n spread evenly over the unit sphere (golden-angle spiral).
Point SpiralPoint(int k, int n)
{
    const double z = 1.0 - 2.0 * (k + 0.5) / n;
    const double radius = std::sqrt(1.0 - z * z);
    const double azimuth = k * std::numbers::pi * (3.0 - std::sqrt(5.0));
    return Point(float(radius * std::cos(azimuth)), float(radius * std::sin(azimuth)), float(z));
}

void BM_Sliding(benchmark::State& state)
{
    const SphereMesh& sphere = MillionTriangleSphere();
    const int semiLandmarks = static_cast<int>(state.range(0));
    CSimplePointSet stationary, slid;
    std::vector<Toolbox::CVector<float>> normals;
    std::vector<CUsePoint> records;
    const std::vector<std::vector<Point>> curves;
    const Point fixed[] = {{0, 0, 1.5f},  {1.5f, 0, 0},  {0, 1.5f, 0},
                           {0, 0, -1.5f}, {-1.5f, 0, 0}, {0, -1.5f, 0}};
    for (const Point& p : fixed)
    {
        stationary.AddPoint(p, false, 0);
        slid.AddPoint(Point(p.x * 1.02f, p.y, p.z), false, 0);
        normals.emplace_back(0, 0, 1);
        records.push_back(CUsePoint());
    }
    for (int k = 0; k < semiLandmarks; ++k)
    {
        const Point p = SpiralPoint(k, semiLandmarks);
        const Point q = SpiralPoint(k, semiLandmarks + 3);
        stationary.AddPoint(p, false, 0);
        slid.AddPoint(q, false, 0);
        normals.emplace_back(q.x, q.y, q.z);
        CUsePoint record;
        record.Slides = 1;
        records.push_back(record);
    }
    const CHornAlignment identity;
    for (auto _ : state)
    {
        state.PauseTiming();
        CSimplePointSet working(slid);
        CSlidingSpec spec(stationary, working, normals, records, curves, identity, sphere.search, 1.0f, 0, 0,
                          0);
        state.ResumeTiming();
        CThinPlateSpline spline;
        std::string caption, message;
        if (!spline.ComputeSliding(stationary, working, spec, caption, message))
            state.SkipWithError("sliding failed");
        state.PauseTiming();
        int failed = 0;
        for (int flag : spec.projectionFailed)
            failed += flag;
        state.counters["missed_projections"] = failed;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Sliding)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // As the program does at start: GSL reports errors by status instead of aborting.
    gsl_set_error_handler_off();
    return BlasComparison::Main(argc, argv, TESSOREL_REFERENCE_BLAS);
}
