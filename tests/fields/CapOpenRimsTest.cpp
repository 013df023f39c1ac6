#include "fields/CapOpenRims.h"
#include "fields/LatticeWinding.h"
#include "fields/LooseTriangles.h"
#include "fields/SparseDistanceField.h"
#include "FieldTestMeshes.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/OrientTriangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

using namespace FieldTestMeshes;

namespace
{

// An octagonal prism of radius 1 from z = -1 (closed by a fan) up to an open rim whose corners alternate
// between z = 1 and z = 0.6: a scan open at one end whose rim zigzags about its plane z = 0.8.
CMesh Crown()
{
    constexpr int n = 8;
    std::vector<std::array<float, 3>> p;
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i < n; ++i)
        {
            const double a = 2 * M_PI * i / n;
            p.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)),
                         ring == 0 ? -1.0f : (i % 2 ? 0.6f : 1.0f)});
        }
    p.push_back({0, 0, -1});
    std::vector<Corners> t;
    for (int i = 0; i < n; ++i)
    {
        const int j = (i + 1) % n;
        t.push_back({i, j, n + j});
        t.push_back({i, n + j, n + i});
        t.push_back({2 * n, j, i});
    }
    return MakeMesh(p, t);
}

// The cube less the triangles for which dropped(triangle index, cube) holds.
CMesh CubeLess(const std::function<bool(int, const CMesh&)>& dropped)
{
    CMesh cube = Cube();
    std::vector<std::array<float, 3>> p;
    for (int v = 0; v < cube.GetVertexCount(); ++v)
        p.push_back({cube.GetVertex(v).x, cube.GetVertex(v).y, cube.GetVertex(v).z});
    std::vector<Corners> t;
    for (int j = 0; j < cube.GetTriangleCount(); ++j)
        if (!dropped(j, cube))
            t.push_back({cube.GetTriangle(j).GetVertex(0), cube.GetTriangle(j).GetVertex(1),
                         cube.GetTriangle(j).GetVertex(2)});
    return MakeMesh(p, t);
}

// The cube less its top face at z = 1.
CMesh OpenCube()
{
    return CubeLess(
        [](int j, const CMesh& cube)
        {
            const TRI& tri = cube.GetTriangle(j);
            return cube.GetVertex(tri.GetVertex(0)).z > 0 && cube.GetVertex(tri.GetVertex(1)).z > 0 &&
                   cube.GetVertex(tri.GetVertex(2)).z > 0;
        });
}

// The cube less its triangles {4, 5, 6} (on z = 1) and {3, 7, 5} (on x = 1): two holes whose rims meet at
// corner 5 only, so that the rim passes that corner twice.
CMesh CubeWithHolesMeetingAtACorner()
{
    return CubeLess([](int j, const CMesh&) { return j == 2 || j == 11; });
}

void Arrays(const CMesh& mesh, std::vector<float>& vertices, std::vector<int>& triangles)
{
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        for (int k = 0; k < 3; ++k)
            vertices.push_back(mesh.GetVertex(v)[k]);
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        for (int k = 0; k < 3; ++k)
            triangles.push_back(mesh.GetTriangle(t).GetVertex(k));
}

} // namespace

// Each open rim of a closed surface with holes gets a cap over its own corners that makes the mesh closed
// and consistently oriented, facing out of it across the rim's plane; closed meshes and sheets get none.
TEST(CapOpenRimsTest, RimsOfHolesAreCappedFacingOutAndSheetsAreNot)
{
    struct Case
    {
        const char* name;
        CMesh mesh;
        int capped;           // triangles added (-1: some)
        float normal[3];      // the cap's facing (NaN: not checked)
        float offset;         // its plane's (NaN: not checked)
    };
    Case cases[] = {{"closed cube", Cube(), 0, {}, 0},
                    {"square sheet", Square(), 0, {}, 0},
                    {"cube open at the top", OpenCube(), 2, {0, 0, 1}, 1},
                    {"hemisphere", Hemisphere(4), -1, {0, 0, -1}, NAN},
                    {"crown", Crown(), 6, {0, 0, 1}, 0.8f},
                    {"holes meeting at a corner", CubeWithHolesMeetingAtACorner(), 2, {NAN}, NAN}};
    for (Case& c : cases)
    {
        std::vector<float> vertices;
        std::vector<int> triangles;
        Arrays(c.mesh, vertices, triangles);
        const std::size_t before = triangles.size();
        std::vector<CapPlane> planes;
        const int added = CapOpenRims(vertices, triangles, planes);
        EXPECT_EQ(triangles.size(), before + 3 * static_cast<std::size_t>(added)) << c.name;
        EXPECT_EQ(planes.size(), static_cast<std::size_t>(added)) << c.name;
        if (c.capped >= 0)
            EXPECT_EQ(c.capped, added) << c.name;
        else
            EXPECT_GT(added, 0) << c.name;
        if (added == 0)
            continue;
        // Closed and oriented: every directed edge once, each with its reverse.
        std::map<std::pair<int, int>, int> uses;
        for (std::size_t t = 0; t < triangles.size(); t += 3)
            for (int k = 0; k < 3; ++k)
                ++uses[{triangles[t + k], triangles[t + (k + 1) % 3]}];
        for (const auto& [edge, count] : uses)
        {
            EXPECT_EQ(1, count) << c.name;
            EXPECT_TRUE(uses.count({edge.second, edge.first})) << c.name;
        }
        for (const CapPlane& plane : planes)
        {
            if (std::isnan(c.normal[0]))
                continue;
            EXPECT_NEAR(c.normal[0], plane.normal.x, 1e-5) << c.name;
            EXPECT_NEAR(c.normal[1], plane.normal.y, 1e-5) << c.name;
            EXPECT_NEAR(c.normal[2], plane.normal.z, 1e-5) << c.name;
            if (!std::isnan(c.offset))
            {
                EXPECT_NEAR(c.offset, plane.offset, 1e-5) << c.name;
            }
        }
    }
}

