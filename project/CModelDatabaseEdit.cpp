// Creating, moving, grouping, ungrouping and deleting items.

#include "project/CModelDatabase.h"

#include "project/CDatabaseLock.h"
#include "project/CModelDatabaseIndex.h"
#include "project/KeptApartName.h"

#include "toolbox/CMemoryFile.h"

#include <algorithm>

// Adds items to the open project and rearranges the tree that their parent ids form. The public
// operations first check that the project can be written, take its lock and call helpers that
// count on that lock being held. New records and their first payload bytes are put together in
// NewItem and handed to PlaceItem, while moves go through SetParentUnlocked, which changes the
// record and the file alike. Changes end with UpdateFileUnlocked, which several operations run
// even after a failed step, so that the steps already taken are still written back.
CModelDatabase::CDataItem* CModelDatabase::NewItem(int type, const std::string& name,
                                                   const std::string& fileName, int parent,
                                                   unsigned reservedSize)
{
    const int id = NextId();
    if (id == 0)
        return nullptr;
    std::unique_ptr<CDataItem> item = NewItemOfType(type, id, parent);
    if (!item)
        return nullptr;
    // A group has no payload, so the room asked for is dropped; CopyUnlocked passes the source's
    // reserved size here whatever the type.
    if (type == kTypeGroup)
        reservedSize = 0;
    item->m_name = CDataItem::FitName(name);
    item->m_reservedSize = reservedSize;
    // A file item's room starts with its file name (and empty compressed data) when that fits, so that
    // the item is found by its file name even before its data is stored.
    Toolbox::CMemoryFile payload;
    payload.SetLittleEndian(IsLittleEndian());
    if (auto* file = dynamic_cast<CFileData*>(item.get()))
    {
        file->SetFileName(fileName);
        // Rewinding makes Tell() return 0 below, so PlaceItem gets no first bytes. With a
        // reservedSize of 0, for example, any file name record is too large and is left out, but
        // the item is still made.
        if (!file->WriteData(payload, true) || static_cast<unsigned>(payload.Tell()) > reservedSize)
            payload.Seek(0, kSeekSet);
    }
    return PlaceItem(std::move(item), payload.GetBuffer(), static_cast<unsigned>(payload.Tell()));
}

bool CModelDatabase::AddGroup(const std::string& name, int parent, int& id)
{
    id = 0;
    if (!CanWrite())
        return false;
    CDatabaseLock lock(*this, "CModelDatabase::AddGroup");
    CDataItem* group = NewItem(kTypeGroup, name, {}, parent, 0);
    if (!group)
        return false;
    // The id is set before the write-back, so a return of false can still come with the id of a
    // group that is in the list.
    id = group->GetId();
    return UpdateFileUnlocked();
}

bool CModelDatabase::AddDocument(const std::string& fileName, int parent, unsigned reservedSize, int& id)
{
    return AddFileItem(kTypeDocument, fileName, parent, reservedSize, id);
}

bool CModelDatabase::AddTree(const std::string& fileName, int parent, unsigned reservedSize, int& id)
{
    return AddFileItem(kTypeTree, fileName, parent, reservedSize, id);
}

// The file name serves both as the item's name and as the name stored in its payload. Only room is
// reserved here; the data comes later.
bool CModelDatabase::AddFileItem(int type, const std::string& fileName, int parent, unsigned reservedSize,
                                 int& id)
{
    id = 0;
    if (!CanWrite())
        return false;
    CDatabaseLock lock(*this, type == kTypeTree ? "CModelDatabase::AddTree" : "CModelDatabase::AddDocument");
    CDataItem* item = NewItem(type, fileName, fileName, parent, reservedSize);
    if (!item)
        return false;
    id = item->GetId();
    return UpdateFileUnlocked();
}

int CModelDatabase::GetCorrespondenceItem(int modelId, bool create)
{
    // An item already there is returned whether or not the project can be written. A new one gets
    // the file name ".corr" under the same model, matching the extension searched for here.
    const int found = FindChildByExtension(modelId, ".corr");
    if (found != 0 || !create || !CanWrite() || GetItem(modelId).GetId() == 0)
        return found;
    CDatabaseLock lock(*this, "CModelDatabase::GetCorrespondenceItem");
    const int id = CreateCorrespondenceItem(modelId);
    if (id == 0 || !UpdateFileUnlocked())
        return 0;
    return id;
}

