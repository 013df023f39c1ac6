#pragma once

#include "project/CMeshInterface.h"

#include <memory>
#include <vector>

namespace CMeshBlend
{

// A list of specimen storage back ends that the list owns; an entry may be null (a tree leaf whose model
// is not stored). Copying clones every back end, so each list frees only its own.
class CMeshList
{
public:
    CMeshList() = default;
    // Clones every back end of other, in order (null stays null).
    CMeshList(const CMeshList& other);
    // Nothing for self-assignment; else deletes the own back ends and clones other's.
    CMeshList& operator=(const CMeshList& other);
    CMeshList(CMeshList&&) noexcept = default;
    CMeshList& operator=(CMeshList&&) noexcept = default;
    virtual ~CMeshList() = default;

    // Takes ownership of storage (null allowed) and appends it.
    void Add(CMeshInterface* storage) { m_entries.emplace_back(storage); }
    // Deletes every back end and empties the list.
    void Clear() { m_entries.clear(); }
    // Deletes entry i and removes it. Precondition: 0 <= i < GetCount().
    void Remove(int i) { m_entries.erase(m_entries.begin() + i); }

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    // Entry i (possibly null), still owned by the list. Precondition: 0 <= i < GetCount().
    CMeshInterface* Get(int i) const { return m_entries[static_cast<std::size_t>(i)].get(); }

private:
    std::vector<std::unique_ptr<CMeshInterface>> m_entries;
};

} // namespace CMeshBlend
