#include "project/CModelDatabase.h"

#include "project/CDatabaseLock.h"
#include "toolbox/OpenProjectFiles.h"
#include "project/SplitPath.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/EqualNoCase.h"
#include "toolbox/WriteWholeFile.h"

#include <algorithm>
#include <unordered_map>

namespace
{

// True when text begins with prefix, ignoring case.
bool BeginsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() &&
           EqualNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

} // namespace

CModelDatabase::CModelDatabase() = default;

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
    const bool ok = UpdateFileUnlocked();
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
    m_byId.emplace(item->GetId(), item.get());
    m_items.push_back(std::move(item));
}

void CModelDatabase::ReplaceRecordAt(std::size_t slot, std::unique_ptr<CDataItem> item)
{
    const auto old = m_byId.find(m_items[slot]->GetId());
    if (old != m_byId.end() && old->second == m_items[slot].get())
        m_byId.erase(old);
    m_byId.emplace(item->GetId(), item.get());
    m_items[slot] = std::move(item);
}

void CModelDatabase::RemoveRecordAt(std::size_t slot)
{
    const auto old = m_byId.find(m_items[slot]->GetId());
    if (old != m_byId.end() && old->second == m_items[slot].get())
        m_byId.erase(old);
    m_items.erase(m_items.begin() + static_cast<long>(slot));
}

void CModelDatabase::RemoveRecords(const std::unordered_set<const CDataItem*>& records)
{
    for (const CDataItem* record : records)
    {
        const auto old = m_byId.find(record->GetId());
        if (old != m_byId.end() && old->second == record)
            m_byId.erase(old);
    }
    std::erase_if(m_items, [&records](const std::unique_ptr<CDataItem>& item)
                  { return records.count(item.get()) > 0; });
}

void CModelDatabase::ClearRecords()
{
    m_byId.clear();
    m_items.clear();
}

std::size_t CModelDatabase::FindItemSlot(int id) const
{
    if (id == 0)
        return m_items.size();
    for (std::size_t i = 0; i < m_items.size(); ++i)
    {
        if (m_items[i]->GetId() == id)
            return i;
    }
    return m_items.size();
}

void CModelDatabase::SetName(const std::string& name)
{
    if (!IsReadOnly())
        m_name = name;
}

std::vector<int> CModelDatabase::GetChildren(int id) const
{
    std::vector<int> children;
    for (const auto& item : m_items)
    {
        if (item->GetParent() == id && item->GetType() != kTypeHole)
            children.push_back(item->GetId());
    }
    return children;
}

void CModelDatabase::GetDescendants(int id, std::vector<int>& out) const
{
    // One pass builds every item's children in list order; the walk then follows the recursive order
    // (the children of an item together, then each child's descendants) with a stack of its own, so that
    // a deep tree needs no deep recursion. Parents form no loop (the reader and SetParent see to that).
    std::unordered_map<int, std::vector<int>> children;
    for (const auto& item : m_items)
    {
        if (item->GetType() != kTypeHole && item->GetId() != item->GetParent())
            children[item->GetParent()].push_back(item->GetId());
    }
    static const std::vector<int> kNone;
    auto childrenOf = [&children](int parent) -> const std::vector<int>&
    {
        const auto found = children.find(parent);
        return found == children.end() ? kNone : found->second;
    };
    struct Frame
    {
        const std::vector<int>* children;
        std::size_t next;
    };
    std::vector<Frame> stack;
    stack.push_back({&childrenOf(id), 0});
    out.insert(out.end(), stack.back().children->begin(), stack.back().children->end());
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.next == top.children->size())
        {
            stack.pop_back();
            continue;
        }
        const std::vector<int>& below = childrenOf((*top.children)[top.next++]);
        out.insert(out.end(), below.begin(), below.end());
        stack.push_back({&below, 0});
    }
}

int CModelDatabase::FindItem(const std::string& givenName, int parent, bool onlyUnderParent) const
{
    // Items carry what the name field holds: a longer name is looked for as it would be stored.
    const std::string name = CDataItem::FitName(givenName);
    if (parent != 0)
    {
        std::vector<int> descendants;
        GetDescendants(parent, descendants);
        for (int id : descendants)
        {
            if (EqualNoCase(GetItem(id).GetName(), name))
                return id;
        }
        if (onlyUnderParent)
            return 0;
    }
    for (const auto& item : m_items)
    {
        if (EqualNoCase(item->GetName(), name))
            return item->GetId();
    }
    return 0;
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

int CModelDatabase::FindLowResModel(int modelId) const
{
    for (int child : GetChildren(modelId))
    {
        const CDataItem& item = GetItem(child);
        if (item.GetType() == kTypeModel && BeginsWithNoCase(GetFileTitle(item.GetFileName()), "lowres"))
            return child;
    }
    return 0;
}

int CModelDatabase::FindChildByExtension(int id, const std::string& extension) const
{
    // The lowest id, not the first in the list: a store moves its item to the end of the file and the list
    // follows the file, so the first would change from one store to the next.
    int found = 0;
    for (int child : GetChildren(id))
    {
        const CDataItem& item = GetItem(child);
        if (item.GetType() == kTypeDocument && (found == 0 || child < found) &&
            EqualNoCase(GetFileExtension(item.GetFileName()), extension))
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
    if (item.GetParent() == 0)
        return false;
    if (item.GetType() == kTypeDocument && EqualNoCase(GetFileExtension(item.GetFileName()), ".corr"))
        return true;
    return item.GetType() == kTypeModel && FindLowResModel(item.GetParent()) == id;
}

bool CModelDatabase::IsFileType(int type) const
{
    return type == kTypeModel || type == kTypeDocument || type == kTypeTree;
}