int CModelDatabase::CreateCorrespondenceItem(int modelId)
{
    CDataItem* item = NewItem(kTypeDocument, kCorrespondenceName, ".corr", modelId, kCorrespondenceReserve);
    return item ? item->GetId() : 0;
}

bool CModelDatabase::SetParent(int id, int parent)
{
    if (!CanWrite())
        return false;
    CDatabaseLock lock(*this, "CModelDatabase::SetParent");
    const bool moved = SetParentUnlocked(id, parent);
    // The write-back stands first in the condition so that it runs even when the move was refused.
    return UpdateFileUnlocked() && moved;
}

// Expects the lock to be held. A parent of 0 is the top level and needs none of the checks below.
bool CModelDatabase::SetParentUnlocked(int id, int parent)
{
    CDataItem& item = GetItem(id);
    if (item.GetId() == 0 || item.GetType() == kTypeHole)
        return false;
    if (parent != 0)
    {
        // The new parent must be an item, and neither the item itself nor below it: parents never loop.
        const CDataItem& target = GetItem(parent);
        if (target.GetId() == 0 || target.GetType() == kTypeHole || parent == id)
            return false;
        std::vector<int> below;
        GetDescendants(id, below);
        // If 5 holds 7 and 7 holds 9, moving 5 under 9 is refused here, because 9 is among the
        // descendants of 5.
        if (std::find(below.begin(), below.end(), parent) != below.end())
            return false;
    }
    item.SetParent(parent);
    // The parent field starts 8 bytes before the payload, at 992 for a payload at 1000, so a move
    // rewrites this one field and not the whole header.
    if (!Seek(item.GetPayloadOffset() - 8, kSeekSet) || !WriteInt(&parent))
        return Fail("the parent of item " + std::to_string(id));
    return true;
}

// Walks the tree with its own stack, so deep nesting does not use up the call stack. An id is
// listed once its children are exhausted: if 5 holds 7 and 8, in that order, and 7 holds 9, the
// result for 5 is 9, 7, 8. The starting id is left out; DeleteListed appends it.
std::vector<int> CModelDatabase::CollectDeepestFirst(int id) const
{
    // Frames point into the index, so the index must not change during the walk. The result holds
    // plain ids, which stay usable while the items are then turned into holes.
    struct Frame
    {
        int id;
        const CItemIndex::Ordered* children;
        CItemIndex::Ordered::const_iterator next;
    };
    std::vector<int> order;
    std::vector<Frame> stack;
    const CItemIndex::Ordered& top = m_index->Children(id);
    stack.push_back({id, &top, top.begin()});
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        if (frame.next != frame.children->end())
        {
            const CDataItem& child = *(frame.next++)->second;
            // An item that names itself as its parent is nobody's child.
            if (child.GetId() == child.GetParent())
                continue;
            const CItemIndex::Ordered& below = m_index->Children(child.GetId());
            // Pushing may move the stack's storage and leave frame dangling, so its iterator is
            // advanced beforehand and frame is not used again in this round.
            stack.push_back({child.GetId(), &below, below.begin()});
            continue;
        }
        if (frame.id != id)
            order.push_back(frame.id);
        stack.pop_back();
    }
    return order;
}

bool CModelDatabase::GroupItems(const std::vector<int>& ids, int& groupId)
{
    groupId = 0;
    if (IsReadOnly())
        return false;
    // An empty list succeeds without making a group, and groupId stays 0.
    if (ids.empty())
        return true;
    if (!CanWrite())
        return false;
    CDatabaseLock lock(*this, "CModelDatabase::GroupItems");
    // The common parent of the listed items (ids of 0 name no item and are skipped), else the top.
    int parent = -1;
    for (int id : ids)
    {
        if (id == 0)
            continue;
        // Here -1 means that no item has been seen yet. Once 0 is reached it stays: parents 3, 3
        // give 3, while 3, 4, 3 give 0.
        if (parent == -1)
            parent = GetItem(id).GetParent();
        else if (GetItem(id).GetParent() != parent)
            parent = 0;
    }
    // A list holding only zeros leaves -1, which becomes the top level, and an empty group is made
    // there.
    parent = std::max(parent, 0);
    CDataItem* group = NewItem(kTypeGroup, MakeGroupName(), {}, parent, 0);
    if (!group)
        return false;
    groupId = group->GetId();
    bool moved = true;
    for (int id : ids)
    {
        // After the first failed move the remaining items stay where they are. The group and the
        // earlier moves are kept, although the result is false.
        if (id != 0 && moved)
            moved = SetParentUnlocked(id, groupId);
    }
    return UpdateFileUnlocked() && moved;
}

