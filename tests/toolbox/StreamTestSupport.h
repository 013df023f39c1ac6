#pragma once

// Helpers for the stream tests: temporary folders and byte arrays built by hand.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "toolbox/CGenericFile.h"

namespace StreamTest
{

// A fresh folder under the system's temporary folder, removed with its contents at the end of the scope.
class TempFolder
{
public:
    TempFolder()
    {
        static std::atomic<int> counter{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        m_path = std::filesystem::temp_directory_path() /
                 ("tessorel-streams-" + std::to_string(::getpid()) + "-" + std::to_string(stamp) + "-" +
                  std::to_string(counter++));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Writes bytes to a file with the run-time library alone.
inline void WriteRawFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

inline std::vector<unsigned char> ReadRawFile(const std::string& path)
{
    std::vector<unsigned char> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    unsigned char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

// Appends values in big-endian byte order, byte by byte, independent of the machine and of the streams.
class BigEndianBytes
{
public:
    BigEndianBytes& Bytes(std::initializer_list<unsigned char> bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes);
        return *this;
    }
    BigEndianBytes& U16(std::uint16_t v)
    {
        return Bytes({static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
    }
    BigEndianBytes& U32(std::uint32_t v)
    {
        return Bytes({static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                      static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
    }
    BigEndianBytes& U64(std::uint64_t v)
    {
        U32(static_cast<std::uint32_t>(v >> 32));
        return U32(static_cast<std::uint32_t>(v));
    }
    BigEndianBytes& Text(const std::string& text)
    {
        U32(static_cast<std::uint32_t>(text.size()));
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    const std::vector<unsigned char>& Get() const { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
};

// The big-endian sample of the stream tests: the mark 04 03 02 01 and values whose bytes are spelled out.
//   int 0x12345678, int -2, unsigned 0xDEADBEEF, short 0x0102, short -3, unsigned short 0xBEEF,
//   double 1.5 (3F F8 00..), double -2.25 (C0 02 00..), float 0.5 (3F 00 00 00), string "ab",
//   empty string, int array {1, -1, 256}, double array {1.0, 0.25}, short array {1, 2},
//   char 'x', unsigned char 0xFE, bool 1.
inline std::vector<unsigned char> BigEndianSample()
{
    BigEndianBytes b;
    b.Bytes({0x04, 0x03, 0x02, 0x01});
    b.Bytes({0x12, 0x34, 0x56, 0x78});
    b.Bytes({0xFF, 0xFF, 0xFF, 0xFE});
    b.Bytes({0xDE, 0xAD, 0xBE, 0xEF});
    b.Bytes({0x01, 0x02});
    b.Bytes({0xFF, 0xFD});
    b.Bytes({0xBE, 0xEF});
    b.Bytes({0x3F, 0xF8, 0, 0, 0, 0, 0, 0});
    b.Bytes({0xC0, 0x02, 0, 0, 0, 0, 0, 0});
    b.Bytes({0x3F, 0x00, 0x00, 0x00});
    b.Bytes({0, 0, 0, 2, 'a', 'b'});
    b.Bytes({0, 0, 0, 0});
    b.Bytes({0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0});
    b.Bytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0x3F, 0xD0, 0, 0, 0, 0, 0, 0});
    b.Bytes({0, 1, 0, 2});
    b.Bytes({'x', 0xFE, 0x01});
    return b.Get();
}

// Reads BigEndianSample through any stream positioned at its start, checking every value.
inline void ExpectBigEndianSample(Toolbox::CGenericFile& file)
{
    ASSERT_TRUE(file.ReadByteOrderMark());
    EXPECT_FALSE(file.IsLittleEndian());
    EXPECT_EQ(Toolbox::IsLittleEndianMachine(), file.NeedsByteSwap());
    int i = 0;
    ASSERT_TRUE(file.ReadInt(&i));
    EXPECT_EQ(0x12345678, i);
    ASSERT_TRUE(file.ReadInt(&i));
    EXPECT_EQ(-2, i);
    unsigned u = 0;
    ASSERT_TRUE(file.ReadUInt(&u));
    EXPECT_EQ(0xDEADBEEFu, u);
    short s = 0;
    ASSERT_TRUE(file.ReadShort(&s));
    EXPECT_EQ(0x0102, s);
    ASSERT_TRUE(file.ReadShort(&s));
    EXPECT_EQ(-3, s);
    unsigned short us = 0;
    ASSERT_TRUE(file.ReadUShort(&us));
    EXPECT_EQ(0xBEEF, us);
    double d = 0;
    ASSERT_TRUE(file.ReadDouble(&d));
    EXPECT_EQ(1.5, d);
    ASSERT_TRUE(file.ReadDouble(&d));
    EXPECT_EQ(-2.25, d);
    float f = 0;
    ASSERT_TRUE(file.ReadFloat(&f));
    EXPECT_EQ(0.5f, f);
    std::string text = "old";
    ASSERT_TRUE(file.ReadString(text));
    EXPECT_EQ("ab", text);
    ASSERT_TRUE(file.ReadString(text));
    EXPECT_EQ("", text);
    int ints[3] = {};
    ASSERT_TRUE(file.ReadIntArray(ints, 3));
    EXPECT_EQ(1, ints[0]);
    EXPECT_EQ(-1, ints[1]);
    EXPECT_EQ(256, ints[2]);
    double doubles[2] = {};
    ASSERT_TRUE(file.ReadDoubleArray(doubles, 2));
    EXPECT_EQ(1.0, doubles[0]);
    EXPECT_EQ(0.25, doubles[1]);
    short shorts[2] = {};
    ASSERT_TRUE(file.ReadShortArray(shorts, 2));
    EXPECT_EQ(1, shorts[0]);
    EXPECT_EQ(2, shorts[1]);
    char c = 0;
    ASSERT_TRUE(file.ReadChar(&c));
    EXPECT_EQ('x', c);
    unsigned char uc = 0;
    ASSERT_TRUE(file.ReadUChar(&uc));
    EXPECT_EQ(0xFE, uc);
    bool flag = false;
    ASSERT_TRUE(file.ReadBool(&flag));
    EXPECT_TRUE(flag);
    // Nothing is left.
    EXPECT_FALSE(file.ReadUChar(&uc));
    EXPECT_TRUE(file.IsEOF());
}

// Writes the values of BigEndianSample through any stream in big-endian order (after a mark written by
// hand), for comparing the stream's bytes with the sample.
inline void WriteBigEndianSample(Toolbox::CGenericFile& file)
{
    const unsigned char mark[4] = {4, 3, 2, 1};
    ASSERT_TRUE(file.WriteUCharArray(mark, 4));
    file.SetLittleEndian(false);
    const int i1 = 0x12345678, i2 = -2;
    const unsigned u = 0xDEADBEEFu;
    const short s1 = 0x0102, s2 = -3;
    const unsigned short us = 0xBEEF;
    const double d1 = 1.5, d2 = -2.25;
    const float f = 0.5f;
    const int ints[3] = {1, -1, 256};
    const double doubles[2] = {1.0, 0.25};
    const short shorts[2] = {1, 2};
    const char c = 'x';
    const unsigned char uc = 0xFE;
    const bool flag = true;
    EXPECT_TRUE(file.WriteInt(&i1));
    EXPECT_TRUE(file.WriteInt(&i2));
    EXPECT_TRUE(file.WriteUInt(&u));
    EXPECT_TRUE(file.WriteShort(&s1));
    EXPECT_TRUE(file.WriteShort(&s2));
    EXPECT_TRUE(file.WriteUShort(&us));
    EXPECT_TRUE(file.WriteDouble(&d1));
    EXPECT_TRUE(file.WriteDouble(&d2));
    EXPECT_TRUE(file.WriteFloat(&f));
    EXPECT_TRUE(file.WriteString("ab"));
    EXPECT_TRUE(file.WriteString(""));
    EXPECT_TRUE(file.WriteIntArray(ints, 3));
    EXPECT_TRUE(file.WriteDoubleArray(doubles, 2));
    EXPECT_TRUE(file.WriteShortArray(shorts, 2));
    EXPECT_TRUE(file.WriteChar(&c));
    EXPECT_TRUE(file.WriteUChar(&uc));
    EXPECT_TRUE(file.WriteBool(&flag));
    // The caller's arrays are unchanged by the swapped writes.
    EXPECT_EQ(256, ints[2]);
    EXPECT_EQ(0.25, doubles[1]);
}

} // namespace StreamTest
