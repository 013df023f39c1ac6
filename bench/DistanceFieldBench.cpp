// Distance fields of a closed noisy sphere of 200,000 triangles on lattices of 100, 200 and 400 nodes across
// the species average's padded box, with bands of 3 voxels and of the species average's maximum distance:
// our closest point transform in signed mode against OpenVDB's meshToLevelSet, and SparseDistanceField::
// Compute against meshToUnsignedDistanceField, OpenVDB on one thread (its all-threads time is reported too).
// Each run reports the nodes set, the memory of the grids, and the maximum and RMS error on 2,000 sampled
// nodes against the exact point-to-triangle distance (brute force in double). A summary at the end gives the
// time and memory ratios as the spacing halves. Also: the higher-order field's propagation against the
// literal one (a full sort of the fitted cells per empty cell), with a check that the polynomials agree.
#include "fields/CHigherOrderDistanceField.h"
#include "fields/SparseDistanceField.h"
#include "fields/cpt/ClosestPointTransform3D.h"
#include "tests/fields/LiteralPropagation.h"
#include "tests/toolbox/NoisySphere.h"
#include "tests/toolbox/SampledHausdorff.h"
#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"

#include <benchmark/benchmark.h>
#include <gsl/gsl_errno.h>
#include <openvdb/openvdb.h>
#include <openvdb/tools/MeshToVolume.h>
#include <tbb/global_control.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int kFrequency = 100; // 20 * 100^2 = 200,000 triangles
constexpr float kAmplitude = 0.05f;
constexpr int kSamples = 2000;

// The mesh is built on the first call and lives until the program ends, so references to it stay
// valid. Each benchmark makes its lattice first, which calls this, so building the sphere never
// falls inside a timed section.
const CMesh& Sphere()
{
    static const CMesh mesh = NoisySphere::Make(kFrequency, kAmplitude);
    return mesh;
}

// The species average's box: the mesh bounds padded by 0.2 of each extent on every side, and its maximum
// distance (ex + ey + ez) * 0.25 * 0.1.
struct CBox
{
    // The bounds are stored as pairs per axis: x low, x high, y low, y high, z low, z high. Axis a
    // is therefore at 2a and 2a + 1, the order that CLattice::box keeps too.
    float box[6];
    float maximumDistance;
};

CBox PaddedBox()
{
    const CMesh& mesh = Sphere();
    // The bounds start inverted, so that the first vertex replaces both ends of each pair.
    float b[6] = {1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f};
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        for (int a = 0; a < 3; ++a)
        {
            b[2 * a] = std::min(b[2 * a], mesh.GetVertex(v)[a]);
            b[2 * a + 1] = std::max(b[2 * a + 1], mesh.GetVertex(v)[a]);
        }
    CBox result;
    float sum = 0;
    for (int a = 0; a < 3; ++a)
    {
        const float e = b[2 * a + 1] - b[2 * a];
        result.box[2 * a] = b[2 * a] - 0.2f * e;
        result.box[2 * a + 1] = b[2 * a + 1] + 0.2f * e;
        // The extents summed are those of the padded box: 0.2 on both sides makes 1.4 of the
        // mesh's own. For a mesh 2 wide on every axis the sum is 3 * 2.8 = 8.4, and the maximum
        // distance 8.4 * 0.025 = 0.21.
        sum += 1.4f * e;
    }
    result.maximumDistance = sum * 0.25f * 0.1f;
    return result;
}

// One lattice: n nodes along x with spacing h, the same spacing on every axis.
struct CLattice
{
    // Node (i, j, k) lies at lower + h * (i, j, k), and size counts nodes, not cells. The box runs
    // from the first node to the last, so it can reach past the padded box.
    float lower[3];
    float h;
    int size[3];
    float box[6];
};

CLattice MakeLattice(int n)
{
    const CBox padded = PaddedBox();
    CLattice lattice;
    // n nodes have n - 1 intervals between them. With an x width of 2.8 and n = 100 the spacing is
    // 2.8 / 99 = 0.0283.
    lattice.h = (padded.box[1] - padded.box[0]) / static_cast<float>(n - 1);
    for (int a = 0; a < 3; ++a)
    {
        // The node count is rounded up so that the lattice covers the padded box on each axis: a y
        // width of 2.75 at spacing 0.0283 is 97.2 intervals, so 98 are taken, with 99 nodes. The
        // upper end of the box is then moved out to the last node, which keeps box, size and h
        // consistent for the methods that are given the box and the sizes.
        lattice.lower[a] = padded.box[2 * a];
        lattice.size[a] =
            static_cast<int>(std::ceil((padded.box[2 * a + 1] - padded.box[2 * a]) / lattice.h)) + 1;
        lattice.box[2 * a] = lattice.lower[a];
        lattice.box[2 * a + 1] = lattice.lower[a] + lattice.h * static_cast<float>(lattice.size[a] - 1);
    }
    return lattice;
}

