// Surface extraction: our cube polygonizer with its weld against OpenVDB's volumeToMesh (adaptivity 0) on
// the same signed field, the 200,000-triangle noisy sphere's level set at 100, 200 and 400 nodes per axis.
// The field is made once per resolution with meshToLevelSet (a band of 3 voxels each side) and copied node
// for node into our grid, at half scale: our polygonizer takes the half-distance field of the blended
// surface (its cube rejection is scaled for it), the zero set is the same. OpenVDB runs on one thread and on
// all. Counters: vertices, triangles (a quad counts two), closed (1 when every edge is used by two
// triangles in opposite directions).

#include "fields/SurfaceExtraction.h"
#include "tests/toolbox/NoisySphere.h"

#include <benchmark/benchmark.h>
#include <openvdb/openvdb.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/global_control.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace
{

struct Fields
{
    openvdb::FloatGrid::Ptr vdb;
    SparseGridHashWithDefault<float> ours;
};

const Fields& FieldsAt(int n)
{
    static std::map<int, std::unique_ptr<Fields>> cache;
    auto& slot = cache[n];
    if (slot)
        return *slot;
    openvdb::initialize();
    static const CMesh mesh = NoisySphere::Make(100, 0.1f);
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        points.emplace_back(mesh.GetVertex(v).x, mesh.GetVertex(v).y, mesh.GetVertex(v).z);
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        triangles.emplace_back(tri.GetVertex(0), tri.GetVertex(1), tri.GetVertex(2));
    }
    const float lower = -1.5f, upper = 1.5f;
    const double h = (upper - lower) / (n - 1);
    auto transform = openvdb::math::Transform::createLinearTransform(h);
    transform->postTranslate(openvdb::Vec3d(lower, lower, lower));
    slot = std::make_unique<Fields>();
    slot->vdb = openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*transform, points, triangles, 3.0f);
    slot->ours.Allocate(n, n, n);
    const float corners[2][3] = {{lower, lower, lower}, {upper, upper, upper}};
    slot->ours.SetCorners(corners[0], corners[1]);
    for (auto it = slot->vdb->cbeginValueOn(); it; ++it)
    {
        const openvdb::Coord c = it.getCoord();
        if (c.x() >= 0 && c.y() >= 0 && c.z() >= 0 && c.x() < n && c.y() < n && c.z() < n)
            slot->ours.GetRef(c.x(), c.y(), c.z()) = 0.5f * *it;
    }
    return *slot;
}

bool IsClosed(const std::vector<IsoTriangleIndices>& triangles)
{
    std::unordered_map<std::uint64_t, int> uses; // directed edge -> count
    for (const auto& t : triangles)
        for (int k = 0; k < 3; ++k)
            ++uses[static_cast<std::uint64_t>(t[k]) << 32 | static_cast<std::uint32_t>(t[(k + 1) % 3])];
    for (const auto& [edge, count] : uses)
    {
        const auto reverse = (edge << 32) | (edge >> 32);
        if (count != 1 || !uses.count(reverse))
            return false;
    }
    return true;
}

void Ours(benchmark::State& state)
{
    const Fields& fields = FieldsAt(static_cast<int>(state.range(0)));
    std::vector<Toolbox::CPoint<float>> points;
    std::vector<Color> colors;
    std::vector<IsoTriangleIndices> triangles;
    for (auto _ : state)
        PolygonizeGrid(0.0, fields.ours, points, colors, triangles);
    state.counters["vertices"] = static_cast<double>(points.size());
    state.counters["triangles"] = static_cast<double>(triangles.size());
    state.counters["closed"] = IsClosed(triangles) ? 1 : 0;
}

void Vdb(benchmark::State& state, bool oneThread)
{
    const Fields& fields = FieldsAt(static_cast<int>(state.range(0)));
    std::unique_ptr<tbb::global_control> limit;
    if (oneThread)
        limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    std::vector<openvdb::Vec4I> quads;
    for (auto _ : state)
        openvdb::tools::volumeToMesh(*fields.vdb, points, triangles, quads, 0.0, 0.0);
    std::vector<IsoTriangleIndices> all;
    for (const auto& t : triangles)
        all.push_back({int(t[0]), int(t[1]), int(t[2])});
    for (const auto& q : quads)
    {
        all.push_back({int(q[0]), int(q[1]), int(q[2])});
        all.push_back({int(q[0]), int(q[2]), int(q[3])});
    }
    state.counters["vertices"] = static_cast<double>(points.size());
    state.counters["triangles"] = static_cast<double>(all.size());
    state.counters["closed"] = IsClosed(all) ? 1 : 0;
}

} // namespace

BENCHMARK(Ours)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Vdb, one_thread, true)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Vdb, all_threads, false)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
