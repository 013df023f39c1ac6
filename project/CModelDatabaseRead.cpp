// Reading a project file: the file header, every item header and each file item's file name. Nothing
// read from the file is trusted: the item count is bounded by the file's size, every reserved size must
// end inside the file, and the first header that fails these tests ends the list (the file then opens
// read-only with the items before it).

#include "project/CModelDatabase.h"

#include "platform/OpenFileCalls.h"

#include "toolbox/ByteOrder.h"

#include <array>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

namespace
{

std::string NameFromField(const std::array<char, CModelDatabase::kNameFieldSize>& field)
{
    std::size_t length = 0;
    while (length < field.size() && field[length] != '\0')
        ++length;
    return std::string(field.data(), length);
}

// What of a damaged file was opened, for the message.
std::string DescribeItemsBefore(std::size_t count)
{
    if (count == 0)
        return "No item comes before it, and the project was opened read-only";
    if (count == 1)
        return "The 1 item before it was opened read-only";
    return "The " + std::to_string(count) + " items before it were opened read-only";
}

} // namespace

bool CModelDatabase::ReadHeader(std::string& message)
{
    if (GetAccess() == kAccessClosed)
        return false;
    const std::string path = GetPath();
    long fileSize = -1;
    if (Seek(0, kSeekEnd))
        fileSize = Tell();
    if (fileSize < 0 || !Seek(0, kSeekSet))
    {
        message = "The project file " + path + " could not be read.";
        return false;
    }
    std::array<char, kNameFieldSize> field{};
    unsigned mark = 0;
    unsigned count = 0;
    // The mark decides the byte order; read again in that order it must be the mark itself.
    const bool ok = fileSize >= kFileHeaderSize && ReadByteOrderMark() && Seek(0, kSeekSet) &&
                    ReadUInt(&mark) && ReadVersion() && ReadCharArray(field.data(), kNameFieldSize) &&
                    ReadUInt(&count);
    if (!ok || mark != Toolbox::kByteOrderMark)
    {
        message = path + " is not a project file, or its header is damaged.";
        return false;
    }
    m_name = NameFromField(field);
    m_nameOnDisk = m_name;
    m_countOnDisk = count;
    return ReadItems(count, fileSize, message);
}

bool CModelDatabase::ReadItems(unsigned count, long fileSize, std::string& message)
{
    if (GetAccess() == kAccessClosed)
        return false;
    ClearRecords();
    m_highestId = 0;
    // No file can hold more items than 116-byte headers fit into it.
    const unsigned capacity = static_cast<unsigned>((fileSize - kFileHeaderSize) / kItemHeaderSize);
    m_items.reserve(std::min(count, capacity));
    std::unordered_set<int> seen;
    std::vector<std::size_t> duplicates;
    long position = kFileHeaderSize;
    std::string why;
    for (unsigned i = 0; i < count && position < fileSize; ++i)
    {
        if (!Seek(position, kSeekSet))
        {
            why = "the item at offset " + std::to_string(position) + " could not be reached";
            break;
        }
        std::unique_ptr<CDataItem> item = ReadItemHeader(fileSize, why);
        if (!item)
            break;
        // The file name only; a damaged name leaves the item without one (its payload will not read).
        if (!item->ReadData(*this, true))
        {
            if (auto* file = dynamic_cast<CFileData*>(item.get()))
                file->SetFileName({});
        }
        if (!seen.insert(item->GetId()).second)
            duplicates.push_back(m_items.size());
        m_highestId = std::max(m_highestId, item->GetId());
        position = item->GetPayloadOffset() + static_cast<long>(item->GetReservedSize());
        AppendRecord(std::move(item));
    }
    m_end = position;
    // No writer leaves a header that counts items with nothing behind it: the file was cut after its header.
    if (why.empty() && count > 0 && m_items.empty())
        why = "its header announces " + std::to_string(count) + (count == 1 ? " item" : " items") +
              ", but the file ends after the header";
    const bool damaged = !why.empty();
    if (!damaged)
        ReadTail(fileSize);
    // A second header with an id already read is a copy left by an interrupted move: the first one counts
    // and the room of the other becomes free.
    for (std::size_t slot : duplicates)
    {
        const int id = NextId();
        auto hole =
            std::make_unique<CHole>(id != 0 ? id : m_items[slot]->GetId(), m_items[slot]->GetReservedSize());
        hole->SetPayloadOffset(m_items[slot]->GetPayloadOffset());
        hole->SetDirty(true);
        ReplaceRecordAt(slot, std::move(hole));
    }
    RelinkParents();
    if (damaged)
    {
        message = GetPath() + " is damaged: " + why + ". " + DescribeItemsBefore(m_items.size()) +
                  "; changes to this project will not be saved.";
        const std::string path = GetPath();
        const bool littleEndian = IsLittleEndian();
        const unsigned version = GetVersion();
        if (GetAccess() != kAccessRead)
        {
            m_reopening = true;
            const bool reopened = Toolbox::CFile::Open(path, kAccessRead);
            m_reopening = false;
            if (!reopened)
                return false;
        }
        SetLittleEndian(littleEndian);
        SetVersion(version);
        return true;
    }
    if (IsOpenForUpdate())
        return RepairOnOpen(fileSize, message);
    return true;
}

