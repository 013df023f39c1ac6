#include "editor/FillMorphMeshes.h"

#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
// A tetrahedron at x; with an extra triangle whose corners are all unset when unsetTriangle.
CMesh Tetrahedron(float x, bool unsetTriangle)
{
    CMesh mesh;
    std::vector<Toolbox::CPoint<float>> vertices{{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}, {x, 0, 1}};
    const std::vector<std::array<int, 3>> triangles{{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    EXPECT_TRUE(mesh.AssignGeometry(std::move(vertices), {}, triangles));
    if (unsetTriangle)
        mesh.AddTriangle();
    return mesh;
}

// Expects target's triangles from firstTriangle on to be source's with set corners raised by offset.
void ExpectTriangles(const CMesh& source, const CMesh& target, int firstTriangle, int offset,
                     const std::string& what)
{
    for (int i = 0; i < source.GetTriangleCount(); ++i)
        for (int c = 0; c < 3; ++c)
        {
            const int corner = source.GetTriangle(i).GetVertex(c);
            EXPECT_EQ(target.GetTriangle(firstTriangle + i).GetVertex(c), corner < 0 ? -1 : corner + offset)
                << what << " triangle " << i << " corner " << c;
        }
}
} // namespace

// The red surface is A at its moved positions, the blue one B where it stands, the combined one both with
// B's corners after A's vertices; adjacency agrees with the triangles, and an unset corner stays unset.
TEST(FillMorphMeshesTest, SurfacesTakeBothSpecimensTrianglesAndPositions)
{
    struct Case
    {
        const char* name;
        bool unsetInA;
        bool unsetInB;
    };
    for (const Case& c :
         {Case{"all set", false, false}, Case{"unset in A", true, false}, Case{"unset in B", false, true}})
    {
        SCOPED_TRACE(c.name);
        const CMesh a = Tetrahedron(0, c.unsetInA);
        const CMesh b = Tetrahedron(3, c.unsetInB);
        CSimplePointSet movedA;
        for (int i = 0; i < a.GetVertexCount(); ++i)
            movedA.AddPoint(a.GetVertex(i) + Toolbox::CVector<float>(0, 0, 10), false, 0);
        CMesh red;
        CMesh blue;
        CMesh combined;
        FillMorphMeshes(a, b, movedA, CSimplePointSet(), red, blue, combined);

        ASSERT_EQ(red.GetTriangleCount(), a.GetTriangleCount());
        ASSERT_EQ(blue.GetTriangleCount(), b.GetTriangleCount());
        ASSERT_EQ(combined.GetVertexCount(), 8);
        ASSERT_EQ(combined.GetTriangleCount(), a.GetTriangleCount() + b.GetTriangleCount());
        ExpectTriangles(a, red, 0, 0, "red");
        ExpectTriangles(b, blue, 0, 0, "blue");
        ExpectTriangles(a, combined, 0, 0, "combined A");
        ExpectTriangles(b, combined, a.GetTriangleCount(), 4, "combined B");
        for (const CMesh* mesh : {&red, &blue, &combined})
        {
            std::string why;
            EXPECT_TRUE(mesh->IsValid(&why)) << why;
        }
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(red.GetVertex(i).z, a.GetVertex(i).z + 10) << i;
            EXPECT_EQ(combined.GetVertex(i).z, a.GetVertex(i).z + 10) << i;
            EXPECT_EQ(blue.GetVertex(i).x, b.GetVertex(i).x) << i;
            EXPECT_EQ(combined.GetVertex(4 + i).x, b.GetVertex(i).x) << i;
        }
    }
}
