#pragma once

#include "toolbox/CGenericFile.h"

#include <cstdio>
#include <string>

namespace Toolbox
{

// The binary stream on a buffered file of the C run-time library. Access 1 opens with "rb",
// 2 with "wb", 3 with "r+b" (which does not create). A read-write stream is flushed at every change
// between reading and writing. Single values move with one run-time call of one item, arrays with one
// run-time call. IsEOF is the run-time end-of-file indicator, set only after a read tried to go past
// the end.
class CFile : public CGenericFile
{
public:
    // Closed, empty path, last operation -1, little-endian flag at the machine's order, version 0.
    CFile();
    // Closes the file as Close does.
    ~CFile() override;

    // Closes what was open, then opens path with access 1, 2 or 3. False for another access or when the
    // run-time open fails (the stream stays closed). Changes neither the little-endian flag nor the version.
    bool Open(const std::string& path, int access);

    // True with no file open (nothing changes). Otherwise closes the run-time file and resets handle,
    // path, access (0), last operation (-1), version (0) and the little-endian flag (to the machine's
    // order); answers true unless the run-time close failed (buffered data could not be written).
    bool Close() override;

    bool IsOpen() const { return m_file != nullptr; }
    // Hands buffered writes to the system (they then survive the end of the process). False when no file
    // is open or the flush fails.
    bool Flush();
    const std::string& GetPath() const { return m_path; }

    bool WriteByteOrderMark() override;
    bool ReadByteOrderMark() override;

    bool ReadDoubleArray(double* values, unsigned count) override;
    bool ReadFloatArray(float* values, unsigned count) override;
    bool ReadIntArray(int* values, unsigned count) override;
    bool ReadUIntArray(unsigned int* values, unsigned count) override;
    bool ReadShortArray(short* values, unsigned count) override;
    bool ReadUShortArray(unsigned short* values, unsigned count) override;
    bool ReadUCharArray(unsigned char* values, unsigned count) override;
    bool ReadCharArray(char* values, unsigned count) override;
    bool ReadBoolArray(bool* values, unsigned count) override;

    bool ReadDouble(double* value) override;
    bool ReadFloat(float* value) override;
    bool ReadInt(int* value) override;
    bool ReadUInt(unsigned int* value) override;
    bool ReadShort(short* value) override;
    bool ReadUShort(unsigned short* value) override;
    bool ReadUChar(unsigned char* value) override;
    bool ReadChar(char* value) override;
    bool ReadBool(bool* value) override;

    bool ReadString(std::string& text) override;

    bool WriteDoubleArray(const double* values, unsigned count) override;
    bool WriteFloatArray(const float* values, unsigned count) override;
    bool WriteIntArray(const int* values, unsigned count) override;
    bool WriteUIntArray(const unsigned int* values, unsigned count) override;
    bool WriteShortArray(const short* values, unsigned count) override;
    bool WriteUShortArray(const unsigned short* values, unsigned count) override;
    bool WriteUCharArray(const unsigned char* values, unsigned count) override;
    bool WriteCharArray(const char* values, unsigned count) override;
    bool WriteBoolArray(const bool* values, unsigned count) override;

    bool WriteDouble(const double* value) override;
    bool WriteFloat(const float* value) override;
    bool WriteInt(const int* value) override;
    bool WriteUInt(const unsigned int* value) override;
    bool WriteShort(const short* value) override;
    bool WriteUShort(const unsigned short* value) override;
    bool WriteUChar(const unsigned char* value) override;
    bool WriteChar(const char* value) override;
    bool WriteBool(const bool* value) override;

    // False when no file is open.
    bool Seek(long offset, int origin) override;
    // -1 when no file is open.
    long Tell() const override;
    // True when no file is open (there is nothing to read).
    bool IsEOF() const override;

protected:
    // Flushes a read-write file when the direction changes; false when no file is open.
    bool BeginRead();
    bool BeginWrite();

    std::FILE* m_file = nullptr;
    std::string m_path;
    int m_lastOperation = -1; // -1 none, 0 read, 1 write

private:
    template <typename T> bool ReadValue(T* value);
    template <typename T> bool WriteValue(const T* value);
    template <typename T> bool ReadArray(T* values, unsigned count);
    template <typename T> bool WriteArray(const T* values, unsigned count);
};

} // namespace Toolbox
