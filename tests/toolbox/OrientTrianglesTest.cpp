#include "toolbox/OrientTriangles.h"
#include "toolbox/OrientationWords.h"

#include "MeshGenerator.h"

#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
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

// Closed parts that overlap (a sphere half sunk into another, as a jaw and a skull exported together) both
// face outward whichever is listed first, though the second's first corner lies inside the first.
TEST(OrientTrianglesTest, OverlappingClosedPartsBothFaceOutward)
{
    for (const bool smallFirst : {false, true})
    {
        SCOPED_TRACE(smallFirst ? "the sunk sphere first" : "the sunk sphere second");
        Solid solid;
        AddSphere(solid, smallFirst ? 0.6f : 1, smallFirst ? 0.5f : 0, false);
        AddSphere(solid, smallFirst ? 1 : 0.6f, smallFirst ? 0 : 0.5f, false);
        std::vector<int> triangles = solid.triangles;
        const CTriangleOrientation outcome = OrientClosedParts(solid.vertices, triangles);
        EXPECT_EQ(solid.triangles, triangles);
        EXPECT_EQ(0, outcome.turned);
        EXPECT_FALSE(outcome.Undecided());
    }
}

// A ball open at its base (its southern cap gone, as a scan without its base) comes out facing outward
// however its triangles faced: outward, inward, a tenth turned over. A flat sheet facing both ways has no
// outside any rule could tell: it is left as it is and counted.
TEST(OrientTrianglesTest, AnOpenPartFacesOutwardAndAFlatSheetFacingBothWaysIsUndecided)
{
    Solid ball;
    AddSphere(ball, 1, 0, false);
    std::vector<int> open;
    for (std::size_t t = 0; t < ball.triangles.size() / 3; ++t)
    {
        float z = 1;
        for (int k = 0; k < 3; ++k)
            z = std::min(z, ball.vertices[3 * static_cast<std::size_t>(ball.triangles[3 * t + k]) + 2]);
        if (z > -0.7f)
            open.insert(open.end(), ball.triangles.begin() + 3 * t, ball.triangles.begin() + 3 * t + 3);
    }
    const int count = static_cast<int>(open.size() / 3);
    const struct
    {
        const char* name;
        std::function<bool(int)> turn;
    } cases[] = {
        {"outward", [](int) { return false; }}, {"inward", [](int) { return true; }}, {"a tenth", Tenth}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<int> triangles = Turned(open, c.turn);
        const CTriangleOrientation outcome = OrientClosedParts(ball.vertices, triangles);
        EXPECT_EQ(open, triangles);
        EXPECT_EQ(16, outcome.rimEdges);
        EXPECT_EQ(count, outcome.triangles);
        EXPECT_FALSE(outcome.Undecided());
    }
    // A 6 x 6 square sheet in the plane z = 0.
    std::vector<float> vertices;
    std::vector<int> sheet;
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i)
            vertices.insert(vertices.end(), {static_cast<float>(i), static_cast<float>(j), 0});
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i)
            sheet.insert(sheet.end(),
                         {7 * j + i, 7 * j + i + 1, 7 * j + i + 8, 7 * j + i, 7 * j + i + 8, 7 * j + i + 7});
    const std::vector<int> given = Turned(sheet, [](int t) { return t % 9 == 0; });
    std::vector<int> triangles = given;
    const CTriangleOrientation outcome = OrientClosedParts(vertices, triangles);
    EXPECT_EQ(given, triangles);
    EXPECT_EQ(0, outcome.turned);
    EXPECT_TRUE(outcome.Undecided());
    EXPECT_EQ(72, outcome.mixedOpen);
    EXPECT_EQ(8, outcome.mixedAgainst);
    EXPECT_EQ(
        "The scan \"sheet\" is open (24 edges on its rims) and has 72 of its 72 triangles facing both ways "
        "(8 "
        "face against their neighbours) where lines cast from outside reach both their sides alike, so which "
        "side is their inside cannot be told. Make its triangles face one way or close its holes in the "
        "program "
        "that made the scan, or leave the scan out, and average again.",
        OrientationRefusal(outcome, "sheet", "average"));
}

