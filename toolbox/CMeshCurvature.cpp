// CMesh: curvature from ring-grown regions and cotangent-weighted edges.
#include "toolbox/CMesh.h"

#include "toolbox/CVertexMarks.h"

#include "platform/RunPerSpecimen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace
{

// Containers reused from vertex to vertex.
struct RegionScratch
{
    explicit RegionScratch(int vertexCount) : visited(vertexCount), inNext(vertexCount) {}

    CVertexMarks visited;
    CVertexMarks inNext;
    std::vector<int> front;
    std::vector<int> next;
    std::vector<int> ring;
    std::vector<int> neighbours;
};

// The box of the region grown so far.
struct RegionBox
{
    explicit RegionBox(const Toolbox::CPoint<float>& p) : low{p.x, p.y, p.z}, high{p.x, p.y, p.z} {}

    void Widen(const Toolbox::CPoint<float>& p)
    {
        for (int k = 0; k < 3; ++k)
        {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    }

    float MeanExtent() const { return ((high[0] - low[0]) + (high[1] - low[1]) + (high[2] - low[2])) / 3.0f; }

    float low[3];
    float high[3];
};

// The vertices one ring beyond front that are not visited yet, ascending, into scratch.next.
void CollectNextRing(const CMesh& mesh, RegionScratch& scratch)
{
    scratch.inNext.Clear();
    scratch.next.clear();
    for (const int f : scratch.front)
    {
        mesh.GetOneRing(f, scratch.ring);
        for (const int n : scratch.ring)
        {
            if (!scratch.visited.Contains(n) && scratch.inNext.Insert(n))
                scratch.next.push_back(n);
        }
    }
    std::sort(scratch.next.begin(), scratch.next.end());
}

void SumRegionOffsetsWith(const CMesh& mesh, int index, float radius, Toolbox::CVector<float>& offsetSum,
                          RegionScratch& scratch)
{
    if (index < 0 || index >= mesh.GetVertexCount())
        return;
    const Toolbox::CPoint<float>& origin = mesh.GetVertex(index);
    scratch.visited.Clear();
    scratch.visited.Insert(index);
    RegionBox box(origin);
    mesh.GetOneRing(index, scratch.front);
    // The box grows with every pass, so the region ends once it is wider than radius; a region that never
    // gets that wide ends with its connected part of the mesh. A NaN extent ends it as well.
    for (;;)
    {
        CollectNextRing(mesh, scratch);
        if (scratch.next.empty())
            break;
        for (const int n : scratch.next)
            box.Widen(mesh.GetVertex(n));
        for (const int n : scratch.next)
        {
            offsetSum += mesh.GetVertex(n) - origin;
            scratch.visited.Insert(n);
        }
        std::swap(scratch.front, scratch.next);
        if (!(box.MeanExtent() <= radius))
            break;
    }
}

float Cotangent(float angle)
{
    return angle == 0.0f ? 0.0f : 1.0f / std::tan(angle);
}

// Curvature is computed in this many chunks of vertices (also the number of progress reports).
constexpr int kCurvatureChunks = 100;

// The vector whose dot product with vertex i's normal is its curvature: the region offsets and the
// cotangent-weighted edge offsets.
Toolbox::CVector<float> SumCurvatureOffsets(const CMesh& mesh, int i, float radius, RegionScratch& scratch)
{
    Toolbox::CVector<float> v;
    SumRegionOffsetsWith(mesh, i, radius, v, scratch);
    mesh.GetOneRing(i, scratch.neighbours);
    for (const int j : scratch.neighbours)
    {
        float angle0 = 0.0f;
        float angle1 = 0.0f;
        mesh.GetEdgeAngles(i, j, angle0, angle1);
        const float weight = Cotangent(angle0) + Cotangent(angle1);
        v += (mesh.GetVertex(j) - mesh.GetVertex(i)) * weight;
    }
    return v;
}

// Scratches for the chunks running at once; a chunk takes one (made when none is free) and gives it back.
class CScratchPool
{
public:
    explicit CScratchPool(int vertexCount) : m_vertexCount(vertexCount) {}

    std::unique_ptr<RegionScratch> Take()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_free.empty())
            {
                std::unique_ptr<RegionScratch> scratch = std::move(m_free.back());
                m_free.pop_back();
                return scratch;
            }
        }
        return std::make_unique<RegionScratch>(m_vertexCount);
    }

    void Give(std::unique_ptr<RegionScratch> scratch)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back(std::move(scratch));
    }

private:
    int m_vertexCount;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<RegionScratch>> m_free;
};

} // namespace

void CMesh::SumRegionOffsets(int index, float radius, Toolbox::CVector<float>& offsetSum) const
{
    RegionScratch scratch(GetVertexCount());
    SumRegionOffsetsWith(*this, index, radius, offsetSum, scratch);
}

bool CMesh::ComputeCurvature(const CProgressManager& progress)
{
    CMesh welded(0);
    std::vector<int> slot;
    if (BuildWeldedSurface(welded, slot))
        return ComputeCurvatureWelded(welded, slot, progress);
    const int vertexCount = GetVertexCount();
    m_curvature.assign(static_cast<std::size_t>(vertexCount), 0.0f);
    const float extents[3] = {m_bounds.GetMaxX() - m_bounds.GetMinX(),
                              m_bounds.GetMaxY() - m_bounds.GetMinY(),
                              m_bounds.GetMaxZ() - m_bounds.GetMinZ()};
    const float radius = std::min({extents[0], extents[1], extents[2]}) / 100.0f;
    m_curvatureMin = 0.0f;
    m_curvatureMax = 0.0f;
    // Every vertex's value depends on the mesh alone, so chunks of vertices run on all cores and the
    // result does not depend on the thread count. Each running chunk borrows a scratch from the pool.
    const int chunkCount = std::min(vertexCount, kCurvatureChunks);
    CScratchPool pool(vertexCount);
    const auto work = [&](int chunk)
    {
        const int begin = static_cast<int>(static_cast<long long>(vertexCount) * chunk / chunkCount);
        const int end = static_cast<int>(static_cast<long long>(vertexCount) * (chunk + 1) / chunkCount);
        std::unique_ptr<RegionScratch> scratch = pool.Take();
        for (int i = begin; i < end; ++i)
            m_curvature[i] = GetRegionNormal(i).Dot(SumCurvatureOffsets(*this, i, radius, *scratch));
        pool.Give(std::move(scratch));
    };
    const auto report = [&](int done)
    { return progress.SetProgress(static_cast<int>(static_cast<long long>(vertexCount) * done / chunkCount),
                                  vertexCount); };
    if (!progress.SetProgress(0, vertexCount) ||
        !RunPerSpecimen(chunkCount, static_cast<int>(std::thread::hardware_concurrency()), work, report))
    {
        m_curvature.clear();
        return false;
    }
    for (const float curvature : m_curvature)
    {
        m_curvatureMin = std::min(m_curvatureMin, curvature);
        m_curvatureMax = std::max(m_curvatureMax, curvature);
    }
    return true;
}