// A lattice node and its unsigned distance to the sphere, the reference that every method is
// measured against at that node.
struct CSample
{
    int i, j, k;
    double exact;
};

// 2,000 nodes within 2.5 voxels of the surface, with their exact distances.
const std::vector<CSample>& Samples(int n)
{
    // The samples are kept per n, so all methods and both bands at one size are judged on the same
    // nodes and the exact distances are computed once. References into a std::map survive later
    // insertions, so the returned vector stays valid when another size is added.
    static std::map<int, std::vector<CSample>> cache;
    std::vector<CSample>& samples = cache[n];
    if (!samples.empty())
        return samples;
    const CLattice lattice = MakeLattice(n);
    const CMesh& mesh = Sphere();
    // The search structure depends only on the mesh, not on n, so one serves all lattice sizes.
    static const SampledHausdorff::CTriangleGrid triangles(mesh);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, mesh.GetVertexCount() - 1);
    std::uniform_real_distribution<float> offset(-2.5f, 2.5f);
    // Candidates are made by moving a random vertex up to 2.5 voxels along each axis and rounding
    // to the nearest node. That move can end farther away than 2.5 voxels (up to 4.3 along the
    // diagonal), so the exact distance decides, and the loop goes on until enough nodes are
    // accepted. The limit lies below the narrowest band of 3 voxels, so the samples belong inside
    // every band tested. The same node may be drawn twice.
    while (static_cast<int>(samples.size()) < kSamples)
    {
        const auto& p = mesh.GetVertex(pick(random));
        int index[3];
        for (int a = 0; a < 3; ++a)
            index[a] = static_cast<int>(
                std::lround((p[a] + offset(random) * lattice.h - lattice.lower[a]) / lattice.h));
        const SampledHausdorff::Point q = {lattice.lower[0] + index[0] * static_cast<double>(lattice.h),
                                           lattice.lower[1] + index[1] * static_cast<double>(lattice.h),
                                           lattice.lower[2] + index[2] * static_cast<double>(lattice.h)};
        const double exact = triangles.Distance(q);
        if (exact <= 2.5 * lattice.h)
            samples.push_back({index[0], index[1], index[2], exact});
    }
    return samples;
}

struct CResult
{
    double seconds = 0;
    double bytes = 0;
};
// Filled by Record as the benchmarks run and read by PrintSummary after the last one. The keys
// come from Key, and PrintSummary takes them apart again, so their form must change in both places
// together.
std::map<std::string, CResult> g_results;

// The caller's value(i, j, k, v) writes the field's value to v and returns true, or returns false
// where its grid has no value at that node; such nodes count as missing and add no error. Calls
// come after the timing loop, so making the samples costs the measured method nothing.
template <typename Value>
void ReportErrors(benchmark::State& state, int n, const Value& value, double nodes, double bytes)
{
    double worst = 0, squares = 0;
    int missing = 0;
    for (const CSample& s : Samples(n))
    {
        float v = 0;
        if (!value(s.i, s.j, s.k, v))
        {
            ++missing;
            continue;
        }
        // Both sides are compared as absolute values, so signed and unsigned fields share one
        // measure. The sign itself is not compared.
        const double error = std::fabs(std::fabs(static_cast<double>(v)) - s.exact);
        worst = std::max(worst, error);
        squares += error * error;
    }
    state.counters["nodes"] = nodes;
    state.counters["MB"] = bytes / 1e6;
    state.counters["max_err"] = worst;
    state.counters["rms_err"] = std::sqrt(squares / kSamples);
    state.counters["missing"] = missing;
}

// Band 0 narrows with the spacing, while band 1 is a fixed distance in world units. When h halves,
// the nodes within the first grow about 4 times, like the surface, and those within the second
// about 8 times, like a volume; the ratios in the summary are to be read against this.
float BandOf(int n, int band)
{
    const CLattice lattice = MakeLattice(n);
    return band == 0 ? 3.0f * lattice.h : PaddedBox().maximumDistance;
}

// Gives, for example, "ours_signed/200/3voxels". PrintSummary finds n between the two slashes, so
// a method name must not contain one.
std::string Key(const char* method, int n, int band)
{
    return std::string(method) + "/" + std::to_string(n) + "/" + (band == 0 ? "3voxels" : "speciesM");
}