// The decimated copy of the shared atlas scan (as other software decimates: 94 edges shared by three or more
// triangles, 62 rim edges, stray triangles folded against the surface) faces outward, as does its
// inside-out copy, alike: the surface between non-manifold edges keeps its outward facing and only strays
// are turned, each as the lines cast through it or the surface around it tell.
TEST(OrientTrianglesTest, ADecimatedScanWithNonManifoldEdgesFacesOutward)
{
    CMesh scan;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/average-decimated/lapin_décimé.ply", scan,
                                CProgressManager(), error))
        << error;
    std::vector<float> vertices;
    for (int v = 0; v < scan.GetVertexCount(); ++v)
        vertices.insert(vertices.end(), {scan.GetVertex(v).x, scan.GetVertex(v).y, scan.GetVertex(v).z});
    std::vector<int> given;
    for (int t = 0; t < scan.GetTriangleCount(); ++t)
        for (int k = 0; k < 3; ++k)
            given.push_back(scan.GetTriangle(t).GetVertex(k));
    std::vector<int> outward = given;
    const CTriangleOrientation outcome = OrientClosedParts(vertices, outward);
    EXPECT_FALSE(outcome.Undecided());
    EXPECT_EQ(26732, outcome.triangles);
    EXPECT_EQ(62, outcome.rimEdges);
    EXPECT_GT(outcome.turned, 0);
    EXPECT_LT(outcome.turned, 60); // the strays at most: 54 patches of one to three triangles
    std::vector<int> insideOut = Turned(given, [](int) { return true; });
    const CTriangleOrientation turned = OrientClosedParts(vertices, insideOut);
    EXPECT_EQ(outward, insideOut);
    EXPECT_EQ(26732 - outcome.turned, turned.turned);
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

namespace
{

// Tiny triangles a twentieth of the ball's radius outside it, each facing the ball (as scanner noise
// beside a surface), sharing no corner with anything.
void AddFlakes(Solid& solid, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const float z = -1 + (2.0f * static_cast<float>(i) + 1) / static_cast<float>(count);
        const float angle = 2.3999632f * static_cast<float>(i), ring = std::sqrt(1 - z * z);
        const float x = ring * std::cos(angle), y = ring * std::sin(angle), at = 1.05f, size = 0.02f;
        // Two directions across the radial one; the corners run so that the flake faces the centre.
        const float ux = -y, uy = x, uz = 0;
        const float vx = y * uz - z * uy, vy = z * ux - x * uz, vz = x * uy - y * ux;
        const int base = static_cast<int>(solid.vertices.size() / 3);
        solid.vertices.insert(solid.vertices.end(),
                              {at * x, at * y, at * z, at * x + size * ux, at * y + size * uy,
                               at * z + size * uz, at * x + size * vx, at * y + size * vy,
                               at * z + size * vz});
        solid.triangles.insert(solid.triangles.end(), {base, base + 2, base + 1});
    }
}

// The ball's cap below height z, facing as the ball faces or turned over.
Solid Vault(float below, bool intoTheHollow)
{
    Solid ball;
    AddSphere(ball, 1, 0, intoTheHollow);
    Solid vault;
    vault.vertices = ball.vertices;
    for (std::size_t t = 0; t < ball.triangles.size() / 3; ++t)
    {
        float z = -1;
        for (int k = 0; k < 3; ++k)
            z = std::max(z, ball.vertices[3 * static_cast<std::size_t>(ball.triangles[3 * t + k]) + 2]);
        if (z < below)
            vault.triangles.insert(vault.triangles.end(), ball.triangles.begin() + 3 * t,
                                   ball.triangles.begin() + 3 * t + 3);
    }
    return vault;
}

} // namespace

