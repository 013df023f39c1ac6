#pragma once

// Helpers for the mesh file tests: memory files from bytes, binary fixtures built value by value in
// either byte order, and mesh comparisons that name the first mismatch.

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/MeshGenerator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace MeshFileTest
{

// Tolerance for positions that went through a file as float32 or as "%1.7f" text.
constexpr float kPositionTolerance = 1e-6f;

// A memory file holding exactly bytes, rewound.
inline void Fill(Toolbox::CMemoryFile& file, const std::string& bytes)
{
    ASSERT_TRUE(file.Assign(bytes.data(), bytes.size()));
}

// The bytes written into a memory file so far (up to its cursor).
inline std::string Written(const Toolbox::CMemoryFile& file)
{
    if (file.Tell() <= 0)
        return std::string();
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()),
                       static_cast<std::size_t>(file.Tell()));
}

// Reads bytes as PLY into mesh.
inline bool ReadPly(const std::string& bytes, CMesh& mesh, std::string& error)
{
    Toolbox::CMemoryFile file;
    file.Assign(bytes.data(), bytes.size());
    return CPlyFile::Read(file, mesh, false, CProgressManager(), error);
}

// Writes mesh as PLY in the byte order asked for and returns the bytes.
inline std::string WritePly(const CMesh& mesh, bool littleEndian)
{
    Toolbox::CMemoryFile file;
    file.SetLittleEndian(littleEndian);
    std::string error;
    EXPECT_TRUE(CPlyFile::Write(file, mesh, true, CProgressManager(), error)) << error;
    return Written(file);
}

// Appends text and values in a chosen byte order, independent of the stream classes.
class CBytes
{
public:
    explicit CBytes(bool littleEndian = true) : m_littleEndian(littleEndian) {}

    CBytes& Text(const std::string& text)
    {
        m_bytes += text;
        return *this;
    }
    template <typename T> CBytes& Value(T value)
    {
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        const bool machineLittle = std::endian::native == std::endian::little;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            m_bytes.push_back(
                static_cast<char>(raw[m_littleEndian == machineLittle ? i : sizeof(T) - 1 - i]));
        return *this;
    }
    CBytes& Floats(std::initializer_list<float> values)
    {
        for (float v : values)
            Value(v);
        return *this;
    }
    const std::string& Get() const { return m_bytes; }

private:
    bool m_littleEndian;
    std::string m_bytes;
};

// The triangle's corners rotated so that the smallest index comes first (orientation kept).
inline MeshGenerator::Triangle Canonical(MeshGenerator::Triangle t)
{
    while (t[0] > t[1] || t[0] > t[2])
        t = {t[1], t[2], t[0]};
    return t;
}

// Checks counts, positions, triangles (corner for corner unless rotations are allowed) and, when asked,
// colours of actual against expected; reports the first mismatch of each kind.
inline void ExpectMeshMatches(const MeshGenerator::CGeneratedMesh& expected, const CMesh& actual, bool colors,
                              bool allowRotation = false, float tolerance = kPositionTolerance)
{
    SCOPED_TRACE(expected.name);
    ASSERT_EQ(static_cast<int>(expected.vertices.size()), actual.GetVertexCount());
    ASSERT_EQ(static_cast<int>(expected.triangles.size()), actual.GetTriangleCount());
    for (int i = 0; i < actual.GetVertexCount(); ++i)
    {
        const Toolbox::CPoint<float>& a = actual.GetVertex(i);
        const Toolbox::CPoint<float>& e = expected.vertices[i];
        if (std::abs(a.x - e.x) > tolerance || std::abs(a.y - e.y) > tolerance ||
            std::abs(a.z - e.z) > tolerance)
        {
            ADD_FAILURE() << "vertex " << i << ": expected (" << e.x << ", " << e.y << ", " << e.z
                          << "), got (" << a.x << ", " << a.y << ", " << a.z << ")";
            break;
        }
    }
    for (int j = 0; j < actual.GetTriangleCount(); ++j)
    {
        const TRI& t = actual.GetTriangle(j);
        MeshGenerator::Triangle got = {t.GetVertex(0), t.GetVertex(1), t.GetVertex(2)};
        MeshGenerator::Triangle want = expected.triangles[j];
        if (allowRotation)
        {
            got = Canonical(got);
            want = Canonical(want);
        }
        if (got != want)
        {
            ADD_FAILURE() << "triangle " << j << ": expected (" << want[0] << ", " << want[1] << ", "
                          << want[2] << "), got (" << got[0] << ", " << got[1] << ", " << got[2] << ")";
            break;
        }
    }
    if (!colors)
        return;
    EXPECT_TRUE(actual.IsColored());
    ASSERT_EQ(expected.vertices.size(), expected.colors.size())
        << "the expected mesh needs a colour per vertex";
    for (int i = 0; i < actual.GetVertexCount(); ++i)
    {
        const std::uint8_t* c = actual.GetVertexColor(i);
        const MeshGenerator::Color& e = expected.colors[i];
        if (c[0] != e[0] || c[1] != e[1] || c[2] != e[2])
        {
            ADD_FAILURE() << "colour of vertex " << i << ": expected (" << int(e[0]) << ", " << int(e[1])
                          << ", " << int(e[2]) << "), got (" << int(c[0]) << ", " << int(c[1]) << ", "
                          << int(c[2]) << ")";
            break;
        }
    }
}

// A mesh with content, to show that a failed read leaves it alone.
inline void MakeSentinelMesh(CMesh& mesh)
{
    MeshGenerator::ToMesh(MeshGenerator::MakeColoredCube(), mesh);
    mesh.Update(CProgressManager());
}

// Checks that mesh still is the sentinel cube.
inline void ExpectSentinelMesh(const CMesh& mesh)
{
    ExpectMeshMatches(MeshGenerator::MakeColoredCube(), mesh, true);
}

} // namespace MeshFileTest
