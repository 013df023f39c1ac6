#include "toolbox/ExtractEnclosingComponent.h"

#include "MeshGenerator.h"

#include "toolbox/CMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Appends a sphere of the rings and segments, centred at (x, 0, 0), facing out or into its hollow.
void AddSphere(MeshGenerator::CGeneratedMesh& mesh, int rings, int segments, float radius, float x,
               bool inward)
{
    const MeshGenerator::CGeneratedMesh sphere = MeshGenerator::MakeSphere(rings, segments, radius);
    const int base = static_cast<int>(mesh.vertices.size());
    for (const auto& p : sphere.vertices)
        mesh.vertices.emplace_back(p.x + x, p.y, p.z);
    mesh.colors.insert(mesh.colors.end(), sphere.colors.begin(), sphere.colors.end());
    for (auto t : sphere.triangles)
    {
        for (auto& corner : t)
            corner += base;
        if (inward)
            std::swap(t[1], t[2]);
        mesh.triangles.push_back(t);
    }
}

int TriangleCount(int rings, int segments)
{
    return static_cast<int>(MeshGenerator::MakeSphere(rings, segments, 1).triangles.size());
}

} // namespace

// A blended surface with a cavity, a speck inside it and a piece apart from it: the cavity is kept, the
// speck and the piece are left out, and the words say how many parts and of how many triangles.
TEST(ExtractEnclosingComponentTest, CavitiesAreKeptAndWhatIsLeftOutIsSaid)
{
    MeshGenerator::CGeneratedMesh blend;
    AddSphere(blend, 23, 48, 1, 0, false);      // the surface
    AddSphere(blend, 12, 16, 0.3f, 0.4f, true); // a cavity
    AddSphere(blend, 3, 6, 0.05f, -0.5f, true); // a speck inside
    AddSphere(blend, 3, 6, 0.05f, 3, false);    // a piece apart
    AddSphere(blend, 4, 6, 0.05f, 4, false);    // another
    CMesh mesh, surface;
    MeshGenerator::ToMesh(blend, mesh, false);
    const CLeftOutParts left = ExtractEnclosingComponent(mesh, surface, 48);
    const int outer = TriangleCount(23, 48), cavity = TriangleCount(12, 16);
    const int speck = TriangleCount(3, 6), piece = TriangleCount(4, 6);
    EXPECT_EQ(outer + cavity, surface.GetTriangleCount());
    EXPECT_EQ(outer + cavity, left.kept);
    // Each part with its place and its size: the largest distance across it (a ball's diameter, 0.1).
    const std::string words = DescribeLeftOutParts(left, "The blended surface", 0.01);
    for (const std::string& part :
         {"The blended surface (" + std::to_string(outer + cavity) +
              " triangles) left out 3 small parts: 2 pieces apart from it (" + std::to_string(speck + piece) +
              " triangles in all, the largest " + std::to_string(piece) + "; around (3, ",
          std::string(" voxels across; around (4, "),
          ") and 1 part inside it (" + std::to_string(speck) + " triangles; around (-0.5, ",
          std::string(
              " voxels across) that, under 48 triangles, was taken for a speck of the blend rather than "
              "a cavity.")})
        EXPECT_NE(std::string::npos, words.find(part)) << part << "\n" << words;
    // A size of one voxel is said in the singular.
    const std::string coarse = DescribeLeftOutParts(left, "The blended surface", 0.1);
    EXPECT_NE(std::string::npos, coarse.find("), 1 voxel across")) << coarse;
    EXPECT_EQ(std::string::npos, coarse.find(" 1 voxels")) << coarse;
    EXPECT_EQ(2u, left.outsidePlaces.size());
    ASSERT_EQ(1u, left.insidePlaces.size());
    EXPECT_NEAR(-0.5, left.insidePlaces[0].where.x, 1e-6);
    EXPECT_NEAR(0.1, left.insidePlaces[0].across, 0.002);

    MeshGenerator::CGeneratedMesh whole;
    AddSphere(whole, 23, 48, 1, 0, false);
    AddSphere(whole, 12, 16, 0.3f, 0.4f, true);
    MeshGenerator::ToMesh(whole, mesh, false);
    EXPECT_EQ("", DescribeLeftOutParts(ExtractEnclosingComponent(mesh, surface, 48), "The blended surface"));
    EXPECT_EQ(outer + cavity, surface.GetTriangleCount());
}

