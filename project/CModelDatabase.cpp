#include "project/CModelDatabase.h"

#include "project/CDatabaseLock.h"
#include "project/CModelDatabaseIndex.h"
#include "toolbox/OpenProjectFiles.h"
#include "project/SplitPath.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/EqualNoCase.h"
#include "toolbox/WriteWholeFile.h"

#include <algorithm>

namespace
{

// True when text begins with prefix, ignoring case.
bool BeginsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() &&
           EqualNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

} // namespace

CModelDatabase::CModelDatabase() : m_index(std::make_unique<CItemIndex>())
{
}

CModelDatabase::~CModelDatabase()
{
    SetOpenProjectFile(this, {});
    ClearRecords();
    Toolbox::CFile::Close();
}

bool CModelDatabase::CreateNewFile(const std::string& name, const std::string& path, std::string& error)
{
    // Never a project this program or another copy of it has open: that copy would go on writing into a
    // file cut to its header.
    if (std::string refusal = CheckNotOpenProject(path); !refusal.empty())
    {
        error = std::move(refusal);
        return false;
    }
    // The header goes to a temporary file that replaces path only when it is complete: a full disk leaves
    // no empty file behind that would later read as a damaged project.
    const std::vector<std::uint8_t> image = NewFileImage(name);
    if (image.empty())
    {
        error = "The project file " + path + " could not be made.";
        return false;
    }
    if (!WriteWholeFile(path, image, error))
    {
        error = "The project file could not be created: " + error;
        return false;
    }
    return true;
}

std::vector<std::uint8_t> CModelDatabase::NewFileImage(const std::string& name)
{
    Toolbox::CMemoryFile header;
    if (!WriteNewHeader(header, name))
        return {};
    const unsigned char* bytes = header.GetBuffer();
    return std::vector<std::uint8_t>(bytes, bytes + kFileHeaderSize);
}

bool CModelDatabase::CreateNewFile(const std::string& name, const std::string& path)
{
    std::string error;
    return CreateNewFile(name, path, error);
}

bool CModelDatabase::Open(const std::string& path, int access, std::string& message)
{
    CDatabaseLock lock(*this, "CModelDatabase::Open");
    ClearRecords();
    m_highestId = 0;
    m_end = kFileHeaderSize;
    m_countOnDisk = 0;
    Toolbox::CFile::Close();
    message.clear();
    SetOpenProjectFile(this, {});
    bool opened = false;
    m_reopening = true;
    if (access == kAccessReadWrite)
        opened = Toolbox::CFile::Open(path, kAccessReadWrite);
    // The lock is taken before anything is read: a repair on opening writes, and must not write into a
    // file that another copy of the program is working on.
    if (opened)
        LockOrReopenReadOnly(path);
    else
        m_openElsewhere = false;
    if (!opened)
        opened = Toolbox::CFile::Open(path, kAccessRead);
    m_reopening = false;
    // Before anything is read: a write by another copy while the items are read shows as a change.
    StampOpenFile();
    if (!opened || !IsOpen())
    {
        message = "The project file " + path + " could not be opened.";
        m_lastError = message;
        return false;
    }
    if (!ReadHeader(message))
    {
        ClearRecords();
        m_highestId = 0;
        Toolbox::CFile::Close();
        m_lastError = message;
        return false;
    }
    if (m_openElsewhere)
        message = "The project " + path +
                  " is open in another window of Tessorel. It is opened here read-only: changes will not be "
                  "saved." +
                  (message.empty() ? std::string() : "\r\n\r\n" + message);
    SetOpenProjectFile(this, path);
    return true;
}

bool CModelDatabase::Open(const std::string& path)
{
    std::string message;
    return Open(path, kAccessReadWrite, message);
}

bool CModelDatabase::Close()
{
    if (m_reopening)
        return Toolbox::CFile::Close();
    CDatabaseLock lock(*this, "CModelDatabase::Close");
    SetOpenProjectFile(this, {});
    ClearRecords();
    m_highestId = 0;
    m_end = kFileHeaderSize;
    m_countOnDisk = 0;
    return Toolbox::CFile::Close();
}

bool CModelDatabase::UpdateFile(std::string& error)
{
    if (!CanWrite())
        return true;
    CDatabaseLock lock(*this, "CModelDatabase::UpdateFile");
    const bool ok = UpdateFileUnlocked() && GiveBackFreeRoom();
    if (!ok)
        error = m_lastError;
    return ok;
}

