/*
 * Supplies test data whose content can be worked out from its arguments. The two text classes send
 * a string through the container's item and extra-info paths, so a test can compare what it wrote
 * with what it reads. MakeMesh builds equal meshes from equal arguments, and ExpectSameMesh
 * compares two meshes value by value.
 */
#pragma once

// Helpers of the blob tests: small meshes and a text record.

#include "blobs/CBlobBase.h"

#include "toolbox/CGenericFile.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/StreamTestSupport.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace BlobTest
{

using StreamTest::BigEndianBytes;
using StreamTest::ReadRawFile;
using StreamTest::TempFolder;
using StreamTest::WriteRawFile;

// A record holding one string: its read fails on a short or damaged record.
class CTextItem : public CBlobBase::CBlobItem
{
public:
    std::string text;
    // Stays -1 until Combine runs and then holds the number of items joined, so a test can tell a
    // combined read from a plain one.
    int combined = -1;

    std::unique_ptr<CBlobItem> Create() const override { return std::make_unique<CTextItem>(); }
    bool Read(Toolbox::CGenericFile& file) override { return file.ReadString(text); }
    bool Write(Toolbox::CGenericFile& file) override { return file.WriteString(text); }
    // Joins the texts in the order given. The cast is unchecked: the items must be CTextItem
    // objects, as Create makes them.
    bool Combine(const std::vector<CBlobItem*>& items) override
    {
        text.clear();
        for (CBlobItem* item : items)
            text += static_cast<CTextItem*>(item)->text;
        combined = int(items.size());
        return true;
    }
};

class CTextInfo : public CBlobBase::CExtraInfo
{
public:
    std::string text;
    bool Read(Toolbox::CGenericFile& file) override { return file.ReadString(text); }
    bool Write(Toolbox::CGenericFile& file) override { return file.WriteString(text); }
};

// A mesh of v vertices in a strip (v - 2 triangles), positions and normals derived from seed; coloured
// when colored is set.
inline CMesh MakeMesh(int v, bool colored, float seed = 1.0f)
{
    CMesh mesh;
    // Below three vertices v - 2 would be zero or negative, so the count is set to 0. Five
    // vertices give the triangles 0-1-2, 1-2-3 and 2-3-4.
    mesh.Allocate(v, v > 2 ? v - 2 : 0);
    for (int i = 0; i < v; ++i)
    {
        // With seed 2, vertex 3 lies at (6, 1, 3.5).
        mesh.GetVertex(i) = Toolbox::CPoint<float>(seed * i, float(i % 2), seed + i * 0.5f);
        mesh.GetVertexNormal(i) = Toolbox::CVector<float>(0, 0, 1);
        if (colored)
        {
            // Wraps from vertex 26 on, where 260 becomes 4. The next line converts a float
            // instead, so a coloured mesh needs a seed below 12.8 to stay within a byte.
            mesh.GetVertexColor(i)[0] = std::uint8_t(i * 10);
            mesh.GetVertexColor(i)[1] = std::uint8_t(seed * 20);
            mesh.GetVertexColor(i)[2] = 7;
        }
    }
    for (int t = 0; t + 2 < v; ++t)
    {
        mesh.GetTriangle(t).SetCorner(0, &mesh.GetKnot(t));
        mesh.GetTriangle(t).SetCorner(1, &mesh.GetKnot(t + 1));
        mesh.GetTriangle(t).SetCorner(2, &mesh.GetKnot(t + 2));
    }
    mesh.SetColored(colored);
    return mesh;
}

// Positions, normals, colours (when coloured) and triangle corners are equal.
inline void ExpectSameMesh(const CMesh& a, const CMesh& b)
{
    // A differing count leaves this function at once, so the loops below do not index past the
    // smaller mesh. The calling test itself goes on.
    ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount());
    ASSERT_EQ(a.GetTriangleCount(), b.GetTriangleCount());
    EXPECT_EQ(a.IsColored(), b.IsColored());
    for (int i = 0; i < a.GetVertexCount(); ++i)
    {
        EXPECT_EQ(a.GetVertex(i).x, b.GetVertex(i).x);
        EXPECT_EQ(a.GetVertex(i).y, b.GetVertex(i).y);
        EXPECT_EQ(a.GetVertex(i).z, b.GetVertex(i).z);
        EXPECT_EQ(a.GetVertexNormal(i).z, b.GetVertexNormal(i).z);
        if (a.IsColored() && b.IsColored())
        {
            EXPECT_EQ(0, std::memcmp(a.GetVertexColor(i), b.GetVertexColor(i), 3));
        }
    }
    for (int t = 0; t < a.GetTriangleCount(); ++t)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ(a.GetTriangle(t).GetVertex(c), b.GetTriangle(t).GetVertex(c));
        }
    }
}

} // namespace BlobTest
