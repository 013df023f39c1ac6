// Writing the file header and item headers back, zero fill, batches of writes and flushing.

#include "project/CModelDatabase.h"

#include "project/CFileWriteBatch.h"
#include "project/CModelDatabaseIndex.h"

#include "platform/OpenFileCalls.h"

#include "toolbox/ByteOrder.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CutUtf8.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

bool CModelDatabase::WriteHeader()
{
    if (!CanWrite())
        return false;
    return WriteFileHeader(*this, m_name, static_cast<unsigned>(m_items.size()));
}

bool CModelDatabase::WriteNewHeader(Toolbox::CGenericFile& stream, const std::string& name)
{
    return WriteFileHeader(stream, name, 0);
}

bool CModelDatabase::WriteFileHeader(Toolbox::CGenericFile& stream, const std::string& name, unsigned count)
{
    // The mark is written in the stream's own byte order, so that a file from a machine of the other
    // order keeps the order that its items are written in. The header goes out in one transfer.
    Toolbox::CMemoryFile image;
    image.SetLittleEndian(stream.IsLittleEndian());
    const unsigned mark = Toolbox::kByteOrderMark;
    const unsigned version = kVersion;
    std::array<char, kNameFieldSize> field{};
    // At most 99 bytes, cut at a character boundary so that the field holds valid UTF-8.
    const std::string kept = CutUtf8(name, kNameFieldSize - 1);
    std::memcpy(field.data(), kept.data(), kept.size());
    stream.SetVersion(kVersion);
    return image.WriteUInt(&mark) && image.WriteUInt(&version) &&
           image.WriteCharArray(field.data(), kNameFieldSize) && image.WriteUInt(&count) &&
           stream.WriteUCharArray(image.GetBuffer(), static_cast<unsigned>(kFileHeaderSize));
}

bool CModelDatabase::WriteCount(std::size_t count)
{
    if (!Seek(0, kSeekSet) || !WriteFileHeader(*this, m_name, static_cast<unsigned>(count)))
    {
        // What the header holds now is not known: the next write-back rewrites it.
        m_countOnDisk = kCountUnknown;
        return Fail("the file header");
    }
    m_countOnDisk = count;
    m_nameOnDisk = m_name;
    return true;
}

bool CModelDatabase::WriteHeaderAt(CDataItem& item)
{
    if (!Seek(item.GetHeaderOffset(), kSeekSet) || !item.WriteHeader(*this))
    {
        item.SetDirty(true);
        return Fail("the header of item " + std::to_string(item.GetId()));
    }
    if (item.GetType() == kTypeHole)
        static_cast<CHole&>(item).SetOnDisk(true);
    return true;
}

bool CModelDatabase::WriteZeros(long n)
{
    if (n <= 0)
        return true;
    if (GetAccess() == kAccessClosed)
        return false;
    static const std::array<unsigned char, 65536> kZeros{};
    while (n > 0)
    {
        const unsigned chunk = static_cast<unsigned>(std::min<long>(n, static_cast<long>(kZeros.size())));
        if (!WriteUCharArray(kZeros.data(), chunk))
            return false;
        n -= chunk;
    }
    return true;
}

bool CModelDatabase::WriteBatch(const CFileWriteBatch& batch, const std::string& what)
{
    if (batch.Empty())
        return true;
    if (GetAccess() == kAccessClosed)
        return false;
    // What the run-time library buffers goes first; flushing also drops the bytes it read ahead, so that
    // no later read is served from before these writes.
    if (!FlushFile())
        return false;
    errno = 0;
    if (!CheckFileInPlace())
        return Fail(what);
    const bool ok = batch.WriteTo([this](long offset, const unsigned char* bytes, std::size_t count)
                                  { return WriteAt(offset, bytes, count); });
    if (!ok)
        return Fail(what);
    return true;
}

bool CModelDatabase::WriteAt(long offset, const unsigned char* bytes, std::size_t count)
{
    errno = 0;
    return m_file != nullptr && KeepForUndoAt(offset, count) &&
           Platform::WriteOpenFileAt(fileno(m_file), offset, bytes, count);
}

bool CModelDatabase::FlushFile()
{
    errno = 0;
    if (!m_file || std::fflush(m_file) != 0)
        return Fail("buffered data");
    return true;
}

bool CModelDatabase::Fail(const std::string& what)
{
    // The stream's writes clear errno before they start, so that it names the failure of this write.
    m_writeErrno = errno;
    const std::string reason = WriteFailureReason();
    m_lastError = "Writing " + what + " to the project file " + GetPath() + " failed" +
                  (reason.empty() ? std::string() : ": " + reason) + ".";
    return false;
}

bool CModelDatabase::UpdateFileUnlocked()
{
    if (!CanWrite())
        return true;
    // A file header that already holds the count and the name is not written again: a save with nothing
    // changed leaves the file untouched. What the run-time library buffers still goes out, and a file
    // no longer at its path fails as a write into it would.
    const std::vector<CDataItem*> dirty = m_index->TakeDirty();
    if (dirty.empty() && m_countOnDisk == m_items.size() && m_nameOnDisk == m_name)
    {
        errno = 0;
        if (!CheckFileInPlace())
            return Fail("the file header");
        return FlushFile();
    }
    const long position = Tell();
    bool ok = WriteCount(m_items.size());
    std::vector<CDataItem*> written;
    // The index knows the dirty records: a write-back costs what changed, not the whole list.
    for (CDataItem* item : dirty)
    {
        if (WriteHeaderAt(*item))
            written.push_back(item);
        else
            ok = false;
    }
    Seek(position, kSeekSet);
    if (!FlushFile())
    {
        // Nothing said what reached the file: everything of this write-back counts as unwritten.
        for (CDataItem* item : written)
            item->SetDirty(true);
        m_countOnDisk = kCountUnknown;
        return false;
    }
    return ok;
}
