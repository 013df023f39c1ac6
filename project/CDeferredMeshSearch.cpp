/*
 * Builds a mesh search over a private copy of the geometry and hands it to the specimen
 * afterwards. Copy fills m_copy, Build makes m_search over it and sets m_built, and PublishInto
 * wants both m_built and an unchanged mesh before it swaps the search in. No lock guards these
 * members, so Build must have finished before PublishInto starts.
 */
#include "project/CDeferredMeshSearch.h"

#include "project/CMeshData.h"

#include <array>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

std::unique_ptr<CDeferredMeshSearch> CDeferredMeshSearch::Copy(const CMesh& mesh)
{
    const int triangleCount = mesh.GetTriangleCount();
    if (triangleCount == 0)
        return nullptr;
    std::vector<std::array<int, 3>> corners;
    corners.reserve(static_cast<std::size_t>(triangleCount));
    for (int i = 0; i < triangleCount; ++i)
    {
        if (!mesh.IsTriangleSet(i))
            return nullptr;
        const TRI& triangle = mesh.GetTriangle(i);
        corners.push_back({triangle.GetVertex(0), triangle.GetVertex(1), triangle.GetVertex(2)});
    }
    std::unique_ptr<CDeferredMeshSearch> deferred(new CDeferredMeshSearch());
    std::vector<Toolbox::CPoint<float>> positions = mesh.GetVertices();
    if (!deferred->m_copy.AssignGeometry(std::move(positions), CMesh::ColorSet(), corners))
        return nullptr;
    return deferred;
}

void CDeferredMeshSearch::Build()
{
    m_search.Build(m_copy);
    m_built = true;
}

bool CDeferredMeshSearch::HoldsCopy(const CMesh& mesh) const
{
    // Bit for bit: a position that is not a number equals its copy.
    const std::vector<Toolbox::CPoint<float>>& positions = mesh.GetVertices();
    const std::vector<Toolbox::CPoint<float>>& copied = m_copy.GetVertices();
    // The sizes are compared first because memcmp reads positions.size() entries from both arrays;
    // empty arrays skip it, as their data() may be null.
    if (positions.size() != copied.size() || mesh.GetTriangleCount() != m_copy.GetTriangleCount() ||
        (!positions.empty() &&
         std::memcmp(positions.data(), copied.data(), positions.size() * sizeof(positions[0])) != 0))
        return false;
    for (int i = 0; i < mesh.GetTriangleCount(); ++i)
    {
        const TRI& a = mesh.GetTriangle(i);
        const TRI& b = m_copy.GetTriangle(i);
        if (a.GetVertex(0) != b.GetVertex(0) || a.GetVertex(1) != b.GetVertex(1) ||
            a.GetVertex(2) != b.GetVertex(2))
            return false;
    }
    return true;
}

bool CDeferredMeshSearch::PublishInto(CMeshBlend::CMeshData& specimen)
{
    if (!m_built || !HoldsCopy(specimen.GetMesh()))
        return false;
    // The search was built over m_copy, so after the swap it has to be relinked to the specimen's
    // mesh. m_search now holds the specimen's former search, hence m_built is cleared.
    std::swap(specimen.GetMeshSearch(), m_search);
    specimen.GetMeshSearch().Relink(specimen.GetMesh());
    m_built = false;
    return true;
}
