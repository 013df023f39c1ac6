#pragma once

#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"

#include <array>
#include <string>

// The preview tree loader's cache of edge end shapes: four entries, each holding the first and the last
// step of one edge blob (mesh, landmarks, centre, scale, base-plane indices). A miss evicts the least used
// entry. Not thread-safe: the loader's workers use it only while they hold the mesh loader's lock.
class CEvolutionaryCache
{
public:
    static constexpr int kEntryCount = 4;

    // One end shape of an edge.
    class CMeshState
    {
    public:
        CMesh mesh{CMesh::kUpdateVertexNormals};
        CSimplePointSet landmarks;
        std::array<float, 3> centre{0, 0, 0};
        float scale = 1.0f;
        std::array<int, 4> basePlane{0, 1, 2, 3};
    };

    class CEntry
    {
    public:
        std::string name;
        // -1: empty; 0 when taken, then one more per use.
        int useCount = -1;
        CMeshState a;
        CMeshState b;
    };

    virtual ~CEvolutionaryCache() = default;

    // The entry for name: found when present (ignoring case), else the victim reset and taken.
    // Out: a, b - the entry's two shapes; found - whether the name was present before.
    // Returns the entry's index; its use count rises by one and it holds name.
    int Acquire(const std::string& name, CMeshState*& a, CMeshState*& b, bool& found);
    // The first taken entry whose name equals name ignoring case; -1 when none.
    int Find(const std::string& name) const;
    // The first empty entry; else the one of smallest use count, the highest index among equals.
    int FindVictim() const;
    // Empties the entry (use count -1, no name).
    void Reset(int index);
    // Forgets every name but keeps shapes and use counts, so no old shape is found again.
    void ClearNames();

    const CEntry& GetEntry(int index) const { return m_entries[static_cast<std::size_t>(index)]; }

private:
    std::array<CEntry, kEntryCount> m_entries;
};