// A later run with the same key replaces the earlier one, so with repetitions the summary shows
// the last.
void Record(const std::string& key, double seconds, double bytes)
{
    g_results[key] = {seconds, bytes};
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void OursSigned(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0)), band = static_cast<int>(state.range(1));
    const CLattice lattice = MakeLattice(n);
    const float m = BandOf(n, band);
    const CMesh& mesh = Sphere();
    // The transform takes flat arrays, three coordinates per vertex and three indices per
    // triangle. They are filled before the clock starts, as the conversion for OpenVDB is.
    std::vector<float> vertices;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        for (int a = 0; a < 3; ++a)
            vertices.push_back(mesh.GetVertex(v)[a]);
    std::vector<int> triangles;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        for (int c = 0; c < 3; ++c)
            triangles.push_back(mesh.GetTriangle(t).GetVertex(c));
    cpt::FloatGrid distance, second, separation;
    cpt::BoolGrid valid;
    cpt::PointGrid gradient, closest;
    cpt::IntGrid face;
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        // Allocation is inside the timed section because OpenVDB's functions also create their
        // grid within theirs. The gradient and face grids are passed on without being allocated,
        // and the memory sum below leaves them out.
        for (auto* g : {&distance, &second, &separation})
            g->Allocate(lattice.size[0], lattice.size[1], lattice.size[2]);
        valid.Allocate(lattice.size[0], lattice.size[1], lattice.size[2]);
        closest.Allocate(lattice.size[0], lattice.size[1], lattice.size[2]);
        // The lattice box holds pairs per axis, but the domain holds the three lower ends first
        // and then the three upper ends, hence the indices 0, 2, 4, 1, 3, 5.
        const float domain[6] = {lattice.box[0], lattice.box[2], lattice.box[4],
                                 lattice.box[1], lattice.box[3], lattice.box[5]};
        cpt::ClosestPointTransform3D transform;
        transform.CptSetParameters3D(m);
        transform.CptSetGrid3D(domain, distance, second, separation, valid, gradient, closest, face);
        transform.CptSetBRep3D(vertices.data(), mesh.GetVertexCount(), triangles.data(),
                               mesh.GetTriangleCount());
        std::vector<cpt::Edge> edges;
        std::vector<int> rim;
        transform.CptCompute3D(0, edges, rim);
        seconds = Seconds(start);
    }
    long long nodes = 0;
    distance.ForEachSet([&](int, int, int, float) { ++nodes; });
    const double bytes = static_cast<double>(distance.GetMemoryBytes() + second.GetMemoryBytes() +
                                             separation.GetMemoryBytes() + closest.GetMemoryBytes());
    ReportErrors(
        state, n,
        [&](int i, int j, int k, float& v)
        {
            // The grid is asked whether the node is set before it is read, so that a node outside
            // the band is reported as missing and not as a distance.
            if (!distance.IsSet(i, j, k))
                return false;
            v = distance.Get(i, j, k);
            return true;
        },
        static_cast<double>(nodes), bytes);
    Record(Key("ours_signed", n, band), seconds, bytes);
}

void OursUnsigned(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0)), band = static_cast<int>(state.range(1));
    const CLattice lattice = MakeLattice(n);
    const float m = BandOf(n, band);
    SparseDistanceField field;
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!field.Compute(Sphere(), lattice.box, lattice.size, m, m / 5))
            state.SkipWithError(field.GetError().c_str());
        seconds = Seconds(start);
    }
    long long nodes = 0;
    field.GetDistanceGrid().ForEachSet([&](int, int, int, float) { ++nodes; });
    // All four grids that the field offers are counted, not only the distances, whereas OpenVDB's
    // figure is for a single grid of distances. The memory ratios compare these two totals.
    const double bytes = static_cast<double>(
        field.GetDistanceGrid().GetMemoryBytes() + field.GetSeparationGrid().GetMemoryBytes() +
        field.GetClosestPointGrid().GetMemoryBytes() + field.GetColorGrid().GetMemoryBytes());
    ReportErrors(
        state, n,
        [&](int i, int j, int k, float& v)
        {
            if (!field.GetDistanceGrid().IsSet(i, j, k))
                return false;
            v = field.GetDistanceGrid().Get(i, j, k);
            return true;
        },
        static_cast<double>(nodes), bytes);
    Record(Key("ours_unsigned", n, band), seconds, bytes);
}

