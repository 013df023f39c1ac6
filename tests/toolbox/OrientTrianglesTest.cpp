#include "toolbox/OrientTriangles.h"

#include "MeshGenerator.h"

#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace
{

// A hollow ball (an outer sphere facing out, an inner one facing into the cavity) and a small ball beside
// it: vertices x, y, z and triangles facing the way a closed surface with a cavity faces.
struct Solid
{
    std::vector<float> vertices;
    std::vector<int> triangles;
    int innerFirst = 0, innerEnd = 0; // the inner sphere's triangles
};

void AddSphere(Solid& solid, float radius, float shift, bool inward)
{
    const MeshGenerator::CGeneratedMesh sphere = MeshGenerator::MakeSphere(12, 16, radius);
    const int base = static_cast<int>(solid.vertices.size() / 3);
    for (const auto& p : sphere.vertices)
        solid.vertices.insert(solid.vertices.end(), {p.x + shift, p.y, p.z});
    for (const auto& t : sphere.triangles)
        solid.triangles.insert(solid.triangles.end(),
                               {base + t[0], base + t[inward ? 2 : 1], base + t[inward ? 1 : 2]});
}

Solid HollowBallAndPebble()
{
    Solid solid;
    AddSphere(solid, 2, 0, false);
    solid.innerFirst = static_cast<int>(solid.triangles.size() / 3);
    AddSphere(solid, 1, 0, true);
    solid.innerEnd = static_cast<int>(solid.triangles.size() / 3);
    AddSphere(solid, 0.3f, 5, false);
    return solid;
}

// The triangles with those turn answers true for (by index) facing the other way.
std::vector<int> Turned(std::vector<int> triangles, const std::function<bool(int)>& turn)
{
    for (std::size_t t = 0; t < triangles.size() / 3; ++t)
        if (turn(static_cast<int>(t)))
            std::swap(triangles[3 * t + 1], triangles[3 * t + 2]);
    return triangles;
}

bool Tenth(int t)
{
    return static_cast<std::uint32_t>(t) * 2654435761u % 10 == 0;
}

} // namespace

// Closed parts come out facing outward, a cavity's wall into the cavity, however their triangles faced:
// all inward, a tenth turned over, one part inside out.
TEST(OrientTrianglesTest, ClosedPartsFaceOutwardAndACavityInward)
{
    const Solid solid = HollowBallAndPebble();
    const int count = static_cast<int>(solid.triangles.size() / 3);
    int tenth = 0;
    for (int t = 0; t < count; ++t)
        tenth += Tenth(t) ? 1 : 0;
    const struct
    {
        const char* name;
        std::function<bool(int)> turn;
        int turned;
    } cases[] = {
        {"as they face", [](int) { return false; }, 0},
        {"all turned", [](int) { return true; }, count},
        {"a tenth turned", Tenth, tenth},
        {"the cavity inside out", [&](int t) { return t >= solid.innerFirst && t < solid.innerEnd; },
         solid.innerEnd - solid.innerFirst},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<int> triangles = Turned(solid.triangles, c.turn);
        const CTriangleOrientation outcome = OrientClosedParts(solid.vertices, triangles);
        EXPECT_EQ(solid.triangles, triangles);
        EXPECT_EQ(c.turned, outcome.turned);
        EXPECT_EQ(count, outcome.triangles);
        EXPECT_FALSE(outcome.Undecided());
    }
}

// An open part is left as it faces; one that faces both ways is counted, its inside not being known.
TEST(OrientTrianglesTest, OpenPartsAreLeftAndThoseFacingBothWaysCounted)
{
    Solid bowl;
    AddSphere(bowl, 1, 0, false);
    // The southern half gone: a bowl open at its rim.
    std::vector<int> kept;
    for (std::size_t t = 0; t < bowl.triangles.size() / 3; ++t)
    {
        float z = 1;
        for (int k = 0; k < 3; ++k)
            z = std::min(z, bowl.vertices[3 * static_cast<std::size_t>(bowl.triangles[3 * t + k]) + 2]);
        if (z > 0)
            kept.insert(kept.end(), bowl.triangles.begin() + 3 * t, bowl.triangles.begin() + 3 * t + 3);
    }
    for (const bool mixed : {false, true})
    {
        SCOPED_TRACE(mixed ? "facing both ways" : "facing inward");
        const std::vector<int> given = Turned(kept, [&](int t) { return mixed ? Tenth(t) : true; });
        std::vector<int> triangles = given;
        const CTriangleOrientation outcome = OrientClosedParts(bowl.vertices, triangles);
        EXPECT_EQ(given, triangles);
        EXPECT_EQ(0, outcome.turned);
        EXPECT_EQ(16, outcome.rimEdges);
        EXPECT_EQ(mixed, outcome.Undecided());
        EXPECT_EQ(mixed ? static_cast<int>(kept.size() / 3) : 0, outcome.mixedOpen);
    }
}

// On a mesh, the turned triangles' corners are put back in order and the normals follow at the next update.
TEST(OrientTrianglesTest, AnInsideOutMeshFacesOutward)
{
    MeshGenerator::CGeneratedMesh sphere = MeshGenerator::MakeSphere(8, 12, 1);
    const auto outward = sphere.triangles;
    for (auto& t : sphere.triangles)
        std::swap(t[1], t[2]);
    CMesh mesh;
    MeshGenerator::ToMesh(sphere, mesh, false);
    mesh.Update(CProgressManager());
    EXPECT_EQ(static_cast<int>(outward.size()), OrientClosedParts(mesh).turned);
    mesh.Update(CProgressManager());
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(outward[static_cast<std::size_t>(t)][k], mesh.GetTriangle(t).GetVertex(k));
    const auto& top = mesh.GetVertex(0);
    const auto& normal = mesh.GetVertexNormal(0);
    EXPECT_GT(top.x * normal.x + top.y * normal.y + top.z * normal.z, 0);
}