// What is turned and said is right for what each part is: a ball held inside another and facing out (a
// tooth in a jaw) stays a solid, and turns with the whole file when that is inside out; noise flakes beside
// a surface face as it does but are not said to have faced inward; an open vault (a palate scanned from
// below, a mould) keeps the facing its file gives it, either way.
TEST(OrientTrianglesTest, NestedSolidsFlakesAndVaultsAreTurnedAndSaidForWhatTheyAre)
{
    Solid nested;
    AddSphere(nested, 2, 0, false);
    AddSphere(nested, 1, 0, false);
    Solid flaked;
    AddSphere(flaked, 1, 0, false);
    const int ball = static_cast<int>(flaked.triangles.size() / 3);
    AddFlakes(flaked, 60);
    const auto all = [](int) { return true; };
    const auto none = [](int) { return false; };
    const struct
    {
        const char* name;
        Solid solid;
        std::function<bool(int)> turn;
        int turned;       // -1: every triangle
        std::string said; // the note begins so; empty: nothing said
    } cases[] = {
        {"a ball held inside, facing out", nested, none, 0, ""},
        {"a ball held inside, the file inside out", nested, all, -1,
         "The scan \"s\" was turned before averaging: all "},
        {"noise flakes beside a ball", flaked, none, 60, ""},
        {"a ball inside out among noise flakes", flaked, [&](int t) { return t < ball; }, ball + 60,
         "The scan \"s\" was turned before averaging: all " + std::to_string(ball) +
             " triangles of its surface faced inward (it was inside out)"},
        {"a vault facing into its hollow", Vault(-0.4f, true), none, 0, ""},
        {"a vault facing away from its hollow", Vault(-0.4f, false), none, 0, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<int> triangles = Turned(c.solid.triangles, c.turn);
        const CTriangleOrientation outcome = OrientClosedParts(c.solid.vertices, triangles);
        EXPECT_FALSE(outcome.Undecided());
        EXPECT_EQ(c.turned < 0 ? outcome.triangles : c.turned, outcome.turned);
        const std::string note = OrientationNote(outcome, "s", "before averaging");
        if (c.said.empty())
            EXPECT_EQ("", note);
        else
            EXPECT_EQ(0u, note.find(c.said)) << note;
    }
}

namespace
{

// Every triangle of the scan file, corners as the file gives them.
Solid LoadScan(const std::string& path)
{
    CMesh scan;
    std::string error;
    EXPECT_TRUE(CPlyFile().Load(path, scan, CProgressManager(), error)) << error;
    Solid solid;
    for (int v = 0; v < scan.GetVertexCount(); ++v)
        solid.vertices.insert(solid.vertices.end(),
                              {scan.GetVertex(v).x, scan.GetVertex(v).y, scan.GetVertex(v).z});
    for (int t = 0; t < scan.GetTriangleCount(); ++t)
        for (int k = 0; k < 3; ++k)
            solid.triangles.push_back(scan.GetTriangle(t).GetVertex(k));
    return solid;
}

// Whether triangle t of two corner lists runs the same way.
bool SameWay(const std::vector<int>& a, const std::vector<int>& b, std::size_t t)
{
    return a[3 * t + 1] == b[3 * t + 1];
}

} // namespace

// The decimated copy of the atlas scan holding a closed ball facing inward after its own triangles (a
// sinus), as the file gives it and inside out as a whole: only the decimation's strays are turned, and the
// ball keeps facing into its cavity, as it does inside the closed full-resolution scan. The surface around
// the ball is split into open pieces at non-manifold edges and open at rims, and still holds it.
TEST(OrientTrianglesTest, ASinusInADecimatedScanStaysACavity)
{
    const Solid scan = LoadScan(TESSOREL_TEST_DATA_DIR "/average-sinus/lapin_décimé.ply");
    constexpr std::size_t kBallFirst = 26732, kBallEnd = 27052;
    ASSERT_EQ(kBallEnd, scan.triangles.size() / 3);
    std::vector<int> asGiven = scan.triangles;
    const CTriangleOrientation outcome = OrientClosedParts(scan.vertices, asGiven);
    EXPECT_FALSE(outcome.Undecided());
    for (std::size_t t = kBallFirst; t < kBallEnd; ++t)
        ASSERT_TRUE(SameWay(scan.triangles, asGiven, t)) << "the ball's triangle " << t << " was turned";
    EXPECT_EQ("The scan \"s\" was turned before averaging: " + std::to_string(outcome.turned) +
                  " of its 27052 triangles faced inward; they now face outward like the rest.",
              OrientationNote(outcome, "s", "before averaging"));
    EXPECT_LT(outcome.turned, 60); // the decimation's strays

    std::vector<int> insideOut = Turned(scan.triangles, [](int) { return true; });
    const CTriangleOrientation turned = OrientClosedParts(scan.vertices, insideOut);
    EXPECT_EQ(asGiven, insideOut);
    EXPECT_EQ(27052 - outcome.turned, turned.turned);
}

namespace
{

// The triangles of the given indices, spread evenly over a part of count triangles.
std::function<bool(int)> Strays(int count, int strays)
{
    return [count, strays](int t)
    {
        for (int k = 0; k < strays; ++k)
            if (t == (2 * k + 1) * count / (2 * strays))
                return true;
        return false;
    };
}

} // namespace

// A few triangles against the rest never change the decision for a part: each shape with 1 or 5 of its
// triangles reversed comes out as the clean shape does, its strays made to agree and said, and nothing
// else turned. The shapes: open concave caps of 45 to 90 degrees facing into the bowl (a palate or a mould
// scanned from its open side) and one facing out of it, which keep their facing; a ball open at its top
// facing inward, turned whole; a hollow ball.
TEST(OrientTrianglesTest, AHandfulOfStraysIsDecidedAsTheCleanShape)
{
    const auto cap = [](float degrees, bool intoTheBowl)
    { return Vault(-std::cos(degrees * 3.14159265f / 180), intoTheBowl); };
    const Solid openBall = Vault(0.7f, true);
    const struct
    {
        const char* name;
        Solid solid;
        bool cleanKept; // the clean shape keeps its facing; else it is turned whole
    } shapes[] = {
        {"a 45 degree cap facing into the bowl", cap(45, true), true},
        {"a 60 degree cap facing into the bowl", cap(60, true), true},
        {"a 75 degree cap facing into the bowl", cap(75, true), true},
        {"a 90 degree cap facing into the bowl", cap(90, true), true},
        {"a 60 degree cap facing out of the bowl", cap(60, false), true},
        {"a ball open at its top facing inward", openBall, false},
        {"a hollow ball", HollowBallAndPebble(), true},
    };
    for (const auto& shape : shapes)
    {
        const int count = static_cast<int>(shape.solid.triangles.size() / 3);
        std::vector<int> clean = shape.solid.triangles;
        const CTriangleOrientation decided = OrientClosedParts(shape.solid.vertices, clean);
        SCOPED_TRACE(shape.name);
        ASSERT_FALSE(decided.Undecided());
        EXPECT_EQ(shape.cleanKept ? 0 : count, decided.turned);
        for (const int strays : {1, 5})
        {
            SCOPED_TRACE(std::to_string(strays) + " reversed");
            const std::vector<int> given = Turned(shape.solid.triangles, Strays(count, strays));
            std::vector<int> triangles = given;
            const CTriangleOrientation outcome = OrientClosedParts(shape.solid.vertices, triangles);
            EXPECT_FALSE(outcome.Undecided());
            EXPECT_EQ(clean, triangles);
            EXPECT_EQ(shape.cleanKept ? strays : count - strays, outcome.turned);
            if (shape.cleanKept)
            {
                EXPECT_EQ("The scan \"s\" was turned before averaging: " + std::to_string(strays) +
                              " of its " + std::to_string(count) +
                              " triangles faced inward; they now face outward like the rest.",
                          OrientationNote(outcome, "s", "before averaging"));
            }
        }
    }
}

// A closed surface holding a sinus, with or without one stray triangle hanging off one of its corners
// (inside the surface's box), the sinus's triangles first or last in the file, as it faces and inside out
// as a whole (a reflected copy): every time the surface faces out and the sinus into its cavity, whatever
// the order of the file's triangles.
TEST(OrientTrianglesTest, ASinusIsDecidedTheSameWhateverTheOrderOfTheFile)
{
    for (const bool sinusFirst : {false, true})
        for (const bool stray : {false, true})
            for (const bool insideOut : {false, true})
            {
                SCOPED_TRACE(std::string(sinusFirst ? "sinus first" : "sinus last") +
                             (stray ? ", a stray" : "") + (insideOut ? ", inside out" : ""));
                Solid solid;
                AddSphere(solid, sinusFirst ? 1 : 2, 0, sinusFirst);
                AddSphere(solid, sinusFirst ? 2 : 1, 0, !sinusFirst);
                const int sphere = static_cast<int>(MeshGenerator::MakeSphere(12, 16, 1).triangles.size());
                const int spheres = 2 * sphere;
                if (stray)
                {
                    // The outer sphere's vertex nearest to (1, 1, 1) and two points beyond it, facing out.
                    const int first =
                        sinusFirst ? static_cast<int>(MeshGenerator::MakeSphere(12, 16, 1).vertices.size())
                                   : 0;
                    int corner = first;
                    const auto score = [&](int v)
                    { return solid.vertices[3 * v] + solid.vertices[3 * v + 1] + solid.vertices[3 * v + 2]; };
                    for (int v = first; v < static_cast<int>(solid.vertices.size() / 3); ++v)
                        if (score(v) > score(corner))
                            corner = v;
                    const float* c = &solid.vertices[3 * static_cast<std::size_t>(corner)];
                    const int base = static_cast<int>(solid.vertices.size() / 3);
                    solid.vertices.insert(solid.vertices.end(), {c[0] * 1.15f, c[1] * 1.1f, c[2] * 1.1f,
                                                                 c[0] * 1.1f, c[1] * 1.15f, c[2] * 1.1f});
                    solid.triangles.insert(solid.triangles.end(), {corner, base, base + 1});
                }
                std::vector<int> triangles = Turned(solid.triangles, [&](int) { return insideOut; });
                OrientClosedParts(solid.vertices, triangles);
                for (int t = 0; t < spheres; ++t)
                    for (int k = 0; k < 3; ++k)
                        ASSERT_EQ(solid.triangles[3 * static_cast<std::size_t>(t) + k],
                                  triangles[3 * static_cast<std::size_t>(t) + k])
                            << "triangle " << t;
            }
}