// Small parts inside: a speck cavity and a speck solid (a tooth in a socket) are asked about with their
// facing and a point of the region each encloses; what the inputs hold is kept at any size, what they do not
// is left out, and the words call a solid a solid.
TEST(ExtractEnclosingComponentTest, SmallPartsTheInputsHoldAreKeptAndSolidsAreCalledSolids)
{
    MeshGenerator::CGeneratedMesh blend;
    AddSphere(blend, 23, 48, 1, 0, false);      // the surface
    AddSphere(blend, 12, 16, 0.3f, 0.4f, true); // a socket
    AddSphere(blend, 3, 6, 0.05f, 0.4f, false); // a small solid in it
    AddSphere(blend, 3, 6, 0.05f, -0.5f, true); // a small cavity
    CMesh mesh, surface;
    MeshGenerator::ToMesh(blend, mesh, false);
    const int outer = TriangleCount(23, 48), socket = TriangleCount(12, 16), small = TriangleCount(3, 6);
    std::vector<CPartInside> asked;
    const auto holds = [&](bool solid)
    {
        return [&asked, solid](const CPartInside& part)
        {
            asked.push_back(part);
            return part.solid == solid;
        };
    };
    const struct
    {
        bool solidHeld;
        int kept;
        std::string words;
    } cases[] = {
        {true, outer + socket + small,
         " across) that, under 48 triangles, was taken for a "
         "speck of the blend rather than a cavity, as no input holds one there."},
        {false, outer + socket + small,
         " across) that, under 48 triangles, was taken for a "
         "speck of the blend rather than a solid part, as no input holds one there."},
    };
    for (const auto& c : cases)
    {
        asked.clear();
        const CLeftOutParts left = ExtractEnclosingComponent(mesh, surface, 48, holds(c.solidHeld));
        EXPECT_EQ(c.kept, surface.GetTriangleCount());
        const std::string words = DescribeLeftOutParts(left, "The blended surface");
        EXPECT_NE(std::string::npos, words.find(c.words)) << words;
        EXPECT_NE(std::string::npos, words.find("1 part inside it (" + std::to_string(small) +
                                                " triangles; around (" + (c.solidHeld ? "-0.5, " : "0.4, ")))
            << words;
        ASSERT_EQ(2u, asked.size());
        for (const CPartInside& part : asked)
        {
            // The point lies within the part's ball, whichever way it faces.
            const float centre = part.solid ? 0.4f : -0.5f;
            EXPECT_LT(std::hypot(part.point.x - centre, part.point.y, part.point.z), 0.05f) << part.solid;
        }
    }
    const CLeftOutParts none =
        ExtractEnclosingComponent(mesh, surface, 48, [](const CPartInside&) { return false; });
    EXPECT_EQ(outer + socket, surface.GetTriangleCount());
    EXPECT_NE(std::string::npos,
              DescribeLeftOutParts(none, "The blended surface")
                  .find("rather than cavities or solid parts, as no input holds one there."));
}