bool CModelDatabase::UpdateFile()
{
    std::string error;
    return UpdateFile(error);
}

const CModelDatabase::CDataItem& CModelDatabase::GetItem(int id) const
{
    // The placeholder answered for unknown ids: id 0, type 1, empty name, parent 0, size 0.
    static const CModelData kPlaceholder(0, 0);
    const auto found = id == 0 ? m_byId.end() : m_byId.find(id);
    if (found != m_byId.end())
        return *found->second;
    return kPlaceholder;
}

CModelDatabase::CDataItem& CModelDatabase::GetItem(int id)
{
    // The placeholder is reset on every miss, so that a caller's writes to it never reach the next one.
    static thread_local CModelData placeholder(0, 0);
    const auto found = id == 0 ? m_byId.end() : m_byId.find(id);
    if (found != m_byId.end())
        return *found->second;
    placeholder.m_name.clear();
    placeholder.m_parent = 0;
    placeholder.m_reservedSize = 0;
    placeholder.m_payloadOffset = 0;
    placeholder.m_dirty = false;
    placeholder.SetFileName({});
    return placeholder;
}

void CModelDatabase::AppendRecord(std::unique_ptr<CDataItem> item)
{
    item->m_listOrder = ++m_lastListOrder;
    m_byId.emplace(item->GetId(), item.get());
    m_index->Add(*item);
    m_items.push_back(std::move(item));
}

std::unique_ptr<CModelDatabase::CDataItem> CModelDatabase::ReplaceRecordAt(std::size_t slot,
                                                                           std::unique_ptr<CDataItem> item)
{
    CDataItem& replaced = *m_items[slot];
    const auto old = m_byId.find(replaced.GetId());
    if (old != m_byId.end() && old->second == &replaced)
        m_byId.erase(old);
    m_index->Remove(replaced);
    item->m_listOrder = replaced.m_listOrder;
    m_byId.emplace(item->GetId(), item.get());
    m_index->Add(*item);
    std::swap(m_items[slot], item);
    return item;
}

void CModelDatabase::RemoveRecordAt(std::size_t slot)
{
    const auto old = m_byId.find(m_items[slot]->GetId());
    if (old != m_byId.end() && old->second == m_items[slot].get())
        m_byId.erase(old);
    m_index->Remove(*m_items[slot]);
    m_items.erase(m_items.begin() + static_cast<long>(slot));
}

void CModelDatabase::RemoveRecords(const std::unordered_set<const CDataItem*>& records)
{
    // The records' slots are found by their list places; the list then closes up in one pass from the
    // first of them, moving pointers only.
    std::vector<std::size_t> slots;
    slots.reserve(records.size());
    for (const CDataItem* record : records)
    {
        const std::size_t slot = SlotOfRecord(*record);
        if (slot == m_items.size())
            continue;
        const auto old = m_byId.find(record->GetId());
        if (old != m_byId.end() && old->second == record)
            m_byId.erase(old);
        m_index->Remove(const_cast<CDataItem&>(*record));
        slots.push_back(slot);
    }
    if (slots.empty())
        return;
    std::sort(slots.begin(), slots.end());
    std::size_t kept = slots.front();
    std::size_t next = 0;
    for (std::size_t slot = slots.front(); slot < m_items.size(); ++slot)
    {
        if (next < slots.size() && slots[next] == slot)
        {
            ++next;
            continue;
        }
        m_items[kept++] = std::move(m_items[slot]);
    }
    m_items.resize(kept);
}

void CModelDatabase::MoveRecordsToEnd(const std::vector<CDataItem*>& records)
{
    if (records.empty())
        return;
    std::unordered_map<const CDataItem*, std::unique_ptr<CDataItem>> taken;
    std::size_t first = m_items.size();
    for (const CDataItem* record : records)
        first = std::min(first, SlotOfRecord(*record));
    for (const CDataItem* record : records)
        taken.emplace(record, nullptr);
    // One pass closes the list up behind the first of them.
    std::size_t kept = first;
    for (std::size_t slot = first; slot < m_items.size(); ++slot)
    {
        if (const auto found = taken.find(m_items[slot].get()); found != taken.end())
            found->second = std::move(m_items[slot]);
        else
            m_items[kept++] = std::move(m_items[slot]);
    }
    m_items.resize(kept);
    for (CDataItem* record : records)
    {
        std::unique_ptr<CDataItem>& owned = taken[record];
        if (!owned)
            continue;
        m_index->Remove(*record);
        record->m_listOrder = ++m_lastListOrder;
        m_index->Add(*record);
        m_items.push_back(std::move(owned));
    }
}

