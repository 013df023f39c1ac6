/*
 * Keeps several maps over the same record pointers in step, so that a lookup goes straight to one
 * group. Add and Remove compute the keys from the record's current fields; Renamed, Reparented and
 * Moved run after a field has changed and use the old value to find the old entry. Add also points
 * the record at this index, which is what makes its setters call back here. Dirty records collect
 * in a set until TakeDirty hands them over.
 */
#include "project/CModelDatabaseIndex.h"

#include "landmarks/FileTitleKey.h"

#include "toolbox/EqualNoCase.h"

#include <algorithm>

void CModelDatabase::CItemIndex::Clear()
{
    m_children.clear();
    m_named.clear();
    m_titled.clear();
    m_holes.clear();
    m_holesByOffset.clear();
    m_dirty.clear();
}

bool CModelDatabase::CItemIndex::IsSpecimen(const CDataItem& item)
{
    return item.GetType() == kTypeModel || item.GetType() == kTypePoints;
}

template <typename Key>
void CModelDatabase::CItemIndex::File(std::unordered_map<Key, Ordered>& groups, const Key& key, CDataItem& item)
{
    groups[key].emplace(item.m_listOrder, &item);
}

template <typename Key>
void CModelDatabase::CItemIndex::Unfile(std::unordered_map<Key, Ordered>& groups, const Key& key,
                                        const CDataItem& item)
{
    // The entry goes only if it points to this very record, so another one filed under the same
    // list order stays.
    const auto group = groups.find(key);
    if (group == groups.end())
        return;
    const auto found = group->second.find(item.m_listOrder);
    if (found != group->second.end() && found->second == &item)
        group->second.erase(found);
    if (group->second.empty())
        groups.erase(group);
}

template <typename Key>
const CModelDatabase::CItemIndex::Ordered&
CModelDatabase::CItemIndex::Group(const std::unordered_map<Key, Ordered>& groups, const Key& key)
{
    // A key without a group yields one shared empty map, so a lookup adds nothing to groups and
    // its result can be iterated unchecked. A returned group lasts only until its last record is
    // unfiled.
    static const Ordered kNone;
    const auto found = groups.find(key);
    return found == groups.end() ? kNone : found->second;
}

void CModelDatabase::CItemIndex::Add(CDataItem& item)
{
    if (item.GetType() == kTypeHole)
    {
        m_holes.emplace(item.m_listOrder, &item);
        m_holesByOffset.emplace(item.GetPayloadOffset(), &item);
    }
    else
        File(m_children, item.GetParent(), item);
    File(m_named, ToLowerCase(item.GetName()), item);
    if (IsSpecimen(item))
        File(m_titled, FileTitleKey(item.GetName()), item);
    if (item.IsDirty())
        m_dirty.insert(&item);
    item.m_index = this;
}

void CModelDatabase::CItemIndex::Remove(CDataItem& item)
{
    // A record of another index, or of none, is left alone, so a second Remove does nothing. The
    // record must still have the name, parent and offset it was filed under, or its entries are
    // not found.
    if (item.m_index != this)
        return;
    if (item.GetType() == kTypeHole)
    {
        if (const auto found = m_holes.find(item.m_listOrder); found != m_holes.end() && found->second == &item)
            m_holes.erase(found);
        EraseHoleAt(item.GetPayloadOffset(), item);
    }
    else
        Unfile(m_children, item.GetParent(), item);
    Unfile(m_named, ToLowerCase(item.GetName()), item);
    if (IsSpecimen(item))
        Unfile(m_titled, FileTitleKey(item.GetName()), item);
    m_dirty.erase(&item);
    item.m_index = nullptr;
}

void CModelDatabase::CItemIndex::EraseHoleAt(long payloadOffset, const CDataItem& item)
{
    // The multimap allows several holes at one offset, so the pointer decides which entry goes.
    const auto [first, last] = m_holesByOffset.equal_range(payloadOffset);
    for (auto at = first; at != last; ++at)
    {
        if (at->second == &item)
        {
            m_holesByOffset.erase(at);
            return;
        }
    }
}

void CModelDatabase::CItemIndex::Renamed(CDataItem& item, const std::string& oldName)
{
    Unfile(m_named, ToLowerCase(oldName), item);
    File(m_named, ToLowerCase(item.GetName()), item);
    if (IsSpecimen(item))
    {
        Unfile(m_titled, FileTitleKey(oldName), item);
        File(m_titled, FileTitleKey(item.GetName()), item);
    }
}

void CModelDatabase::CItemIndex::Reparented(CDataItem& item, int oldParent)
{
    // Add files no hole in m_children, so there is no entry to move.
    if (item.GetType() == kTypeHole)
        return;
    Unfile(m_children, oldParent, item);
    File(m_children, item.GetParent(), item);
}

void CModelDatabase::CItemIndex::Moved(CDataItem& item, long oldPayloadOffset)
{
    if (item.GetType() != kTypeHole)
        return;
    EraseHoleAt(oldPayloadOffset, item);
    m_holesByOffset.emplace(item.GetPayloadOffset(), &item);
}

void CModelDatabase::CItemIndex::Dirtied(CDataItem& item)
{
    m_dirty.insert(&item);
}

std::vector<CModelDatabase::CDataItem*> CModelDatabase::CItemIndex::TakeDirty()
{
    // SetDirty(false) leaves the record in m_dirty, so records written back meanwhile are filtered
    // out here. A record returned but left dirty comes back only after another SetDirty(true).
    std::vector<CDataItem*> dirty;
    for (CDataItem* item : m_dirty)
        if (item->IsDirty())
            dirty.push_back(item);
    m_dirty.clear();
    std::sort(dirty.begin(), dirty.end(),
              [](const CDataItem* a, const CDataItem* b) { return a->m_listOrder < b->m_listOrder; });
    return dirty;
}

const CModelDatabase::CItemIndex::Ordered& CModelDatabase::CItemIndex::Children(int parent) const
{
    return Group(m_children, parent);
}

const CModelDatabase::CItemIndex::Ordered& CModelDatabase::CItemIndex::Named(const std::string& name) const
{
    return Group(m_named, ToLowerCase(name));
}

const CModelDatabase::CItemIndex::Ordered& CModelDatabase::CItemIndex::Titled(const std::string& path) const
{
    return Group(m_titled, FileTitleKey(path));
}