// OpenVDB's input: world points and triangles, and a transform whose voxel centres are our nodes.
struct CVdbInput
{
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    openvdb::math::Transform::Ptr transform;
};

CVdbInput VdbInput(const CLattice& lattice)
{
    const CMesh& mesh = Sphere();
    CVdbInput input;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        input.points.emplace_back(mesh.GetVertex(v).x, mesh.GetVertex(v).y, mesh.GetVertex(v).z);
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        // OpenVDB's level sets take the opposite winding for outward faces.
        input.triangles.emplace_back(tri.GetVertex(0), tri.GetVertex(2), tri.GetVertex(1));
    }
    // The scaling comes first and the translation after it, so lower is added in world units and
    // not multiplied by h. Index (i, j, k) then maps to lower + h * (i, j, k), and the same
    // indices can be used to read our grids and OpenVDB's.
    input.transform = openvdb::math::Transform::createLinearTransform(lattice.h);
    input.transform->postTranslate(openvdb::Vec3d(lattice.lower[0], lattice.lower[1], lattice.lower[2]));
    return input;
}

void Vdb(benchmark::State& state, bool levelSet, bool oneThread)
{
    const int n = static_cast<int>(state.range(0)), band = static_cast<int>(state.range(1));
    const CLattice lattice = MakeLattice(n);
    // OpenVDB takes the band's half width in voxels, so the world distance is divided by h: band 0
    // gives 3, and a maximum distance of 0.21 at spacing 0.0283 gives about 7.4.
    const float voxels = BandOf(n, band) / lattice.h;
    const CVdbInput input = VdbInput(lattice);
    // The limit holds for the whole process as long as this object lives. It must outlive the
    // loop, and it ends with the function, so a following benchmark on all threads is not held to
    // one.
    std::unique_ptr<tbb::global_control> limit;
    if (oneThread)
        limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
    openvdb::FloatGrid::Ptr grid;
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (levelSet)
            grid = openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*input.transform, input.points,
                                                                      input.triangles, voxels);
        else
            grid = openvdb::tools::meshToUnsignedDistanceField<openvdb::FloatGrid>(
                *input.transform, input.points, input.triangles, std::vector<openvdb::Vec4I>(), voxels);
        seconds = Seconds(start);
    }
    auto accessor = grid->getConstAccessor();
    ReportErrors(
        state, n,
        [&](int i, int j, int k, float& v)
        {
            const openvdb::Coord ijk(i, j, k);
            // Inactive voxels return a background value instead of failing, so only active ones
            // count as having a distance.
            if (!accessor.isValueOn(ijk))
                return false;
            v = accessor.getValue(ijk);
            return true;
        },
        static_cast<double>(grid->activeVoxelCount()), static_cast<double>(grid->memUsage()));
    Record(Key(levelSet ? (oneThread ? "vdb_levelset_1t" : "vdb_levelset_all")
                        : (oneThread ? "vdb_udf_1t" : "vdb_udf_all"),
               n, band),
           seconds, static_cast<double>(grid->memUsage()));
}