bool CModelDatabase::RepairOnOpen(long fileSize, std::string& message)
{
    // Bytes past the last item belong to a save that was interrupted before it was counted: they are cut
    // off so that appended items follow the last one directly.
    if (m_end < fileSize)
    {
        if (!FlushFile())
            return false;
        if (!Platform::TruncateOpenFile(fileno(m_file), m_end))
        {
            message = "The unfinished end of " + GetPath() + " could not be removed.";
            return false;
        }
        if (!message.empty())
            message += " ";
        message += "The last " + std::to_string(fileSize - m_end) + " bytes of " + GetPath() +
                   " belonged to no item (left by an import or save that was interrupted) and were removed.";
    }
    bool changed = m_countOnDisk != m_items.size();
    for (const auto& item : m_items)
        changed = changed || item->IsDirty();
    if (changed && !UpdateFileUnlocked())
    {
        message = m_lastError;
        return false;
    }
    return true;
}

std::unique_ptr<CModelDatabase::CDataItem> CModelDatabase::ReadItemHeader(long fileSize, std::string& why)
{
    const long position = Tell();
    if (fileSize - position < kItemHeaderSize)
    {
        why = "the item header at offset " + std::to_string(position) + " is cut off";
        return nullptr;
    }
    int id = 0;
    unsigned type = 0;
    std::array<char, kNameFieldSize> field{};
    int parent = 0;
    int size = 0;
    if (!ReadInt(&id) || !ReadUInt(&type) || !ReadCharArray(field.data(), kNameFieldSize) ||
        !ReadInt(&parent) || !ReadInt(&size))
    {
        why = "the item header at offset " + std::to_string(position) + " could not be read";
        return nullptr;
    }
    if (id < 1)
    {
        why = "the item at offset " + std::to_string(position) + " has the id " + std::to_string(id);
        return nullptr;
    }
    const long payload = position + kItemHeaderSize;
    if (size < 0 || size > fileSize - payload)
    {
        why = "item " + std::to_string(id) + " at offset " + std::to_string(position) + " reserves " +
              std::to_string(size) + " bytes, past the end of the file";
        return nullptr;
    }
    std::unique_ptr<CDataItem> item = NewItemOfType(type, id, parent);
    if (!item)
        return NewReadHole(id, static_cast<unsigned>(size), payload); // holes and unknown types: free room
    item->m_name = NameFromField(field);
    item->m_reservedSize = static_cast<unsigned>(size);
    item->m_payloadOffset = payload;
    return item;
}

std::unique_ptr<CModelDatabase::CDataItem> CModelDatabase::NewItemOfType(int type, int id, int parent)
{
    switch (type)
    {
    case kTypeModel:
        return std::make_unique<CModelData>(id, parent);
    case kTypePoints:
        return std::make_unique<CPointsData>(id, parent);
    case kTypeDocument:
        return std::make_unique<CDocumentData>(id, parent);
    case kTypeGroup:
        return std::make_unique<CGroup>(id, parent);
    case kTypeTree:
        return std::make_unique<CTreeData>(id, parent);
    default:
        return nullptr;
    }
}

std::unique_ptr<CModelDatabase::CDataItem> CModelDatabase::NewReadHole(int id, unsigned size, long payload)
{
    auto hole = std::make_unique<CHole>(id, size);
    hole->SetPayloadOffset(payload);
    hole->SetDirty(false);
    hole->SetOnDisk(true);
    return hole;
}

void CModelDatabase::ReadTail(long fileSize)
{
    // Items past the count: headers written by a program that counted them only later. Each must be whole.
    long position = m_end;
    std::unordered_set<int> ids;
    for (const auto& item : m_items)
        ids.insert(item->GetId());
    while (position < fileSize && Seek(position, kSeekSet))
    {
        std::string why;
        std::unique_ptr<CDataItem> item = ReadItemHeader(fileSize, why);
        if (!item || !ids.insert(item->GetId()).second)
            break;
        if (!item->ReadData(*this, true))
        {
            if (auto* file = dynamic_cast<CFileData*>(item.get()))
                file->SetFileName({});
        }
        m_highestId = std::max(m_highestId, item->GetId());
        position = item->GetPayloadOffset() + static_cast<long>(item->GetReservedSize());
        AppendRecord(std::move(item));
    }
    m_end = position;
}

void CModelDatabase::RelinkParents()
{
    // A parent that names no item (or a hole) becomes the top; so does one that closes a loop of parents.
    std::unordered_map<int, std::size_t> slots;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        slots.emplace(m_items[i]->GetId(), i);
    auto parentSlot = [&](const CDataItem& item) -> long
    {
        const auto found = slots.find(item.GetParent());
        if (item.GetParent() == 0 || found == slots.end() || m_items[found->second]->GetType() == kTypeHole)
            return -1;
        return static_cast<long>(found->second);
    };
    for (const auto& item : m_items)
    {
        if (item->GetParent() != 0 && parentSlot(*item) < 0)
            item->SetParent(0);
    }
    // Walk up from every item; 1 marks the chain being walked, 2 items known to reach the top.
    std::vector<unsigned char> state(m_items.size(), 0);
    for (std::size_t start = 0; start < m_items.size(); ++start)
    {
        std::vector<std::size_t> chain;
        long slot = static_cast<long>(start);
        while (slot >= 0 && state[slot] == 0)
        {
            state[slot] = 1;
            chain.push_back(static_cast<std::size_t>(slot));
            slot = parentSlot(*m_items[slot]);
        }
        if (slot >= 0 && state[slot] == 1)
            m_items[chain.back()]->SetParent(0);
        for (std::size_t walked : chain)
            state[walked] = 2;
    }
}
