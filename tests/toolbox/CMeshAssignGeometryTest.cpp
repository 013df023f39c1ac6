#include "toolbox/CMesh.h"

#include "MeshGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace
{

// A small sphere with one extra triangle that uses a vertex twice, so that a vertex lists a triangle twice.
MeshGenerator::CGeneratedMesh MakeInput()
{
    MeshGenerator::CGeneratedMesh generated = MeshGenerator::MakeSphere(4, 6, 1.0f);
    generated.triangles.push_back({0, 0, 1});
    return generated;
}

void ExpectSameMesh(const CMesh& expected, const CMesh& actual)
{
    ASSERT_EQ(expected.GetVertexCount(), actual.GetVertexCount());
    ASSERT_EQ(expected.GetTriangleCount(), actual.GetTriangleCount());
    EXPECT_EQ(expected.IsColored(), actual.IsColored());
    ASSERT_EQ(1, actual.GetColorSetCount());
    for (int i = 0; i < expected.GetVertexCount(); ++i)
    {
        EXPECT_EQ(expected.GetVertex(i), actual.GetVertex(i)) << "vertex " << i;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(expected.GetVertexColor(i)[c], actual.GetVertexColor(i)[c]) << "vertex " << i;
        EXPECT_EQ(i, actual.GetKnot(i).GetIndex());
        EXPECT_TRUE(
            std::ranges::equal(expected.GetKnot(i).GetTriangleList(), actual.GetKnot(i).GetTriangleList()))
            << "vertex " << i;
        EXPECT_EQ(expected.GetVertexNormal(i), actual.GetVertexNormal(i)) << "vertex " << i;
    }
    for (int j = 0; j < expected.GetTriangleCount(); ++j)
    {
        EXPECT_EQ(j, actual.GetTriangle(j).GetIndex());
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(expected.GetTriangle(j).GetVertex(k), actual.GetTriangle(j).GetVertex(k));
    }
    ASSERT_EQ(expected.GetRenderTriangleCount(), actual.GetRenderTriangleCount());
    const std::vector<float> expectedRecords(expected.GetRenderBuffer(),
                                             expected.GetRenderBuffer() +
                                                 expected.GetVertexCount() * CMesh::kRenderRecordFloats);
    const std::vector<float> actualRecords(actual.GetRenderBuffer(),
                                           actual.GetRenderBuffer() +
                                               actual.GetVertexCount() * CMesh::kRenderRecordFloats);
    EXPECT_EQ(expectedRecords, actualRecords);
}

} // namespace

TEST(CMeshAssignGeometryTest, EqualsTheMeshBuiltCornerByCorner)
{
    for (const bool colored : {true, false})
    {
        SCOPED_TRACE(colored ? "coloured" : "not coloured");
        const MeshGenerator::CGeneratedMesh input = MakeInput();
        CMesh expected;
        MeshGenerator::ToMesh(input, expected, colored);
        if (!colored)
        {
            for (int i = 0; i < expected.GetVertexCount(); ++i)
                expected.GetVertexColor(i)[0] = expected.GetVertexColor(i)[1] =
                    expected.GetVertexColor(i)[2] = 0;
        }
        expected.Update(CProgressManager());

        CMesh actual;
        MeshGenerator::ToMesh(MeshGenerator::MakeColoredCube(), actual);
        actual.Update(CProgressManager());
        std::vector<Toolbox::CPoint<float>> vertices = input.vertices;
        CMesh::ColorSet colors = colored ? input.colors : CMesh::ColorSet();
        ASSERT_TRUE(actual.AssignGeometry(std::move(vertices), std::move(colors), input.triangles));
        EXPECT_EQ(actual.GetEnabledUpdateFlags() & CMesh::kUpdateAll, actual.GetUpdateFlags());
        std::string why;
        EXPECT_TRUE(actual.IsValid(&why)) << why;
        actual.Update(CProgressManager());
        ExpectSameMesh(expected, actual);
    }
}

TEST(CMeshAssignGeometryTest, RefusesInconsistentDataAndKeepsTheMesh)
{
    struct Case
    {
        const char* what;
        int colorCount;
        MeshGenerator::Triangle triangle;
    };
    const MeshGenerator::CGeneratedMesh input = MakeInput();
    const int vertexCount = static_cast<int>(input.vertices.size());
    const Case cases[] = {
        {"one colour too few", vertexCount - 1, {0, 1, 2}},
        {"a colour too many", vertexCount + 1, {0, 1, 2}},
        {"a corner past the last vertex", vertexCount, {0, 1, vertexCount}},
        {"a negative corner", 0, {-1, 1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMesh mesh;
        MeshGenerator::ToMesh(MeshGenerator::MakeColoredCube(), mesh);
        const CMesh before = mesh;
        std::vector<MeshGenerator::Triangle> triangles = input.triangles;
        triangles.push_back(c.triangle);
        CMesh::ColorSet colors(static_cast<std::size_t>(c.colorCount), CMesh::Color{1, 2, 3});
        std::vector<Toolbox::CPoint<float>> vertices = input.vertices;
        EXPECT_FALSE(mesh.AssignGeometry(std::move(vertices), std::move(colors), triangles));
        ASSERT_EQ(before.GetVertexCount(), mesh.GetVertexCount());
        ASSERT_EQ(before.GetTriangleCount(), mesh.GetTriangleCount());
        for (int i = 0; i < mesh.GetVertexCount(); ++i)
            EXPECT_EQ(before.GetVertex(i), mesh.GetVertex(i));
        for (int j = 0; j < mesh.GetTriangleCount(); ++j)
            EXPECT_EQ(before.GetTriangle(j).GetVertex(0), mesh.GetTriangle(j).GetVertex(0));
    }
}
