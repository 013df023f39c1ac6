/*
 * Turns item records into the bytes of the project file and back, and keeps the index in step as
 * their fields change. The setters of name, parent and offset store the new value before they call
 * the index with the old one, because the index reads the new value from the record. Fields
 * assigned directly, as in the constructors, bypass both the dirty flag and the index. File items
 * hold compressed data only from its first use until FreeBuffer.
 */
#include "project/CModelDatabaseItems.h"

#include "project/CModelDatabaseIndex.h"

#include "toolbox/CCompressedBuffer.h"
#include "toolbox/CGenericFile.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CutUtf8.h"

#include <array>
#include <cstring>
#include <utility>

CModelDatabase::CDataItem::CDataItem(int id, int type, int parent) : m_id(id), m_type(type), m_parent(parent)
{
}

CModelDatabase::CDataItem::~CDataItem() = default;

bool CModelDatabase::CDataItem::ReadData(Toolbox::CGenericFile&, bool)
{
    return true;
}

bool CModelDatabase::CDataItem::WriteData(Toolbox::CGenericFile&, bool)
{
    return true;
}

const std::string& CModelDatabase::CDataItem::GetFileName() const
{
    static const std::string kEmpty;
    return kEmpty;
}

bool CModelDatabase::CDataItem::MakeHeaderImage(Toolbox::CMemoryFile& image, bool littleEndian) const
{
    image.SetLittleEndian(littleEndian);
    // FitName leaves at most 99 bytes, so the zero-filled field keeps a closing zero. The image
    // adds up to 4 + 4 + 100 + 4 + 4 = 116 bytes.
    std::array<char, kNameFieldSize> field{};
    const std::string kept = FitName(m_name);
    std::memcpy(field.data(), kept.data(), kept.size());
    const unsigned type = static_cast<unsigned>(m_type);
    const int size = static_cast<int>(m_reservedSize);
    return image.WriteInt(&m_id) && image.WriteUInt(&type) &&
           image.WriteCharArray(field.data(), kNameFieldSize) && image.WriteInt(&m_parent) &&
           image.WriteInt(&size);
}

bool CModelDatabase::CDataItem::WriteHeader(CModelDatabase& database)
{
    // The header goes to the file in one transfer, so that a failed write never leaves half a header.
    Toolbox::CMemoryFile image;
    const bool ok = MakeHeaderImage(image, database.IsLittleEndian()) &&
                    database.WriteUCharArray(image.GetBuffer(), static_cast<unsigned>(kItemHeaderSize));
    if (ok)
        m_dirty = false;
    return ok;
}

std::string CModelDatabase::CDataItem::FitName(const std::string& name)
{
    return CutUtf8(name, kNameFieldSize - 1);
}

void CModelDatabase::CDataItem::SetName(const std::string& name)
{
    std::string kept = FitName(name);
    // Compared after the cut, so a name that differs only beyond what fits counts as unchanged.
    if (kept != m_name)
    {
        // After the swap kept holds the old name, which Renamed needs to find the old groups.
        std::swap(m_name, kept);
        SetDirty(true);
        if (m_index != nullptr)
            m_index->Renamed(*this, kept);
    }
}

void CModelDatabase::CDataItem::SetParent(int parent)
{
    if (parent != m_parent)
    {
        const int old = m_parent;
        m_parent = parent;
        SetDirty(true);
        if (m_index != nullptr)
            m_index->Reparented(*this, old);
    }
}

void CModelDatabase::CDataItem::SetDirty(bool dirty)
{
    m_dirty = dirty;
    if (dirty && m_index != nullptr)
        m_index->Dirtied(*this);
}

void CModelDatabase::CDataItem::SetPayloadOffset(long offset)
{
    // The offset is not in the header image, so a move alone does not make the record dirty.
    const long old = m_payloadOffset;
    m_payloadOffset = offset;
    if (m_index != nullptr && offset != old)
        m_index->Moved(*this, old);
}

