#pragma once

// Helpers of the landmark tests: landmark sets built by hand, stream bytes spelled out, comparisons.

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMemoryFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace LandmarkTest
{

// Appends stream values byte by byte in the chosen byte order, independent of the stream classes.
class StreamBytes
{
public:
    explicit StreamBytes(bool bigEndian = false) : m_bigEndian(bigEndian) {}

    StreamBytes& Raw(std::initializer_list<unsigned char> bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes);
        return *this;
    }
    // The byte-order mark (the int 0x04030201 in this order) and a version word.
    StreamBytes& Start(unsigned version)
    {
        if (m_bigEndian)
            Raw({4, 3, 2, 1});
        else
            Raw({1, 2, 3, 4});
        return U32(version);
    }
    StreamBytes& U32(std::uint32_t v)
    {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        if (m_bigEndian)
            Raw({b[3], b[2], b[1], b[0]});
        else
            Raw({b[0], b[1], b[2], b[3]});
        return *this;
    }
    StreamBytes& I32(int v) { return U32(static_cast<std::uint32_t>(v)); }
    StreamBytes& F32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return U32(bits);
    }
    StreamBytes& Bool(bool v) { return Raw({static_cast<unsigned char>(v ? 1 : 0)}); }
    StreamBytes& Str(const std::string& text)
    {
        U32(static_cast<std::uint32_t>(text.size()));
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    StreamBytes& Zeros(int n)
    {
        m_bytes.insert(m_bytes.end(), static_cast<std::size_t>(n), 0);
        return *this;
    }
    std::size_t Size() const { return m_bytes.size(); }
    const std::vector<unsigned char>& Get() const { return m_bytes; }

private:
    bool m_bigEndian;
    std::vector<unsigned char> m_bytes;
};

inline CLandmarkPoint MakePoint(float x, float y, float z)
{
    CLandmarkPoint point;
    point.position = Toolbox::CPoint<float>(x, y, z);
    point.normal = Toolbox::CVector<float>(0, 0, 1);
    return point;
}

// A set of n points at (i, 2i, 3i), none missing, added through FindOrAddPoint.
inline CLandmarkData SetWithPoints(int n)
{
    CLandmarkData set;
    for (int i = 0; i < n; ++i)
        set.FindOrAddPoint(MakePoint(float(i), float(2 * i), float(3 * i)), -1.0f);
    return set;
}

// The point indices a primitive holds, in its own order.
inline std::vector<int> IndicesOf(const CLandmarkElement& element)
{
    std::vector<int> indices;
    element.CollectPointIndices(indices);
    return indices;
}

// The x coordinate of every point, which SetWithPoints makes equal to the point's original index.
inline std::vector<float> PointXs(const CLandmarkData& set)
{
    std::vector<float> xs;
    for (const CLandmarkPoint& point : set.GetPoints())
        xs.push_back(point.position.x);
    return xs;
}

// The set's stream bytes.
inline std::vector<unsigned char> StreamOf(const CLandmarkData& set)
{
    Toolbox::CMemoryFile file;
    EXPECT_TRUE(set.Write(file));
    const unsigned char* data = file.GetBuffer();
    return std::vector<unsigned char>(data, data + file.Tell());
}

// Reads bytes into set. Out: newer - the newer-version flag.
inline bool ReadBytes(const std::vector<unsigned char>& bytes, CLandmarkData& set, bool& newer)
{
    Toolbox::CMemoryFile file;
    EXPECT_TRUE(file.Assign(bytes.data(), bytes.size()));
    return set.Read(file, newer);
}

// A set with every kind of primitive, correspondences with pairs of every kind, groups, a base plane
// and an atlas with placed and floating pairs.
CLandmarkData FullSet();

// Asserts that set passes IsValid and shows why not.
#define EXPECT_LANDMARKS_VALID(set)                                                                                \
    do                                                                                                             \
    {                                                                                                              \
        std::string why_;                                                                                          \
        EXPECT_TRUE((set).IsValid(&why_)) << why_;                                                                 \
    } while (false)

} // namespace LandmarkTest
