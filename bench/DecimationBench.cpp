// Decimation of a bumpy sphere of about two million triangles to a tenth: our quadric decimation against
// OpenMesh's quadric decimater on the same mesh in the same run. Each benchmark reports its time and, as
// the counter "hausdorff", the sampled symmetric Hausdorff distance of its result from the input (the
// sphere's radius is about 1). Building the input and the conversions are not timed.
#include "tests/toolbox/NoisySphere.h"
#include "tests/toolbox/SampledHausdorff.h"
#include "toolbox/CMesh.h"

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Decimater/DecimaterT.hh>
#include <OpenMesh/Tools/Decimater/ModQuadricT.hh>
#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using OpenMeshTriangles = OpenMesh::TriMesh_ArrayKernelT<>;

// 20 * 316^2 = 1,997,120 triangles.
constexpr int kFrequency = 316;
constexpr float kBumpAmplitude = 0.05f;
constexpr int kTargetDivisor = 10;

const CMesh& Input()
{
    static const CMesh mesh = NoisySphere::Make(kFrequency, kBumpAmplitude);
    return mesh;
}

void ToOpenMesh(const CMesh& mesh, OpenMeshTriangles& out)
{
    std::vector<OpenMeshTriangles::VertexHandle> handles;
    handles.reserve(static_cast<std::size_t>(mesh.GetVertexCount()));
    for (const Toolbox::CPoint<float>& p : mesh.GetVertices())
        handles.push_back(out.add_vertex(OpenMeshTriangles::Point(p.x, p.y, p.z)));
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& triangle = mesh.GetTriangle(t);
        out.add_face(handles[triangle.GetVertex(0)], handles[triangle.GetVertex(1)],
                     handles[triangle.GetVertex(2)]);
    }
}

CMesh FromOpenMesh(const OpenMeshTriangles& mesh)
{
    CMesh out;
    out.Allocate(static_cast<int>(mesh.n_vertices()), static_cast<int>(mesh.n_faces()));
    for (const auto vertex : mesh.vertices())
    {
        const auto& p = mesh.point(vertex);
        out.GetVertex(vertex.idx()) = Toolbox::CPoint<float>(p[0], p[1], p[2]);
    }
    int t = 0;
    for (const auto face : mesh.faces())
    {
        int c = 0;
        for (const auto vertex : mesh.fv_range(face))
            out.GetTriangle(t).SetCorner(c++, &out.GetKnot(vertex.idx()));
        ++t;
    }
    return out;
}

void BM_OurDecimation(benchmark::State& state)
{
    const CMesh& input = Input();
    const int target = input.GetTriangleCount() / kTargetDivisor;
    CMesh result;
    for (auto _ : state)
        result.DecimateFrom(input, target, CProgressManager());
    state.counters["triangles"] = result.GetTriangleCount();
    state.counters["hausdorff"] = SampledHausdorff::Symmetric(input, result);
}

void BM_OpenMeshQuadricDecimater(benchmark::State& state)
{
    const CMesh& input = Input();
    const int target = input.GetTriangleCount() / kTargetDivisor;
    CMesh result;
    for (auto _ : state)
    {
        state.PauseTiming();
        OpenMeshTriangles mesh;
        ToOpenMesh(input, mesh);
        state.ResumeTiming();
        OpenMesh::Decimater::DecimaterT<OpenMeshTriangles> decimater(mesh);
        OpenMesh::Decimater::ModQuadricT<OpenMeshTriangles>::Handle quadric;
        decimater.add(quadric);
        decimater.module(quadric).unset_max_err();
        decimater.initialize();
        decimater.decimate_to_faces(0, static_cast<std::size_t>(target));
        mesh.garbage_collection();
        state.PauseTiming();
        result = FromOpenMesh(mesh);
        state.ResumeTiming();
    }
    state.counters["triangles"] = result.GetTriangleCount();
    state.counters["hausdorff"] = SampledHausdorff::Symmetric(input, result);
}

} // namespace

BENCHMARK(BM_OurDecimation)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenMeshQuadricDecimater)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
