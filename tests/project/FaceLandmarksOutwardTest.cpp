// A landmark on a scan stored inside out keeps the side of the triangle it lies on once the scan is turned
// to face outward, also on a thin wall whose nearest vertex lies on the far face.
#include "ProjectTestSupport.h"
#include "common/MeshVolume.h"

#include "project/CMeshData.h"
#include "project/CMeshName.h"
#include "project/FaceLandmarksOutward.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace
{

using Point = Toolbox::CPoint<float>;

// A closed slab over the square [-1, 1]^2, kThickness thick: its top one flat face of six triangles
// between the eight points of its rim (corners and mid-edges), its bottom a fan around a vertex at its
// centre, right under the top's middle. Its triangles face inward (a scan stored inside out).
constexpr float kThickness = 0.02f;

CMesh InsideOutSlab()
{
    const float rim[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    std::vector<Point> vertices;
    for (const float z : {kThickness, 0.0f})
        for (const auto& p : rim)
            vertices.emplace_back(p[0], p[1], z);
    vertices.emplace_back(0, 0, 0); // 16: the bottom's centre
    std::vector<std::array<int, 3>> triangles;
    for (int i = 2; i < 8; ++i) // the top: a fan from the mid-edge 1
        triangles.push_back({1, i, (i + 1) % 8});
    for (int i = 0; i < 8; ++i)
    {
        const int j = (i + 1) % 8;
        triangles.push_back({16, 8 + j, 8 + i}); // the bottom
        triangles.push_back({i, 8 + i, 8 + j});  // the side
        triangles.push_back({i, 8 + j, j});
    }
    CMesh mesh;
    mesh.Allocate(static_cast<int>(vertices.size()), static_cast<int>(triangles.size()));
    for (std::size_t v = 0; v < vertices.size(); ++v)
        mesh.GetVertex(static_cast<int>(v)) = vertices[v];
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
            mesh.GetTriangle(static_cast<int>(t)).SetCorner(k, &mesh.GetKnot(triangles[t][k]));
    // Turned over wholly when the winding above made it face outward.
    if (SignedVolume(mesh) > 0)
        for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        {
            constexpr int kReverse[3] = {0, 2, 1};
            mesh.GetTriangle(t).Permute(kReverse);
        }
    return mesh;
}

} // namespace

TEST(FaceLandmarksOutwardTest, ALandmarkTakesTheSideOfTheTriangleItLiesOnNotOfItsNearestVertex)
{
    StreamTest::TempFolder folder;
    const CMesh slab = InsideOutSlab();
    ASSERT_LT(SignedVolume(slab), 0);
    {
        std::unique_ptr<CMeshBlend::CMeshName> file(
            CMeshBlend::CMeshName::Create(folder.File(""), "slab.ply"));
        ASSERT_TRUE(file->SaveMesh(slab));
    }
    CMeshBlend::CMeshData specimen;
    specimen.SetStorage(CMeshBlend::CMeshName::Create(folder.File(""), "slab.ply"));
    ASSERT_TRUE(specimen.LoadMesh());
    EXPECT_EQ(slab.GetTriangleCount(), specimen.GetOrientation().turned);
    EXPECT_GT(SignedVolume(specimen.GetMesh()), 0);
    // Placed on the top face of the scan as stored: its normal is the stored top's, facing down. Its
    // nearest vertex is the bottom's centre, whose normal faces down once the scan faces outward.
    const struct
    {
        Point position;
        float storedZ, turnedZ;
    } landmarks[] = {
        {{0.1f, 0.05f, kThickness}, -1, 1}, {{-0.2f, 0.1f, 0}, 1, -1}, {{0.3f, 0.3f, kThickness}, 1, 1}};
    for (const auto& l : landmarks)
    {
        CLandmarkPoint point;
        point.position = l.position;
        point.normal = Toolbox::CVector<float>(0, 0, l.storedZ);
        specimen.GetLandmarks().FindOrAddPoint(point, 0);
    }
    EXPECT_EQ(2, FaceLandmarksOutward(specimen));
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(landmarks[p].turnedZ, specimen.GetLandmarks().GetPoint(p).normal.z) << p;
}
