/*
 * Rim counts and flags are checked on a closed and an open mesh, each with shared vertices and
 * with a separate vertex for every triangle corner. CornersApart builds the second form, where no
 * two triangles share an index, so the expected counts hold only if corners at one position are
 * treated as joined. The flags come back one per vertex, and their sum must equal the returned
 * count.
 */
#include "transfer/MarkRimVertices.h"

#include "TransferTestMeshes.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{

// The mesh with every triangle's corners kept apart, as an STL file stores them.
CMesh CornersApart(const CMesh& mesh)
{
    std::vector<Toolbox::CPoint<float>> points;
    std::vector<std::array<int, 3>> triangles;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const int base = static_cast<int>(points.size());
        for (int c = 0; c < 3; ++c)
            points.push_back(mesh.GetVertex(mesh.GetTriangle(t).GetVertex(c)));
        triangles.push_back({base, base + 1, base + 2});
    }
    return MakeMesh(points, triangles);
}

TEST(MarkRimVerticesTest, OnlyTheEndsOfEdgesOfOneTriangleLieOnARim)
{
    struct Case
    {
        const char* name;
        CMesh mesh;
        int rim;
    };
    const CMesh grid = MakeGridMesh(4, 1.0f);
    // Split up, the sheet's 18 triangles have 54 corners. Each of the 4 inner vertices is a corner
    // of 6 triangles, so 24 copies lie off the rim and 30 on it.
    const Case cases[] = {{"closed octahedron", MakeOctahedron(), 0},
                          {"its corners apart, as in an STL file", CornersApart(MakeOctahedron()), 0},
                          {"4 x 4 sheet", grid, 12},
                          {"the sheet's corners apart", CornersApart(grid), 3 * 2 * 9 - 4 * 6}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<char> rim;
        EXPECT_EQ(c.rim, MarkRimVertices(c.mesh, rim));
        ASSERT_EQ(rim.size(), static_cast<std::size_t>(c.mesh.GetVertexCount()));
        EXPECT_EQ(c.rim, std::accumulate(rim.begin(), rim.end(), 0));
    }
    // On the sheet the rim is its border: the four inner vertices are not on it.
    std::vector<char> rim;
    MarkRimVertices(grid, rim);
    for (const int inner : {5, 6, 9, 10})
        EXPECT_EQ(0, rim[static_cast<std::size_t>(inner)]) << inner;
}

} // namespace
