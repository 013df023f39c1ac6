/*
 * Reads and writes typed values on a C stdio stream, swapping bytes when the stream's order calls
 * for it. The public calls pass to four templates, for one value or an array in each direction,
 * which first run BeginRead or BeginWrite and then transfer and swap. Those two share
 * m_lastOperation (-1 none, 0 read, 1 write) to keep the stdio rule for changing direction on a
 * read-write stream. The byte order mark sets the order for what follows, so it has to be handled
 * before any multi-byte data.
 */
#include "toolbox/CFile.h"

#include <cstdint>
#include <memory>
#include <new>

// The stream is used by one thread at a time, so the run-time's per-call file locking can be
// skipped where the C library offers unlocked calls.
#if defined(__GLIBC__)
#define TESSOREL_FREAD fread_unlocked
#define TESSOREL_FWRITE fwrite_unlocked
#define TESSOREL_FEOF feof_unlocked
#else
#define TESSOREL_FREAD std::fread
#define TESSOREL_FWRITE std::fwrite
#define TESSOREL_FEOF std::feof
#endif

namespace Toolbox
{

namespace
{

// The size picks the swap at compile time; a type of any other size passes through unchanged.
template <typename T> void SwapOne(T* value)
{
    if constexpr (sizeof(T) == 2)
        SwapBytes16(value);
    else if constexpr (sizeof(T) == 4)
        SwapBytes32(value);
    else if constexpr (sizeof(T) == 8)
        SwapBytes64(value);
}

void NormaliseBools(bool* values, unsigned count)
{
    // Any non-zero byte reads as true; the storage is examined as bytes so that no invalid bool is loaded.
    auto* bytes = reinterpret_cast<unsigned char*>(values);
    for (unsigned i = 0; i < count; ++i)
        bytes[i] = bytes[i] != 0 ? 1 : 0;
}

} // namespace

CFile::CFile() = default;

CFile::~CFile()
{
    Close();
}

bool CFile::Open(const std::string& path, int access)
{
    // The previous file is closed before the new one is tried, so a failed Open leaves the object
    // closed, not on its old file.
    Close();
    const char* mode = nullptr;
    switch (access)
    {
    case kAccessRead:
        // Both "rb" and "r+b" need an existing file and keep its contents, while "wb" creates the
        // file or empties it.
        mode = "rb";
        break;
    case kAccessWrite:
        mode = "wb";
        break;
    case kAccessReadWrite:
        mode = "r+b";
        break;
    default:
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (!file)
        return false;
    // Members change only after fopen succeeded; until then they hold the closed state left by
    // Close.
    m_file = file;
    m_path = path;
    m_access = access;
    m_lastOperation = -1;
    return true;
}

bool CFile::Close()
{
    if (!m_file)
        return true;
    // fclose writes out what is still buffered, so a write error may first show here. The handle
    // is invalid afterwards even on failure, hence the reset below in either case. The destructor
    // drops this result, so a caller who needs it must call Close itself.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    m_path.clear();
    m_access = kAccessClosed;
    m_lastOperation = -1;
    m_version = 0;
    // The machine's order, so that a reopened stream reads and writes its own order until told otherwise.
    m_littleEndian = IsLittleEndianMachine();
    return closed;
}

bool CFile::BeginRead()
{
    if (!m_file)
        return false;
    // C forbids reading straight after writing on an update stream without a flush or a reposition
    // between them. A first operation (-1) takes the seek branch, which leaves the position where
    // it is. Seek does not reset m_lastOperation, so a switch after it may flush or seek once more
    // than needed.
    if (m_access == kAccessReadWrite && m_lastOperation != 0)
    {
        if (m_lastOperation == 1)
            std::fflush(m_file);
        else
            std::fseek(m_file, 0, SEEK_CUR);
    }
    m_lastOperation = 0;
    return true;
}

bool CFile::BeginWrite()
{
    if (!m_file)
        return false;
    if (m_access == kAccessReadWrite && m_lastOperation != 1)
    {
        // The standard way to switch an update stream from reading to writing is a seek to the current
        // position; it also discards the read buffer.
        std::fseek(m_file, 0, SEEK_CUR);
    }
    // Recorded before the transfer, so a write that fails still counts as the last direction.
    m_lastOperation = 1;
    return true;
}

template <typename T> bool CFile::ReadValue(T* value)
{
    if (!BeginRead())
        return false;
    // On a short read the caller's value may be partly overwritten and must not be used.
    if (TESSOREL_FREAD(value, sizeof(T), 1, m_file) != 1)
        return false;
    if constexpr (sizeof(T) > 1)
    {
        if (SwapNeeded())
            SwapOne(value);
    }
    return true;
}

template <typename T> bool CFile::WriteValue(const T* value)
{
    if (!BeginWrite())
        return false;
    if constexpr (sizeof(T) > 1)
    {
        if (SwapNeeded())
        {
            // The swap works in place, so it is done on a copy to leave the caller's value
            // untouched.
            T copy = *value;
            SwapOne(&copy);
            return TESSOREL_FWRITE(&copy, sizeof(T), 1, m_file) == 1;
        }
    }
    return TESSOREL_FWRITE(value, sizeof(T), 1, m_file) == 1;
}

template <typename T> bool CFile::ReadArray(T* values, unsigned count)
{
    // An empty array succeeds before the stream is looked at, even when no file is open.
    if (count == 0)
        return true;
    if (!BeginRead())
        return false;
    // After a short read the array may hold leading elements still in the stream's byte order,
    // since the swap is skipped.
    if (TESSOREL_FREAD(values, sizeof(T), count, m_file) != count)
        return false;
    if constexpr (sizeof(T) > 1)
    {
        if (SwapNeeded())
            SwapBytes(values, sizeof(T), count);
    }
    return true;
}

template <typename T> bool CFile::WriteArray(const T* values, unsigned count)
{
    // Needed for the result as well: fwrite of zero bytes returns 0, which the comparison with 1
    // below would report as a failure.
    if (count == 0)
        return true;
    if (!BeginWrite())
        return false;
    const std::size_t bytes = std::size_t(count) * sizeof(T);
    if constexpr (sizeof(T) > 1)
    {
        if (SwapNeeded())
        {
            // The swapped path needs temporary memory as large as the array; when that cannot be
            // had the call answers false without writing anything.
            std::unique_ptr<unsigned char[]> copy(new (std::nothrow) unsigned char[bytes]);
            if (!copy)
                return false;
            std::memcpy(copy.get(), values, bytes);
            SwapBytes(copy.get(), sizeof(T), count);
            return TESSOREL_FWRITE(copy.get(), bytes, 1, m_file) == 1;
        }
    }
    // The array goes out as a single item, so the result is all or nothing, though part of the
    // bytes may have been written when it is false.
    return TESSOREL_FWRITE(values, bytes, 1, m_file) == 1;
}

bool CFile::WriteByteOrderMark()
{
    if (!BeginWrite())
        return false;
    // The mark is written in the machine's own order, whatever order was set before, and the
    // stream's order is set to match it.
    m_littleEndian = IsLittleEndianMachine();
    const std::uint32_t mark = kByteOrderMark;
    return TESSOREL_FWRITE(&mark, 4, 1, m_file) == 1;
}

bool CFile::ReadByteOrderMark()
{
    if (!BeginRead())
        return false;
    // Taken as raw bytes because the stream's order is not known until the mark has been examined.
    unsigned char bytes[4];
    if (TESSOREL_FREAD(bytes, 4, 1, m_file) != 1)
        return false;
    // Only the first byte decides: 4 selects big-endian, any other value little-endian. The
    // remaining three are read to move past the mark.
    m_littleEndian = bytes[0] != 4;
    return true;
}

bool CFile::ReadDoubleArray(double* values, unsigned count)
{
    // The pointer type selects the template instance, and with it the element size and the kind of
    // swap.
    return ReadArray(values, count);
}
bool CFile::ReadFloatArray(float* values, unsigned count)
{
    return ReadArray(values, count);
}
bool CFile::ReadIntArray(int* values, unsigned count)
{
    return ReadArray(values, count);
}
bool CFile::ReadUIntArray(unsigned int* values, unsigned count)
{
    return ReadArray(values, count);
}
bool CFile::ReadShortArray(short* values, unsigned count)
{
    return ReadArray(values, count);
}
bool CFile::ReadUShortArray(unsigned short* values, unsigned count)
{
    return ReadArray(values, count);
}
bool CFile::ReadUCharArray(unsigned char* values, unsigned count)
{
    // One-byte elements have no byte order, so the swap code is not even compiled for them.
    return ReadArray(values, count);
}
bool CFile::ReadCharArray(char* values, unsigned count)
{
    return ReadArray(values, count);
}
bool CFile::ReadBoolArray(bool* values, unsigned count)
{
    // Read as bytes so that stored values other than 0 and 1 never form an invalid bool.
    if (!ReadArray(reinterpret_cast<unsigned char*>(values), count))
        return false;
    // A stored 7, for example, becomes 1 here.
    NormaliseBools(values, count);
    return true;
}

bool CFile::ReadDouble(double* value)
{
    return ReadValue(value);
}
bool CFile::ReadFloat(float* value)
{
    return ReadValue(value);
}
bool CFile::ReadInt(int* value)
{
    return ReadValue(value);
}
bool CFile::ReadUInt(unsigned int* value)
{
    return ReadValue(value);
}
bool CFile::ReadShort(short* value)
{
    return ReadValue(value);
}
bool CFile::ReadUShort(unsigned short* value)
{
    return ReadValue(value);
}
bool CFile::ReadUChar(unsigned char* value)
{
    return ReadValue(value);
}
bool CFile::ReadChar(char* value)
{
    return ReadValue(value);
}
bool CFile::ReadBool(bool* value)
{
    // Going through a local byte also leaves the caller's bool unchanged when the read fails.
    unsigned char byte;
    if (!ReadValue(&byte))
        return false;
    *value = byte != 0;
    return true;
}

bool CFile::ReadString(std::string& text)
{
    return ReadStringThrough(text);
}

bool CFile::WriteDoubleArray(const double* values, unsigned count)
{
    return WriteArray(values, count);
}
bool CFile::WriteFloatArray(const float* values, unsigned count)
{
    return WriteArray(values, count);
}
bool CFile::WriteIntArray(const int* values, unsigned count)
{
    return WriteArray(values, count);
}
bool CFile::WriteUIntArray(const unsigned int* values, unsigned count)
{
    return WriteArray(values, count);
}
bool CFile::WriteShortArray(const short* values, unsigned count)
{
    return WriteArray(values, count);
}
bool CFile::WriteUShortArray(const unsigned short* values, unsigned count)
{
    return WriteArray(values, count);
}
bool CFile::WriteUCharArray(const unsigned char* values, unsigned count)
{
    return WriteArray(values, count);
}
bool CFile::WriteCharArray(const char* values, unsigned count)
{
    return WriteArray(values, count);
}
bool CFile::WriteBoolArray(const bool* values, unsigned count)
{
    return WriteArray(values, count);
}

bool CFile::WriteDouble(const double* value)
{
    return WriteValue(value);
}
bool CFile::WriteFloat(const float* value)
{
    return WriteValue(value);
}
bool CFile::WriteInt(const int* value)
{
    return WriteValue(value);
}
bool CFile::WriteUInt(const unsigned int* value)
{
    return WriteValue(value);
}
bool CFile::WriteShort(const short* value)
{
    return WriteValue(value);
}
bool CFile::WriteUShort(const unsigned short* value)
{
    return WriteValue(value);
}
bool CFile::WriteUChar(const unsigned char* value)
{
    return WriteValue(value);
}
bool CFile::WriteChar(const char* value)
{
    return WriteValue(value);
}
bool CFile::WriteBool(const bool* value)
{
    return WriteValue(value);
}

bool CFile::Seek(long offset, int origin)
{
    if (!m_file)
        return false;
    int whence;
    // Maps the toolbox's origins to the stdio ones; an unknown origin fails and the position
    // stays.
    switch (origin)
    {
    case kSeekSet:
        whence = SEEK_SET;
        break;
    case kSeekCur:
        whence = SEEK_CUR;
        break;
    case kSeekEnd:
        whence = SEEK_END;
        break;
    default:
        return false;
    }
    return std::fseek(m_file, offset, whence) == 0;
}

long CFile::Tell() const
{
    if (!m_file)
        return -1;
    return std::ftell(m_file);
}

bool CFile::IsEOF() const
{
    // A closed file counts as ended, so a loop that reads until IsEOF stops.
    if (!m_file)
        return true;
    // The flag is set only once a read has tried to go past the end: after reading exactly the
    // last byte this is still false.
    return TESSOREL_FEOF(m_file) != 0;
}

bool CFile::Flush()
{
    // Unlike Close, which succeeds on a closed file, this answers false there. Flushing hands the
    // buffered bytes to the operating system, which may write them to disk later.
    return m_file && std::fflush(m_file) == 0;
}

} // namespace Toolbox