void CModelDatabase::ClearRecords()
{
    m_index->Clear();
    m_byId.clear();
    m_items.clear();
}

std::size_t CModelDatabase::FindItemSlot(int id) const
{
    const auto found = id == 0 ? m_byId.end() : m_byId.find(id);
    if (found == m_byId.end())
        return m_items.size();
    return SlotOfRecord(*found->second);
}

std::size_t CModelDatabase::SlotOfRecord(const CDataItem& record) const
{
    // The list stands in the order of its records' list places.
    const auto slot = std::lower_bound(m_items.begin(), m_items.end(), record.m_listOrder,
                                       [](const std::unique_ptr<CDataItem>& item, std::uint64_t place)
                                       { return item->m_listOrder < place; });
    return slot != m_items.end() && slot->get() == &record ? static_cast<std::size_t>(slot - m_items.begin())
                                                           : m_items.size();
}

void CModelDatabase::SetName(const std::string& name)
{
    if (!IsReadOnly())
        m_name = name;
}

std::vector<int> CModelDatabase::GetChildren(int id) const
{
    std::vector<int> children;
    const CItemIndex::Ordered& below = m_index->Children(id);
    children.reserve(below.size());
    for (const auto& [order, item] : below)
        children.push_back(item->GetId());
    return children;
}

void CModelDatabase::GetDescendants(int id, std::vector<int>& out) const
{
    // The recursive order (the children of an item together, then each child's descendants) with a stack
    // of its own, so that a deep tree needs no deep recursion. Parents form no loop (the reader and
    // SetParent see to that); an item that names itself as its parent is nobody's child.
    struct Frame
    {
        const CItemIndex::Ordered* children;
        CItemIndex::Ordered::const_iterator next;
    };
    const auto append = [&out](int parent, const CItemIndex::Ordered& children)
    {
        for (const auto& [order, item] : children)
            if (item->GetId() != parent)
                out.push_back(item->GetId());
    };
    std::vector<Frame> stack;
    const CItemIndex::Ordered& top = m_index->Children(id);
    append(id, top);
    stack.push_back({&top, top.begin()});
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        if (frame.next == frame.children->end())
        {
            stack.pop_back();
            continue;
        }
        const CDataItem& child = *(frame.next++)->second;
        if (child.GetId() == child.GetParent())
            continue;
        const CItemIndex::Ordered& below = m_index->Children(child.GetId());
        append(child.GetId(), below);
        stack.push_back({&below, below.begin()});
    }
}

namespace
{

// The items from a child of ancestor down to item, when item lies below ancestor as GetDescendants walks
// (every item on the way, item included, is no hole and not its own parent); empty otherwise.
std::vector<const CModelDatabase::CDataItem*> PathBelow(const CModelDatabase& database, int ancestor,
                                                        const CModelDatabase::CDataItem& item)
{
    std::vector<const CModelDatabase::CDataItem*> path;
    const CModelDatabase::CDataItem* at = &item;
    // At most one step per item: a guard should a parent chain ever loop.
    for (std::size_t steps = 0; steps <= database.GetItems().size(); ++steps)
    {
        if (at->GetId() == 0 || at->GetType() == CModelDatabase::kTypeHole || at->GetId() == at->GetParent())
            return {};
        path.push_back(at);
        if (at->GetParent() == ancestor)
        {
            std::reverse(path.begin(), path.end());
            return path;
        }
        if (at->GetParent() == 0)
            return {};
        at = &database.GetItem(at->GetParent());
    }
    return {};
}

// Whether the item at the end of path a comes before the one at the end of path b in GetDescendants order
// (both paths from children of the same ancestor): the children of an item before its other descendants,
// children in list order, and the descendants of one child before those of the next.
bool ComesFirst(const std::vector<const CModelDatabase::CDataItem*>& a,
                const std::vector<const CModelDatabase::CDataItem*>& b)
{
    for (std::size_t i = 0;; ++i)
    {
        const bool lastA = i + 1 == a.size();
        const bool lastB = i + 1 == b.size();
        if (lastA != lastB)
            return lastA;
        if (lastA || a[i] != b[i])
            return a[i]->GetListOrder() < b[i]->GetListOrder();
    }
}

} // namespace

