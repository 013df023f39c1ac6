/*
 * Builds the composite operations of a binary stream, namely length-prefixed strings, the version
 * word and the count of bytes left, from the virtual reads, writes and seeks that subclasses
 * supply. String lengths and the version word pass through ReadUInt and WriteUInt, so the subclass
 * settles their byte order.
 */
#include "toolbox/CGenericFile.h"

#include "toolbox/CCrossMutex.h"

#include <cstdint>
#include <limits>

namespace Toolbox
{

CGenericFile::CGenericFile() : m_lock(CCrossMutexStd::Create()) {}

CGenericFile::~CGenericFile() = default;

bool CGenericFile::NeedsByteSwap() const
{
    return m_littleEndian ? IsBigEndianMachine() : IsLittleEndianMachine();
}

bool CGenericFile::IsMemoryFile() const
{
    return false;
}

bool CGenericFile::WriteString(const std::string& text)
{
    if (text.size() > std::numeric_limits<unsigned>::max())
        return false;
    const unsigned length = static_cast<unsigned>(text.size());
    if (!WriteUInt(&length))
        return false;
    return WriteCharArray(text.data(), length);
}

bool CGenericFile::ReadStringThrough(std::string& text)
{
    unsigned length = 0;
    if (!ReadUInt(&length))
        return false;
    if (length == 0)
    {
        text.clear();
        return true;
    }
    // Lengths of 2^31 and more are corrupt as well: they fail like any length above the cap.
    if (length > kMaxStringLength)
        return false;
    // The characters go into a local buffer that is swapped in only after the whole read
    // succeeded, so a short read leaves the caller's text as it was.
    std::string characters(length, '\0');
    if (!ReadCharArray(characters.data(), length))
        return false;
    text.swap(characters);
    return true;
}

bool CGenericFile::ReadVersion()
{
    return ReadUInt(&m_version);
}

bool CGenericFile::WriteVersion(unsigned v)
{
    m_version = v;
    return WriteUInt(&v);
}

bool CGenericFile::Lock(const char* owner, bool tryOnly)
{
    return m_lock && m_lock->Lock(owner, tryOnly);
}

void CGenericFile::Unlock()
{
    if (m_lock)
        m_lock->Unlock();
}

long CGenericFile::GetRemaining()
{
    const long position = Tell();
    if (position < 0)
        return -1;
    if (!Seek(0, kSeekEnd))
        return -1;
    const long end = Tell();
    if (!Seek(position, kSeekSet))
        return -1;
    // A seek may have left the stream past its end: position 12 of 10 bytes gives 0, since -2
    // would look like a failure.
    if (end < position)
        return 0;
    return end - position;
}

} // namespace Toolbox
