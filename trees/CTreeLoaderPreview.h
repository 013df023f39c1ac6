#pragma once

#include "trees/CEvolutionaryCache.h"
#include "trees/CTreeLoadingInterface.h"

// The tree loader for fluent browsing: it reads only the first and the last step of the edge under the
// cursor, keeps them in a cache of four edges, and hands them to a preview mesh loader as source and
// target shape with the cursor position as blend factor; landmarks, centre, scale and base-plane indices
// are blended on the processor. Moving along an edge already shown reads nothing and copies no mesh; a new
// edge's meshes are moved into the mesh loader, not copied.
class CTreeLoaderPreview : public CTreeLoadingInterface
{
public:
    ~CTreeLoaderPreview() override;
    // Issues a load for every cursor move.
    bool LoadMesh(bool alreadyLocked, bool inBackground) override;
    bool IsPreview() const override { return true; }
    // Store the switch, then forget the cached names: shapes prepared under old settings are read again.
    void SetScaleAllModels(bool on) override;
    void SetFrankfurtAlignment(bool on) override;

    const CEvolutionaryCache& GetCache() const { return m_cache; }

private:
    void Load(const CRequest& request, const std::atomic<bool>& stop);
    bool ReadEnds(const CRequest& request, CEvolutionaryCache::CMeshState& a,
                  CEvolutionaryCache::CMeshState& b);
    void Upload(CMeshLoadingInterface& target, int index);

    // Used by the workers only while they hold the mesh loader's lock.
    CEvolutionaryCache m_cache;
    int m_shownEntry = -1;
    CEvolutionaryCache::CMeshState* m_stateA = nullptr;
    CEvolutionaryCache::CMeshState* m_stateB = nullptr;
    // The shown entry's states, whose meshes are in the mesh loader (their own slots hold the loader's
    // previous meshes) until another entry is shown.
    CEvolutionaryCache::CMeshState* m_lentA = nullptr;
    CEvolutionaryCache::CMeshState* m_lentB = nullptr;
};