int CModelDatabase::FindItem(const std::string& givenName, int parent, bool onlyUnderParent) const
{
    // Items carry what the name field holds: a longer name is looked for as it would be stored.
    const CItemIndex::Ordered& named = m_index->Named(CDataItem::FitName(givenName));
    if (parent != 0)
    {
        std::vector<const CDataItem*> best;
        for (const auto& [order, item] : named)
        {
            std::vector<const CDataItem*> path = PathBelow(*this, parent, *item);
            if (!path.empty() && (best.empty() || ComesFirst(path, best)))
                best = std::move(path);
        }
        if (!best.empty())
            return best.back()->GetId();
        if (onlyUnderParent)
            return 0;
    }
    return named.empty() ? 0 : named.begin()->second->GetId();
}

int CModelDatabase::FindSpecimenByTitle(const std::string& name) const
{
    const CItemIndex::Ordered& titled = m_index->Titled(name);
    return titled.empty() ? 0 : titled.begin()->second->GetId();
}

int CModelDatabase::FindEnclosingGroup(int id) const
{
    // At most one step per item: a guard should a parent chain ever loop.
    for (std::size_t steps = 0; id != 0 && steps <= m_items.size(); ++steps)
    {
        const CDataItem& item = GetItem(id);
        if (item.GetId() == 0)
            return 0;
        if (item.GetType() == kTypeGroup)
            return id;
        id = item.GetParent();
    }
    return 0;
}

namespace
{

// True for a model whose file title begins with "lowres", ignoring case.
bool IsLowResModel(const CModelDatabase::CDataItem& item)
{
    return item.GetType() == CModelDatabase::kTypeModel &&
           BeginsWithNoCase(GetFileTitle(item.GetFileName()), "lowres");
}

} // namespace

int CModelDatabase::FindLowResModel(int modelId) const
{
    for (const auto& [order, item] : m_index->Children(modelId))
    {
        if (IsLowResModel(*item))
            return item->GetId();
    }
    return 0;
}

int CModelDatabase::FindChildByExtension(int id, const std::string& extension) const
{
    // The lowest id, not the first in the list: a store moves its item to the end of the file and the list
    // follows the file, so the first would change from one store to the next.
    int found = 0;
    for (const auto& [order, item] : m_index->Children(id))
    {
        const int child = item->GetId();
        if (item->GetType() == kTypeDocument && (found == 0 || child < found) &&
            EqualNoCase(GetFileExtension(item->GetFileName()), extension))
            found = child;
    }
    return found;
}

std::string CModelDatabase::GetItemExtension(int id) const
{
    const CDataItem& item = GetItem(id);
    if (item.GetId() == 0)
        return {};
    const int type = item.GetType();
    if (type != kTypeModel && type != kTypePoints && type != kTypeDocument)
        return {};
    return GetFileExtension(item.GetFileName());
}

bool CModelDatabase::IsHiddenItem(int id) const
{
    const CDataItem& item = GetItem(id);
    if (item.GetId() == 0)
        return false;
    for (const char* hidden : {"LowRes90K", kCorrespondenceName, "MeshColors"})
    {
        if (EqualNoCase(item.GetName(), hidden))
            return true;
    }
    // A specimen's former names; a specimen the user called so stays shown.
    if (item.GetType() == kTypeDocument && EqualNoCase(item.GetName(), kFormerNamesName))
        return true;
    if (item.GetParent() == 0)
        return false;
    if (item.GetType() == kTypeDocument && EqualNoCase(GetFileExtension(item.GetFileName()), ".corr"))
        return true;
    // Only a low-resolution model can be its parent's: the others are answered without the siblings.
    return IsLowResModel(item) && FindLowResModel(item.GetParent()) == id;
}

bool CModelDatabase::IsFileType(int type) const
{
    return type == kTypeModel || type == kTypeDocument || type == kTypeTree;
}
