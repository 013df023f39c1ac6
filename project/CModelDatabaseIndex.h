#pragma once

// The lookups of the project database's item list; included by the database's own sources only.

#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The records of the item list found by parent, by name, by file title and as free room, each group in
// list order, so that a study of thousands of specimens answers a lookup without walking the list. The
// database adds every record it puts into the list and removes every record it takes out; a record in the
// list tells the index when its name, parent or payload offset changes and when its header must be written
// back (CDataItem's setters).
// Holds pointers to the records, never owns them.
class CModelDatabase::CItemIndex
{
public:
    // Records by their place in the list (CDataItem::m_listOrder).
    using Ordered = std::map<std::uint64_t, CDataItem*>;

    CItemIndex() = default;
    CItemIndex(const CItemIndex&) = delete;
    CItemIndex& operator=(const CItemIndex&) = delete;

    // Forgets every record (they are about to go).
    void Clear();
    // Files a record of the list under its parent (holes: as free room), name and title. [O(log n)]
    void Add(CDataItem& item);
    // Takes a record out of every group it is filed in. [O(log n)]
    void Remove(CDataItem& item);
    // Refiles a record whose name, parent or payload offset changed from the value given.
    void Renamed(CDataItem& item, const std::string& oldName);
    void Reparented(CDataItem& item, int oldParent);
    void Moved(CDataItem& item, long oldPayloadOffset);
    // Notes a record whose header must be written back (CDataItem::IsDirty).
    void Dirtied(CDataItem& item);

    // The records noted since the last call that are still dirty, in list order; forgets them.
    std::vector<CDataItem*> TakeDirty();

    // The records other than holes whose parent is parent.
    const Ordered& Children(int parent) const;
    // The records, holes included, whose name equals name ignoring case.
    const Ordered& Named(const std::string& name) const;
    // The models and point sets whose names name the specimen of path (SameFileTitle).
    const Ordered& Titled(const std::string& path) const;
    // The holes, by list order and by payload offset.
    const Ordered& Holes() const { return m_holes; }
    const std::multimap<long, CDataItem*>& HolesByOffset() const { return m_holesByOffset; }

private:
    static bool IsSpecimen(const CDataItem& item);
    // Files item into (out of) the group of key in groups, dropping a group that empties.
    template <typename Key>
    static void File(std::unordered_map<Key, Ordered>& groups, const Key& key, CDataItem& item);
    template <typename Key>
    static void Unfile(std::unordered_map<Key, Ordered>& groups, const Key& key, const CDataItem& item);
    template <typename Key>
    static const Ordered& Group(const std::unordered_map<Key, Ordered>& groups, const Key& key);
    void EraseHoleAt(long payloadOffset, const CDataItem& item);

    std::unordered_map<int, Ordered> m_children;
    std::unordered_map<std::string, Ordered> m_named;
    std::unordered_map<std::string, Ordered> m_titled;
    Ordered m_holes;
    std::multimap<long, CDataItem*> m_holesByOffset;
    std::unordered_set<CDataItem*> m_dirty;
};
