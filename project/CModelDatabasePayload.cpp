// Fetching and storing the compressed payloads of file items.

#include "project/CModelDatabase.h"

#include "project/CDatabaseLock.h"

#include "toolbox/CCompressedBuffer.h"
#include "toolbox/CMemoryFile.h"

#include <climits>

namespace
{

// Payloads are compressed at the fastest level: landmark data is stored at every save.
constexpr int kCompressionLevel = 1;

// Whether the record in the item's room holds no data (a compressed length of 0), as the room of an item
// made without data does: writing over it loses nothing.
bool HoldsNoData(Toolbox::CGenericFile& stream, const CModelDatabase::CDataItem& item)
{
    unsigned nameLength = 0;
    int compressedLength = -1;
    return item.GetReservedSize() >= 12 &&
           stream.Seek(item.GetPayloadOffset(), Toolbox::CGenericFile::kSeekSet) &&
           stream.ReadUInt(&nameLength) && nameLength <= item.GetReservedSize() - 12 &&
           stream.Seek(static_cast<long>(nameLength), Toolbox::CGenericFile::kSeekCur) &&
           stream.ReadInt(&compressedLength) && compressedLength == 0;
}

} // namespace

bool CModelDatabase::GetFileData(int id, Toolbox::CMemoryFile& target)
{
    if (GetAccess() == kAccessClosed)
        return false;
    CDatabaseLock lock(*this, "CModelDatabase::GetFileData");
    return GetFileDataUnlocked(id, target);
}

bool CModelDatabase::GetFileDataUnlocked(int id, Toolbox::CMemoryFile& target)
{
    if (id == 0 || GetAccess() == kAccessClosed)
        return false;
    CDataItem& item = GetItem(id);
    if (item.GetId() == 0 || !IsFileType(item.GetType()))
        return false;
    auto& file = static_cast<CFileData&>(item);
    // A read-only file that another copy wrote since it was read holds other items at the offsets read:
    // nothing is read from it, and what was read while it was written is dropped.
    if (HasChangedSinceRead(m_lastError))
        return false;
    const long position = Tell();
    bool ok = Seek(file.GetPayloadOffset(), kSeekSet) && file.ReadData(*this, false);
    Toolbox::CMemoryFile data;
    ok = ok && file.GetBuffer().Uncompress(data);
    const unsigned length = ok ? static_cast<unsigned>(file.GetBuffer().GetRawSize()) : 0;
    file.FreeBuffer();
    Seek(position, kSeekSet);
    if (HasChangedSinceRead(m_lastError))
        return false;
    if (!ok)
    {
        m_lastError = "The stored data of " + file.GetName() + " is damaged.";
        return false;
    }
    if (!target.Assign(data.GetBuffer(), length))
    {
        m_lastError = "There is not enough memory for the data of " + file.GetName() + ".";
        return false;
    }
    return true;
}

bool CModelDatabase::SetFileData(int id, Toolbox::CMemoryFile& source)
{
    if (!CanWrite())
        return false;
    CDatabaseLock lock(*this, "CModelDatabase::SetFileData");
    const bool stored = SetFileDataUnlocked(id, source);
    return UpdateFileUnlocked() && stored;
}

bool CModelDatabase::SerialisePayload(CFileData& item, Toolbox::CMemoryFile& source,
                                      Toolbox::CMemoryFile& payload, const KeepCompressing& keepGoing)
{
    payload.SetLittleEndian(IsLittleEndian());
    if (!item.GetBuffer().Compress(source, kCompressionLevel, keepGoing))
    {
        item.FreeBuffer();
        m_lastError = "The data of " + item.GetName() + " could not be compressed.";
        return false;
    }
    if (!item.WriteData(payload, true) || payload.Tell() > INT_MAX / 2)
    {
        m_lastError = "The data of " + item.GetName() + " is too large for a project file.";
        return false;
    }
    return true;
}

bool CModelDatabase::SetFileDataUnlocked(int id, Toolbox::CMemoryFile& source, const KeepCompressing& keepGoing)
{
    CDataItem& item = GetItem(id);
    if (id == 0 || item.GetId() == 0 || !IsFileType(item.GetType()))
        return false;
    auto& file = static_cast<CFileData&>(item);
    Toolbox::CMemoryFile payload;
    if (!SerialisePayload(file, source, payload, keepGoing))
        return false;
    const unsigned length = static_cast<unsigned>(payload.Tell());
    const long position = Tell();
    // The new record never overwrites stored data: it goes into other room of the same size (or of twice
    // its length when it outgrew its room), and the old room becomes a hole only once the new one is
    // reachable. A store cut short at any byte leaves the old record or the new one, both readable. Only
    // a room that holds no data yet (an item just made) is written in place.
    bool ok = true;
    if (length <= file.GetReservedSize() && HoldsNoData(*this, file))
        ok = WritePayloadRegion(file.GetPayloadOffset(), file.GetReservedSize(), payload.GetBuffer(), length);
    else
        ok = MoveItem(file, payload.GetBuffer(), length,
                      length <= file.GetReservedSize() ? file.GetReservedSize() : 2 * length);
    Seek(position, kSeekSet);
    if (ok)
        ++file.m_payloadWrites;
    return ok;
}

bool CModelDatabase::CreateFileItem(int type, const std::string& name, const std::string& fileName,
                                    int parent, Toolbox::CMemoryFile& source, unsigned minimumReserve,
                                    bool doubleReserve, int& id, const KeepCompressing& keepGoing)
{
    // The record is placed only once its payload is ready, so that a failure leaves no item behind.
    const int newId = NextId();
    if (newId == 0)
        return false;
    std::unique_ptr<CFileData> item;
    if (type == kTypeModel)
        item = std::make_unique<CModelData>(newId, parent);
    else if (type == kTypeTree)
        item = std::make_unique<CTreeData>(newId, parent);
    else
        item = std::make_unique<CDocumentData>(newId, parent);
    item->m_name = CDataItem::FitName(name);
    item->SetFileName(fileName);
    Toolbox::CMemoryFile payload;
    if (!SerialisePayload(*item, source, payload, keepGoing))
        return false;
    const unsigned length = static_cast<unsigned>(payload.Tell());
    item->m_reservedSize = std::max(doubleReserve ? 2 * length : length, minimumReserve);
    const long position = Tell();
    CDataItem* placed = PlaceItem(std::move(item), payload.GetBuffer(), length);
    Seek(position, kSeekSet);
    if (!placed)
        return false;
    id = placed->GetId();
    return true;
}