void CModelDatabase::CDataItem::SetReservedSize(unsigned size)
{
    if (size != m_reservedSize)
    {
        m_reservedSize = size;
        SetDirty(true);
    }
}

CModelDatabase::CHole::CHole(int id, unsigned size) : CDataItem(id, kTypeHole, 0)
{
    // Set directly: the new hole is in no index yet and starts out not dirty.
    m_reservedSize = size;
    m_name = MakeName(size);
}

std::string CModelDatabase::CHole::MakeName(unsigned size)
{
    return "[deleted] " + std::to_string(static_cast<int>(size)) + " bytes";
}

void CModelDatabase::CHole::Resize(unsigned size)
{
    SetReservedSize(size);
    SetName(MakeName(size));
}

CModelDatabase::CGroup::CGroup(int id, int parent) : CDataItem(id, kTypeGroup, parent)
{
}

CModelDatabase::CFileData::CFileData(int id, int type, int parent) : CDataItem(id, type, parent)
{
}

// Defined where CCompressedBuffer is a complete type, which the unique_ptr needs to delete it.
CModelDatabase::CFileData::~CFileData() = default;

bool CModelDatabase::CFileData::ReadData(Toolbox::CGenericFile& stream, bool headerOnly)
{
    // The file name: a length word and that many characters, all inside the payload region.
    unsigned length = 0;
    // Too short for the length word: enough for a listing, but a failure when the data itself is
    // wanted.
    if (m_reservedSize < 4)
    {
        m_fileName.clear();
        return headerOnly;
    }
    if (!stream.ReadUInt(&length))
        return false;
    // The region has at least 4 bytes here, so the subtraction cannot wrap, and length is bounded
    // before the string is allocated.
    if (length > m_reservedSize - 4 || length > Toolbox::CGenericFile::kMaxStringLength)
        return false;
    std::string name(length, '\0');
    if (length > 0 && !stream.ReadCharArray(name.data(), length))
        return false;
    m_fileName = std::move(name);
    if (headerOnly)
        return true;
    // The compressed record must lie inside the region too: check its length word before reading it.
    const unsigned used = 4 + length + 8;
    int compressedSize = 0;
    // used covers the name's length word, the name and the record's two length words. With 100
    // bytes reserved and a name of 10, used is 22 and the compressed data may take at most 78.
    if (used > m_reservedSize || !stream.ReadInt(&compressedSize) || compressedSize < 0 ||
        static_cast<unsigned>(compressedSize) > m_reservedSize - used)
        return false;
    // Steps back over the length word just checked, because ReadFrom takes the record from its
    // start.
    if (!stream.Seek(-4, Toolbox::CGenericFile::kSeekCur))
        return false;
    if (!GetBuffer().ReadFrom(stream))
    {
        FreeBuffer();
        return false;
    }
    return true;
}

bool CModelDatabase::CFileData::WriteData(Toolbox::CGenericFile& stream, bool freeAfterwards)
{
    bool ok = stream.WriteString(m_fileName);
    // Tests m_buffer itself, since GetBuffer would create one. The two zeros written without a
    // buffer are what HoldsNoData later recognises as an empty room.
    if (ok && m_buffer)
        ok = m_buffer->WriteTo(stream);
    else if (ok)
    {
        const int zero = 0;
        ok = stream.WriteInt(&zero) && stream.WriteInt(&zero);
    }
    // The buffer is freed even when writing failed.
    if (freeAfterwards)
        FreeBuffer();
    return ok;
}

Toolbox::CCompressedBuffer& CModelDatabase::CFileData::GetBuffer()
{
    if (!m_buffer)
        m_buffer = std::make_unique<Toolbox::CCompressedBuffer>();
    return *m_buffer;
}

void CModelDatabase::CFileData::FreeBuffer()
{
    m_buffer.reset();
}
