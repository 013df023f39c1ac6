#pragma once

#include "toolbox/ByteOrder.h"

#include <memory>
#include <string>

class CCrossMutex;

namespace Toolbox
{

// The abstract binary stream of the program (Part 2.160). Every transfer answers bool, true when done,
// and swaps bytes when the data's byte order differs from the machine's. Single-value operations take a
// pointer to the value, array operations a pointer to the first element and an element count. Sizes:
// double 8 bytes; float, int and unsigned int 4; short and unsigned short 2; unsigned char, char, bool 1.
//
// Strings are stored as an unsigned 32-bit length followed by the characters without terminator; a
// reader accepts at most kMaxStringLength characters and fails on longer ones.
//
// A stream is used by one thread at a time; its operations take no lock themselves. The owned lock
// (Lock/Unlock) serves the stream's users around compound operations.
class CGenericFile
{
public:
    // Access modes.
    static constexpr int kAccessClosed = 0;
    static constexpr int kAccessRead = 1;
    static constexpr int kAccessWrite = 2;
    static constexpr int kAccessReadWrite = 3;

    // Longest string ReadString accepts.
    static constexpr unsigned kMaxStringLength = 0x8000;

    // Seek origins.
    static constexpr int kSeekSet = 0;
    static constexpr int kSeekCur = 1;
    static constexpr int kSeekEnd = 2;

    CGenericFile(const CGenericFile&) = delete;
    CGenericFile& operator=(const CGenericFile&) = delete;

    // The 47 virtual operations, in slot order.
    virtual ~CGenericFile();
    virtual bool Close() = 0;
    // Sets the little-endian flag to the machine's order, then writes the mark 0x04030201 in machine order.
    virtual bool WriteByteOrderMark() = 0;
    // Reads 4 bytes; the little-endian flag becomes false when the first is 4 and true otherwise.
    virtual bool ReadByteOrderMark() = 0;
    // True when the stream's byte order differs from the machine's.
    virtual bool NeedsByteSwap() const;
    virtual bool IsMemoryFile() const;

    virtual bool ReadDoubleArray(double* values, unsigned count) = 0;
    virtual bool ReadFloatArray(float* values, unsigned count) = 0;
    virtual bool ReadIntArray(int* values, unsigned count) = 0;
    virtual bool ReadUIntArray(unsigned int* values, unsigned count) = 0;
    virtual bool ReadShortArray(short* values, unsigned count) = 0;
    virtual bool ReadUShortArray(unsigned short* values, unsigned count) = 0;
    virtual bool ReadUCharArray(unsigned char* values, unsigned count) = 0;
    virtual bool ReadCharArray(char* values, unsigned count) = 0;
    virtual bool ReadBoolArray(bool* values, unsigned count) = 0;

    virtual bool ReadDouble(double* value) = 0;
    virtual bool ReadFloat(float* value) = 0;
    virtual bool ReadInt(int* value) = 0;
    virtual bool ReadUInt(unsigned int* value) = 0;
    virtual bool ReadShort(short* value) = 0;
    virtual bool ReadUShort(unsigned short* value) = 0;
    virtual bool ReadUChar(unsigned char* value) = 0;
    virtual bool ReadChar(char* value) = 0;
    virtual bool ReadBool(bool* value) = 0;

    // Reads a length and that many characters. A length of 0 gives the empty string (true); a length
    // above kMaxStringLength (2^31 and more included) fails and leaves text unchanged; so does a length
    // beyond the bytes left where the stream can tell. A failed character read answers false.
    virtual bool ReadString(std::string& text) = 0;

    virtual bool WriteDoubleArray(const double* values, unsigned count) = 0;
    virtual bool WriteFloatArray(const float* values, unsigned count) = 0;
    virtual bool WriteIntArray(const int* values, unsigned count) = 0;
    virtual bool WriteUIntArray(const unsigned int* values, unsigned count) = 0;
    virtual bool WriteShortArray(const short* values, unsigned count) = 0;
    virtual bool WriteUShortArray(const unsigned short* values, unsigned count) = 0;
    virtual bool WriteUCharArray(const unsigned char* values, unsigned count) = 0;
    virtual bool WriteCharArray(const char* values, unsigned count) = 0;
    virtual bool WriteBoolArray(const bool* values, unsigned count) = 0;

    virtual bool WriteDouble(const double* value) = 0;
    virtual bool WriteFloat(const float* value) = 0;
    virtual bool WriteInt(const int* value) = 0;
    virtual bool WriteUInt(const unsigned int* value) = 0;
    virtual bool WriteShort(const short* value) = 0;
    virtual bool WriteUShort(const unsigned short* value) = 0;
    virtual bool WriteUChar(const unsigned char* value) = 0;
    virtual bool WriteChar(const char* value) = 0;
    virtual bool WriteBool(const bool* value) = 0;

    // WriteUInt of the length, then WriteCharArray of the characters; false when either fails (or the
    // text is longer than 2^32 - 1 characters).
    virtual bool WriteString(const std::string& text);

    // origin kSeekSet, kSeekCur or kSeekEnd; true when the position was set.
    virtual bool Seek(long offset, int origin) = 0;
    // The current position in bytes (-1 when unknown).
    virtual long Tell() const = 0;
    virtual bool IsEOF() const = 0;

    // Non-virtual operations.
    void SetLittleEndian(bool littleEndian) { m_littleEndian = littleEndian; }
    bool IsLittleEndian() const { return m_littleEndian; }

    // Reads the version word with ReadUInt; answers the read's result.
    bool ReadVersion();
    // Stores v as the version word and writes it with WriteUInt.
    bool WriteVersion(unsigned v);
    unsigned GetVersion() const { return m_version; }
    void SetVersion(unsigned version) { m_version = version; }

    // 0 closed, 1 read, 2 write, 3 read-write.
    int GetAccess() const { return m_access; }

    // Forward to the owned lock (false when the stream has no lock).
    bool Lock(const char* owner, bool tryOnly = false);
    void Unlock();
    // The owned lock (for LockBoth of two streams, or to read its owner); may be null only when it could
    // not be allocated.
    CCrossMutex* GetLock() const { return m_lock.get(); }

    // Bytes from the current position to the end, or -1 when the stream cannot tell (it is not open or
    // cannot seek). Leaves the position where it was. Readers use it to reject stored sizes that cannot fit.
    long GetRemaining();

protected:
    // Closed stream (access 0), little-endian flag at the machine's order, version 0, a new lock.
    CGenericFile();

    // The non-virtual form of NeedsByteSwap, for fast paths of subclasses.
    bool SwapNeeded() const { return m_littleEndian != IsLittleEndianMachine(); }

    // ReadString over the virtual ReadUInt and ReadCharArray (the length is bounded by kMaxStringLength,
    // so at most that many bytes are allocated).
    bool ReadStringThrough(std::string& text);

    int m_access = kAccessClosed;
    bool m_littleEndian = IsLittleEndianMachine();
    unsigned m_version = 0;

private:
    std::unique_ptr<CCrossMutex> m_lock;
};

} // namespace Toolbox
