// The project file's lock against a second writer, the check that the file open is still the one at its
// path, and the check that a read-only project's file was not written since it was read.

#include "project/CModelDatabase.h"

#include "platform/OpenFileCalls.h"

#include <algorithm>
#include <memory>

#include <zlib.h>

namespace
{

// The CRC-32 of the whole open file fd; false when it cannot be read to its end.
bool ChecksumOpenFile(int fd, long long sizeHint, unsigned long& checksum)
{
    // Read in pieces of up to 1 MiB; a small project needs no more room than its own size (the buffer is
    // not cleared first: it is only read after a read filled it).
    const std::size_t room = static_cast<std::size_t>(std::clamp<long long>(sizeHint, 4096, 1 << 20));
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(room);
    uLong crc = crc32(0L, Z_NULL, 0);
    long long offset = 0;
    for (;;)
    {
        const long long read = Platform::ReadOpenFileAt(fd, offset, buffer.get(), room);
        if (read < 0)
            return false;
        if (read == 0)
            break;
        crc = crc32(crc, buffer.get(), static_cast<uInt>(read));
        offset += read;
    }
    checksum = crc;
    return true;
}

} // namespace

bool CModelDatabase::IsFileInPlace(std::string& why) const
{
    if (m_file == nullptr)
        return true;
    const std::string reason = Platform::DescribeFileNotAtPath(fileno(m_file), GetPath());
    if (reason.empty())
        return true;
    why = "The project file " + GetPath() + " cannot be written any more: " + reason +
          ". Save the project under another name to keep your changes.";
    return false;
}

bool CModelDatabase::CheckFileInPlace()
{
    m_notInPlace.clear();
    if (m_file == nullptr || !IsOpenForUpdate())
        return true;
    m_notInPlace = Platform::DescribeFileNotAtPath(fileno(m_file), GetPath());
    return m_notInPlace.empty();
}

void CModelDatabase::LockOrReopenReadOnly(const std::string& path)
{
    m_openElsewhere = false;
    if (!IsOpenForUpdate() ||
        Platform::TryLockFileExclusive(fileno(m_file)) != Platform::FileLockResult::kHeldElsewhere)
        return;
    m_openElsewhere = true;
    Toolbox::CFile::Close();
    Toolbox::CFile::Open(path, kAccessRead);
}

void CModelDatabase::StampOpenFile()
{
    m_stamped = m_file != nullptr && Platform::GetFileStamp(fileno(m_file), m_readStamp);
    // A read-only copy keeps what its bytes were, so that a file whose times alone changed (touched, given
    // other rights) is not taken for one another window wrote.
    m_summed =
        m_stamped && IsReadOnly() && ChecksumOpenFile(fileno(m_file), m_readStamp.size, m_readChecksum);
}

bool CModelDatabase::HasChangedSinceRead(std::string& why) const
{
    return ChangedSinceRead(false, why);
}

bool CModelDatabase::HaveBytesChangedSinceRead(std::string& why) const
{
    return ChangedSinceRead(true, why);
}

bool CModelDatabase::ChangedSinceRead(bool bytesOnly, std::string& why) const
{
    if (m_file == nullptr || !IsReadOnly() || !m_stamped)
        return false;
    Platform::FileStamp now;
    if (!Platform::GetFileStamp(fileno(m_file), now))
        return false;
    if (now == m_readStamp)
        return false;
    // A rename, a move or a change of permissions changes the change time alone, and a touch the times
    // alone: the bytes are those read when their size and sum are.
    bool sameBytes = now.size == m_readStamp.size && now.modifiedSeconds == m_readStamp.modifiedSeconds &&
                     now.modifiedNanoseconds == m_readStamp.modifiedNanoseconds;
    unsigned long checksum = 0;
    if (!sameBytes && now.size == m_readStamp.size && m_summed)
        sameBytes = ChecksumOpenFile(fileno(m_file), now.size, checksum) && checksum == m_readChecksum;
    // The other commands read items where the file at the project's path holds them: a file moved
    // away counts as changed for them, even with the bytes read.
    const bool atPath = sameBytes && Platform::DescribeFileNotAtPath(fileno(m_file), GetPath()).empty();
    // The same bytes at the same place: the new times are taken, so that the sum is not made again.
    if (atPath)
        m_readStamp = now;
    if (sameBytes && (bytesOnly || atPath))
        return false;
    why = "The project " + GetPath() +
          " was changed in another window of Tessorel after it was read here: its items must be read again "
          "before any of them can be shown.";
    return true;
}

bool CModelDatabase::HasChangedSinceRead() const
{
    std::string ignored;
    return HasChangedSinceRead(ignored);
}
