#pragma once

#include "toolbox/CMesh.h"
#include "toolbox/CMeshSearch.h"

#include <memory>

namespace CMeshBlend
{
class CMeshData;
}

// The search over a specimen's mesh, built apart from the specimen so that the specimen can be shown
// first: the loader copies the mesh's positions and triangles while it still owns the specimen, any thread
// builds the search over the copy (the specimen may be drawn, changed or freed meanwhile; the copy is
// all it reads), and the thread that owns the specimen then moves the finished search into it.
class CDeferredMeshSearch
{
public:
    // Copies mesh's positions and triangles. Null when the mesh has no triangle or a triangle with a corner
    // that is not set (such a mesh has its search built in place).
    static std::unique_ptr<CDeferredMeshSearch> Copy(const CMesh& mesh);

    // Builds the search over the copy. Any thread; reads only the copy. Cost: as CMeshSearch::Build.
    void Build();

    // After Build, on the thread that owns specimen: when specimen's mesh still holds exactly the copied
    // positions and triangles, the search becomes specimen's mesh search, linked to its mesh, and the
    // answer is true. Otherwise (the specimen was cleared or refilled meanwhile, or Build did not run)
    // nothing of specimen changes and the answer is false. Cost: linear in the mesh (the comparison).
    bool PublishInto(CMeshBlend::CMeshData& specimen);

private:
    CDeferredMeshSearch() = default;
    // True when mesh holds the copied positions and triangles.
    bool HoldsCopy(const CMesh& mesh) const;

    CMesh m_copy;
    CMeshSearch m_search;
    bool m_built = false;
};