// Takes the lowest free number: with "Group 1" and "Group 3" in use it gives "Group 2". Once all
// 200 are taken the plain name may repeat, so a group is identified by its id and not by its name.
std::string CModelDatabase::MakeGroupName() const
{
    for (int number = 1; number <= 200; ++number)
    {
        const std::string name = "Group " + std::to_string(number);
        if (m_index->Named(name).empty())
            return name;
    }
    return "Group";
}

bool CModelDatabase::Ungroup(int groupId)
{
    if (!CanWrite() || groupId == 0 || GetItem(groupId).GetType() != kTypeGroup ||
        GetItem(groupId).GetId() == 0)
        return false;
    CDatabaseLock lock(*this, "CModelDatabase::Ungroup");
    const long position = Tell();
    const int parent = GetItem(groupId).GetParent();
    // The children move first: an interruption then leaves an empty group, never children of a hole.
    bool moved = true;
    for (int child : GetChildren(groupId))
    {
        if (moved)
            moved = SetParentUnlocked(child, parent);
    }
    // The group becomes a hole only after every child has moved. If a move fails, the group
    // remains as parent of the children not yet moved.
    bool ok = moved && MakeHole(groupId, true);
    Seek(position, kSeekSet);
    ok = UpdateFileUnlocked() && ok;
    return ok;
}

bool CModelDatabase::AddCopy(const CDataItem& source, CModelDatabase& sourceDatabase, int& id)
{
    id = 0;
    if (!CanWrite())
        return false;
    CDatabaseLock lock(*this, "CModelDatabase::AddCopy");
    const bool ok = CopyUnlocked(source, sourceDatabase, id);
    return UpdateFileUnlocked() && ok;
}

// Expects this project's lock to be held. The parent id is taken over unchanged, and a group is
// copied without its children.
bool CModelDatabase::CopyUnlocked(const CDataItem& source, CModelDatabase& sourceDatabase, int& id)
{
    const int type = source.GetType();
    if (type == kTypeGroup || type == kTypePoints)
    {
        CDataItem* copy = NewItem(type, source.GetName(), source.GetFileName(), source.GetParent(),
                                  source.GetReservedSize());
        if (!copy)
            return false;
        id = copy->GetId();
        return true;
    }
    // Other types, holes among them, count as success without a copy; AddCopy's caller can tell by
    // the id, which is still 0.
    if (type != kTypeModel && type != kTypeDocument && type != kTypeTree)
        return true;
    // The source's lock is taken while this one is held, never the other way round.
    Toolbox::CMemoryFile data;
    // Within one project the lock is already held, so the unlocked read is used; another project
    // is read through the call that takes its own lock.
    const bool read = &sourceDatabase == this ? GetFileDataUnlocked(source.GetId(), data)
                                              : sourceDatabase.GetFileData(source.GetId(), data);
    if (!read)
    {
        m_lastError = "The data of " + source.GetName() + " could not be read from its project.";
        return false;
    }
    data.Seek(0, kSeekEnd);
    return CreateFileItem(type, source.GetName(), source.GetFileName(), source.GetParent(), data,
                          source.GetReservedSize(), false, id);
}

// The name is only looked up, not reserved: two calls without an item added between them give the
// same result.
std::string CModelDatabase::MakeUniqueName(const std::string& name) const
{
    // One of the first count + 2 numbers is free.
    return KeptApartName(name, kNameFieldSize - 1, m_items.size(),
                         [this](const std::string& candidate) { return FindItem(candidate, 0, false) == 0; });
}