void VdbLevelSetOneThread(benchmark::State& state)
{
    Vdb(state, true, true);
}
void VdbLevelSetAllThreads(benchmark::State& state)
{
    Vdb(state, true, false);
}
void VdbUnsignedOneThread(benchmark::State& state)
{
    Vdb(state, false, true);
}
void VdbUnsignedAllThreads(benchmark::State& state)
{
    Vdb(state, false, false);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    // The first argument is n and the second chooses the band, 0 for 3 voxels and 1 for the
    // maximum distance. The sizes double so that PrintSummary finds n / 2 for each but the
    // smallest.
    for (int n : {100, 200, 400})
        for (int band : {0, 1})
            b->Args({n, band});
    // Wall-clock time is reported because the work of TBB's other threads would not show in the
    // main thread's processor time.
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(OursSigned)->Apply(Sizes);
BENCHMARK(VdbLevelSetOneThread)->Apply(Sizes);
BENCHMARK(VdbLevelSetAllThreads)->Apply(Sizes);
BENCHMARK(OursUnsigned)->Apply(Sizes);
BENCHMARK(VdbUnsignedOneThread)->Apply(Sizes);
BENCHMARK(VdbUnsignedAllThreads)->Apply(Sizes);

// The higher-order field of the noisy sphere (30^3 cells): the propagation alone, fast against literal.
CHigherOrderDistanceField FittedOnly()
{
    // The mesh of 20 * 40^2 = 32,000 triangles is made once, with its vertex normals updated
    // before the field is computed from it.
    static const CMesh mesh = []()
    {
        CMesh m = NoisySphere::Make(40, kAmplitude);
        m.SetUpdateFlags(CMesh::kUpdateVertexNormals);
        m.Update(CProgressManager());
        return m;
    }();
    CHigherOrderDistanceField field;
    field.ComputeHigherOrderDistanceField(mesh, CProgressManager(), 30, 30, 30, 100, 100, 100);
    // Cells with an empty list get an empty polynomial again, which removes what the computation
    // had filled in there. Both propagations thus start from the same state, with only the cells
    // that have a list of their own filled.
    for (int k = 0; k < 30; ++k)
        for (int j = 0; j < 30; ++j)
            for (int i = 0; i < 30; ++i)
                if (field.GetCellList(i, j, k).empty())
                    field.GetItem(i, j, k).polynomial = CPolynomial();
    return field;
}

void HigherOrderPropagation(benchmark::State& state)
{
    const bool literal = state.range(0) == 1;
    CHigherOrderDistanceField field;
    for (auto _ : state)
    {
        // The propagation changes the field in place, so every iteration needs a fresh one; making
        // it is kept out of the time.
        state.PauseTiming();
        field = FittedOnly();
        state.ResumeTiming();
        if (literal)
            PropagateLiterally(field);
        else
            field.PropagateField(CProgressManager());
    }
    // Both give the same polynomials: compare with the other way once.
    CHigherOrderDistanceField other = FittedOnly();
    if (literal)
        other.PropagateField(CProgressManager());
    else
        PropagateLiterally(other);
    int differing = 0, filled = 0;
    for (int k = 0; k < 30; ++k)
        for (int j = 0; j < 30; ++j)
            for (int i = 0; i < 30; ++i)
            {
                const auto& a = field.GetItem(i, j, k).polynomial.GetTerms();
                const auto& b = other.GetItem(i, j, k).polynomial.GetTerms();
                filled += !a.empty();
                // The comparison is exact: the terms must agree in number, order, key and
                // coefficient, so a rounding difference in one coefficient already counts the cell
                // as differing.
                bool same = a.size() == b.size();
                for (std::size_t t = 0; same && t < a.size(); ++t)
                    same = a[t].Key() == b[t].Key() && a[t].coefficient == b[t].coefficient;
                differing += !same;
            }
    state.counters["cells_filled"] = filled;
    state.counters["cells_differing"] = differing;
}
BENCHMARK(HigherOrderPropagation)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void PrintSummary()
{
    std::printf("\nRatios as the spacing halves (time, memory):\n");
    for (const auto& [key, result] : g_results)
    {
        // For "ours_signed/200/3voxels" the parts are "ours_signed", 200 and "/3voxels", so the
        // run looked up is "ours_signed/100/3voxels". At n = 100 the search is for 50, which is
        // not among the sizes, and the entry is passed over, as it is when a filter left the
        // coarser run out.
        const std::size_t a = key.find('/'), b = key.find('/', a + 1);
        const int n = std::stoi(key.substr(a + 1, b - a - 1));
        const auto previous = g_results.find(key.substr(0, a) + "/" + std::to_string(n / 2) + key.substr(b));
        if (previous == g_results.end())
            continue;
        std::printf("  %-32s time x%.2f  memory x%.2f\n", key.c_str(),
                    result.seconds / previous->second.seconds, result.bytes / previous->second.bytes);
    }
    std::printf("\nOurs against one-threaded OpenVDB (time ratio, memory ratio):\n");
    for (const auto& [key, result] : g_results)
    {
        for (const auto& [ours, theirs] :
             {std::pair<std::string, std::string>{"ours_signed", "vdb_levelset_1t"},
              {"ours_unsigned", "vdb_udf_1t"}})
        {
            // The slash is part of the prefix, so a method whose name merely begins alike does not
            // match. The rest of the key, such as "/200/3voxels", is then appended to the other
            // method's name, which pairs runs of equal size and band. A ratio below 1 means ours
            // took less.
            if (key.rfind(ours + "/", 0) != 0)
                continue;
            const auto other = g_results.find(theirs + key.substr(ours.size()));
            if (other != g_results.end())
                std::printf("  %-32s time %.2f  memory %.2f\n", key.c_str(),
                            result.seconds / other->second.seconds, result.bytes / other->second.bytes);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // GSL's default error handler aborts the program; with it off, GSL functions return their
    // error codes instead. This and OpenVDB's initialization must come before any benchmark runs.
    gsl_set_error_handler_off();
    openvdb::initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ratios need the results of all runs, so they are printed only after the last one.
    PrintSummary();
    return 0;
}
