// CMesh: the welded copy through which connectivity-following computations see an STL mesh as one surface.
#include "toolbox/CMesh.h"

#include "toolbox/CMeshFileData.h"
#include "toolbox/CoincidentVertices.h"
#include "toolbox/MeshFileSupport.h"

// Merges vertices that share a position, runs the curvature computations on the merged mesh and
// copies the results back to the original vertices. The link between the two meshes is slot, which
// gives the merged index of each original vertex, so it must come from this mesh with its vertices
// unchanged. When no two vertices coincide, the build returns false before touching welded or
// slot, and there is nothing to compute through. Values going in come from the first original
// vertex of each slot; values coming back go to every vertex that shares it.
bool CMesh::BuildWeldedSurface(CMesh& welded, std::vector<int>& slot) const
{
    std::vector<int> representative;
    const int distinct = FindCoincidentVertices(m_vertices, representative);
    if (distinct == static_cast<int>(m_vertices.size()))
        return false;
    CMeshFileData data;
    data.vertices.reserve(static_cast<std::size_t>(distinct));
    slot.assign(m_vertices.size(), -1);
    for (std::size_t i = 0; i < m_vertices.size(); ++i)
    {
        // The representative is the smallest index at the position, so its slot is already known.
        const int first = representative[i];
        // Representatives 0, 1, 0, 3 give slots 0, 1, 0, 2, and vertices 0, 1 and 3 are kept.
        if (first == static_cast<int>(i))
        {
            slot[i] = static_cast<int>(data.vertices.size());
            data.vertices.push_back(m_vertices[i]);
        }
        else
        {
            slot[i] = slot[static_cast<std::size_t>(first)];
        }
    }
    data.triangles.reserve(m_triangles.size());
    for (int t = 0; t < GetTriangleCount(); ++t)
    {
        // An unset corner has no slot to look up. Skipping its triangle means that later triangles
        // can have lower numbers in the welded mesh than here.
        if (!IsTriangleSet(t))
            continue;
        const TRI& triangle = m_triangles[t];
        data.triangles.push_back({slot[triangle.GetVertex(0)], slot[triangle.GetVertex(1)],
                                  slot[triangle.GetVertex(2)]});
    }
    StoreMeshFileData(data, welded);
    // Merging drops no position, so the box stays the same.
    welded.m_bounds = m_bounds;
    return true;
}

void CMesh::CarrySmoothNormals(CMesh& welded, const std::vector<int>& slot) const
{
    // Without a smooth normal for every original vertex, none are carried.
    if (m_smoothNormals.size() < slot.size())
        return;
    welded.m_smoothNormals.assign(static_cast<std::size_t>(welded.GetVertexCount()), Toolbox::CVector<float>());
    std::vector<bool> carried(welded.m_smoothNormals.size(), false);
    for (std::size_t i = 0; i < slot.size(); ++i)
    {
        if (carried[slot[i]])
            continue;
        carried[slot[i]] = true;
        welded.m_smoothNormals[slot[i]] = m_smoothNormals[i];
    }
}

bool CMesh::ComputeCurvatureWelded(CMesh& welded, const std::vector<int>& slot, const CProgressManager& progress)
{
    // A merged vertex gathers the triangles of all its originals, so its normal has to be summed
    // anew rather than copied from one of them.
    welded.ComputeVertexNormals();
    CarrySmoothNormals(welded, slot);
    if (!welded.ComputeCurvature(progress))
    {
        // An empty array makes EnsureCurvature answer false, so values of an earlier run cannot
        // pass for current ones.
        m_curvature.clear();
        m_curvatureMin = m_curvatureMax = 0.0f;
        return false;
    }
    m_curvature.resize(slot.size());
    for (std::size_t i = 0; i < slot.size(); ++i)
        m_curvature[i] = welded.m_curvature[slot[i]];
    m_curvatureMin = welded.m_curvatureMin;
    m_curvatureMax = welded.m_curvatureMax;
    return true;
}

bool CMesh::ComputePatchCurvatureWelded(CMesh& welded, const std::vector<int>& slot,
                                        const CProgressManager& progress)
{
    welded.ComputeVertexNormals();
    // Labels and records of an earlier, stopped run go along, so that the run continues where it stopped.
    welded.m_patchSets = m_patchSets;
    EnsureKnotLists(); // the labels are kept in the knots
    welded.EnsureKnotLists();
    std::vector<bool> carried(static_cast<std::size_t>(welded.GetVertexCount()), false);
    for (std::size_t i = 0; i < slot.size(); ++i)
    {
        if (carried[slot[i]])
            continue;
        carried[slot[i]] = true;
        welded.m_knots[slot[i]].SetPatchLabels(m_knots[i].GetPatchLabels());
    }
    const bool finished = welded.ComputePatchCurvature(progress);
    // Records and labels come back even from a stopped run, since the next call hands them to a
    // new welded mesh to continue from.
    m_patchSets = std::move(welded.m_patchSets);
    // Vertices at one position all receive the same labels, so taking the first one's on the next
    // call loses nothing.
    for (std::size_t i = 0; i < slot.size(); ++i)
        m_knots[i].SetPatchLabels(welded.m_knots[slot[i]].GetPatchLabels());
    // A stopped run leaves the previous boundary marks as they were.
    if (finished)
    {
        m_patchBoundary.resize(slot.size());
        for (std::size_t i = 0; i < slot.size(); ++i)
            m_patchBoundary[i] = welded.m_patchBoundary[slot[i]];
    }
    return finished;
}
