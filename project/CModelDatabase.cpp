#include "project/CModelDatabase.h"

#include "project/CDatabaseLock.h"
#include "project/SplitPath.h"

#include "toolbox/EqualNoCase.h"

#include <algorithm>
#include <unordered_map>

namespace
{

// True when text begins with prefix, ignoring case.
bool BeginsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && EqualNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

} // namespace

CModelDatabase::CModelDatabase() = default;

CModelDatabase::~CModelDatabase()
{
    m_items.clear();
    Toolbox::CFile::Close();
}

bool CModelDatabase::CreateNewFile(const std::string& name, const std::string& path, std::string& error)
{
    Toolbox::CFile file;
    if (!file.Open(path, kAccessWrite))
    {
        error = "The project file " + path + " could not be created.";
        return false;
    }
    const bool written = WriteNewHeader(file, name);
    const bool closed = file.Close();
    if (!written || !closed)
    {
        error = "The project file " + path + " could not be written.";
        return false;
    }
    return true;
}

bool CModelDatabase::CreateNewFile(const std::string& name, const std::string& path)
{
    std::string error;
    return CreateNewFile(name, path, error);
}

bool CModelDatabase::Open(const std::string& path, int access, std::string& message)
{
    CDatabaseLock lock(*this, "CModelDatabase::Open");
    m_items.clear();
    m_highestId = 0;
    m_end = kFileHeaderSize;
    m_countOnDisk = 0;
    Toolbox::CFile::Close();
    message.clear();
    bool opened = false;
    m_reopening = true;
    if (access == kAccessReadWrite)
        opened = Toolbox::CFile::Open(path, kAccessReadWrite);
    if (!opened)
        opened = Toolbox::CFile::Open(path, kAccessRead);
    m_reopening = false;
    if (!opened)
    {
        message = "The project file " + path + " could not be opened.";
        m_lastError = message;
        return false;
    }
    if (!ReadHeader(message))
    {
        m_items.clear();
        m_highestId = 0;
        Toolbox::CFile::Close();
        m_lastError = message;
        return false;
    }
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
    m_items.clear();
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
    const std::size_t slot = FindItemSlot(id);
    if (slot < m_items.size())
        return *m_items[slot];
    return kPlaceholder;
}

CModelDatabase::CDataItem& CModelDatabase::GetItem(int id)
{
    // The placeholder is reset on every miss, so that a caller's writes to it never reach the next one.
    static thread_local CModelData placeholder(0, 0);
    const std::size_t slot = FindItemSlot(id);
    if (slot < m_items.size())
        return *m_items[slot];
    placeholder.m_name.clear();
    placeholder.m_parent = 0;
    placeholder.m_reservedSize = 0;
    placeholder.m_payloadOffset = 0;
    placeholder.m_dirty = false;
    placeholder.SetFileName({});
    return placeholder;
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
    // (children of an item together, then each child's descendants). Parents form no cycle (the reader
    // and SetParent see to that), so the walk ends.
    std::unordered_map<int, std::vector<int>> children;
    for (const auto& item : m_items)
    {
        if (item->GetType() != kTypeHole)
            children[item->GetParent()].push_back(item->GetId());
    }
    struct Walker
    {
        const std::unordered_map<int, std::vector<int>>& children;
        std::vector<int>& out;
        void Walk(int parent)
        {
            const auto found = children.find(parent);
            if (found == children.end())
                return;
            out.insert(out.end(), found->second.begin(), found->second.end());
            for (int child : found->second)
            {
                if (child != parent)
                    Walk(child);
            }
        }
    };
    Walker{children, out}.Walk(id);
}

int CModelDatabase::FindItem(const std::string& name, int parent, bool onlyUnderParent) const
{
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
    for (int child : GetChildren(id))
    {
        const CDataItem& item = GetItem(child);
        if (item.GetType() == kTypeDocument && EqualNoCase(GetFileExtension(item.GetFileName()), extension))
            return child;
    }
    return 0;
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