// The rules: a piece apart from the surface is kept when the inputs hold it (and asked with its own
// triangles), left out and said when not; a part inside drawn flat (a ball pressed to no thickness) is
// left out whatever its size and said, while a ball just thicker than the least thickness is kept.
TEST(ExtractEnclosingComponentTest, PiecesTheInputsHoldAreKeptAndFlatPartsAreSaid)
{
    MeshGenerator::CGeneratedMesh blend;
    AddSphere(blend, 23, 48, 1, 0, false);       // the surface
    AddSphere(blend, 6, 8, 0.1f, 3, false);      // a piece apart
    AddSphere(blend, 12, 16, 0.2f, 0.5f, false); // a ball inside, 0.2 thick (3 volume / area)
    const std::size_t flat = blend.vertices.size();
    AddSphere(blend, 12, 16, 0.2f, -0.5f, false); // pressed flat: no thickness
    for (std::size_t v = flat; v < blend.vertices.size(); ++v)
        blend.vertices[v].z *= 1e-4f;
    CMesh mesh, surface;
    MeshGenerator::ToMesh(blend, mesh, false);
    const int outer = TriangleCount(23, 48), piece = TriangleCount(6, 8), ball = TriangleCount(12, 16);
    const struct
    {
        bool pieceHeld;
        double thinnest;
        int kept;
        std::string words;
    } cases[] = {
        {true, 0.15, outer + piece + ball,
         "The blended surface left out 1 part inside it (" + std::to_string(ball) +
             " triangles; around (-0.5, "},
        {true, 0.15, outer + piece + ball,
         " across) drawn flat, enclosing next to nothing (less than 0.01 voxels thick)."},
        {false, 0.15, outer + ball,
         "1 piece apart from it (" + std::to_string(piece) + " triangles; around (3, "},
        {true, 0.25, outer + piece,
         "2 parts inside it (" + std::to_string(2 * ball) + " triangles in all; around (0.5, "},
        {true, 0.25, outer + piece,
         "voxels across) drawn flat, enclosing next to nothing (at most 0.2 voxels thick)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.words);
        CEnclosingRules rules;
        rules.smallestInner = 48;
        rules.thinnest = c.thinnest;
        std::vector<std::size_t> asked;
        rules.heldApart = [&](const std::vector<int>& part)
        {
            asked.push_back(part.size());
            return c.pieceHeld;
        };
        const CLeftOutParts left = ExtractEnclosingComponent(mesh, surface, rules);
        EXPECT_EQ(c.kept, surface.GetTriangleCount());
        EXPECT_EQ(std::vector<std::size_t>{static_cast<std::size_t>(piece)}, asked);
        // Sizes in voxels of 1: a thickness that rounds to nothing is said as less than the least shown.
        const std::string words = DescribeLeftOutParts(left, "The blended surface", 1);
        EXPECT_NE(std::string::npos, words.find(c.words)) << words;
    }
}

// A surface open at its south pole (a ring of 48 rim corners at z = -0.707, radius 0.707), with small
// pieces apart from it: one just beside the rim (its nearest corner 0.07 from it), one beside the surface
// far from the rim (0.03 from it) and one far from both. Pieces within reach of the open rim are said as
// shreds at the opening's rim, each group with its own places; the others keep their words, and with no
// reach (or no rim) every piece is a piece apart.
TEST(ExtractEnclosingComponentTest, PiecesBesideTheOpenRimAreSaidToLieThere)
{
    const auto build = [](bool open)
    {
        MeshGenerator::CGeneratedMesh blend;
        AddSphere(blend, 23, 48, 1, 0, false);
        if (open)
            std::erase_if(blend.triangles,
                          [&](const auto& t) {
                              return std::any_of(t.begin(), t.end(),
                                                 [&](int v) { return blend.vertices[v].z < -0.75f; });
                          });
        for (const auto& [x, z] : {std::pair{0.827f, -0.7071f}, std::pair{0.0f, 1.08f}})
        {
            const std::size_t first = blend.vertices.size();
            AddSphere(blend, 3, 6, 0.05f, 0, false);
            for (std::size_t v = first; v < blend.vertices.size(); ++v)
                blend.vertices[v].x += x, blend.vertices[v].z += z;
        }
        AddSphere(blend, 3, 6, 0.05f, 3, false);
        CMesh mesh;
        MeshGenerator::ToMesh(blend, mesh, false);
        return mesh;
    };
    const int piece = TriangleCount(3, 6);
    const struct
    {
        bool open;
        double reach;
        int atRim;
        std::vector<std::string> words;
    } cases[] = {
        {true,
         0.1,
         1,
         {"left out 3 small parts: 2 pieces apart from it (" + std::to_string(2 * piece) +
              " triangles in all, the largest " + std::to_string(piece) + "; around (0, ",
          "2 voxels across; around (3, ",
          "2 voxels across) and 1 piece apart from it at the opening's rim, a shred of the blend there (" +
              std::to_string(piece) + " triangles; around (0.827, ",
          "-0.707), 2 voxels across)."}},
        {true, 0.05, 0, {"left out 3 small parts: 3 pieces apart from it ("}},
        {true, 0, 0, {"left out 3 small parts: 3 pieces apart from it ("}},
        {false, 0.1, 0, {"left out 3 small parts: 3 pieces apart from it ("}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.open) + " " + std::to_string(c.reach));
        const CMesh mesh = build(c.open);
        CMesh surface;
        CEnclosingRules rules;
        rules.smallestInner = 48;
        rules.rimReach = c.reach;
        const CLeftOutParts left = ExtractEnclosingComponent(mesh, surface, rules);
        EXPECT_EQ(c.atRim, left.atRim);
        EXPECT_EQ(3, left.outside + left.atRim);
        const std::string words = DescribeLeftOutParts(left, "The blended surface", 0.05);
        for (const std::string& part : c.words)
            EXPECT_NE(std::string::npos, words.find(part)) << part << "\n" << words;
        if (c.atRim == 0)
            EXPECT_EQ(std::string::npos, words.find("rim")) << words;
    }
}