// The blend field of a scan open at one end, whose rim zigzags about its plane, knows every node's side:
// inside the prism below the rim's plane, outside everywhere around it and beyond the plane, also between
// the rim's teeth. Nodes nearest to the cap are marked.
TEST(CapOpenRimsTest, AnOpenScansBlendFieldIsClosedAtItsRimsPlane)
{
    const float box[6] = {-2, 2, -2, 2, -2, 2};
    const int size[3] = {41, 41, 41};
    SparseDistanceField field;
    ASSERT_TRUE(field.ComputeForBlending(Crown(), box, size, 0.9f, 0.2f));
    const auto& sides = field.GetSideGrid();
    const auto& caps = field.GetCapGrid();
    int unknown = 0, wrong = 0, checked = 0;
    field.GetClosestPointGrid().ForEachSet(
        [&](int i, int j, int k, const ads::FixedArray<3, float>& p)
        {
            const Toolbox::CVector<float> v(p[0], p[1], p[2]);
            const float x = -2 + 0.1f * i, y = -2 + 0.1f * j, z = -2 + 0.1f * k;
            if (!sides.IsSet(i, j, k))
            {
                ++unknown;
                return;
            }
            const float r = std::sqrt(x * x + y * y);
            const bool inside = r < 0.85f && z > -0.85f && z < 0.65f;
            const bool outside = r > 1.1f || z < -1.1f || (r < 0.85f && z > 0.95f);
            if (!inside && !outside)
                return;
            ++checked;
            wrong += (v.Dot(sides.Get(i, j, k)) > 0) != inside ? 1 : 0;
        });
    EXPECT_EQ(0, unknown);
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(0, wrong);
    EXPECT_TRUE(caps.IsSet(20, 20, 31));   // (0, 0, 1.1): nearest to the cap
    EXPECT_FALSE(caps.IsSet(20, 20, 15));  // (0, 0, -0.5): nearest to the walls
    EXPECT_FALSE(caps.IsSet(34, 20, 15));  // (1.4, 0, -0.5)
}

// The decimated copy of the bunny (fins on its non-manifold edges, a fold under the belly) cut across x 12
// Medium voxels in from its end (every triangle with a corner short of it taken away), through a fin: the
// cut's rim is one loop and gets one cap across the cut, facing out along -x, and the capped scan less its
// hanging fins is closed and oriented, so that its sides are told by winding numbers, which the fold
// cannot fool.
TEST(CapOpenRimsTest, ACutThroughADecimationsFinIsCappedWhole)
{
    CMesh scan;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/average-decimated/lapin_décimé.ply", scan,
                                CProgressManager(), error))
        << error;
    std::vector<float> vertices;
    std::vector<int> all, triangles;
    Arrays(scan, vertices, all);
    float lowest = INFINITY;
    for (std::size_t v = 0; v < vertices.size(); v += 3)
        lowest = std::min(lowest, vertices[v]);
    const float cut = lowest + 12 * 0.00169f;
    for (std::size_t t = 0; t < all.size(); t += 3)
        if (vertices[3 * all[t]] >= cut && vertices[3 * all[t + 1]] >= cut && vertices[3 * all[t + 2]] >= cut)
            triangles.insert(triangles.end(), all.begin() + static_cast<std::ptrdiff_t>(t),
                             all.begin() + static_cast<std::ptrdiff_t>(t) + 3);
    ASSERT_FALSE(OrientClosedParts(vertices, triangles).Undecided());
    std::vector<CapPlane> planes;
    EXPECT_GT(CapOpenRims(vertices, triangles, planes), 0);
    for (const CapPlane& plane : planes)
        EXPECT_LT(plane.normal.x, -0.9f);
    EXPECT_TRUE(IsClosedAndOriented(ClosedBeneathStrays(vertices, triangles)));
}
