/*
 * Checks the conversion between a plug-in's plain records and the program's own meshes and
 * landmarks. Small records built by hand pin exact values and each kind of refusal, and a record
 * of 300,001 points and triangles does the same where the work is split into slices.
 * ConvertPluginMesh and ConvertPluginPoints read a record, and FillPluginMesh writes one, so
 * several tests go there and back and compare. A refused mesh must leave its target empty. The
 * records release their own arrays, so a test that falsifies a count has to put it right before
 * the record is destroyed.
 */
#include "pluginhost/PluginHostRecords.h"

#include "landmarks/CLandmarkData.h"
#include "toolbox/CMesh.h"
#include "toolbox/MeshGenerator.h"
#include "toolbox/CMeshFileData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using namespace TessorelPlugin;

// The smallest sound mesh record: one triangle in the z = 0 plane with normals along z. Tests use
// it as it is or damage a fresh copy.
MESH Triangle()
{
    MESH mesh;
    mesh.points.Resize(3);
    // The last three values are the colour, chosen to leave the range on both sides: 1.2 is
    // clamped to 255, -0.1 to 0, and 0.5 gives 127.5, which is cut to 127 and not rounded up.
    mesh.points.data[0] = MESHPOINT{0, 0, 0, 0, 0, 1, 1.2f, -0.1f, 0.5f};
    mesh.points.data[1] = MESHPOINT{1, 0, 0, 0, 0, 1, 0, 0, 0};
    mesh.points.data[2] = MESHPOINT{0, 1, 0, 0, 0, 1, 0, 0, 0};
    mesh.triangles.Resize(1);
    mesh.triangles.data[0] = TRIANGLE{{0, 1, 2}};
    return mesh;
}

TEST(PluginHostRecordsTest, MeshConvertsWithClampedColoursAndComesBack)
{
    CMesh mesh;
    ASSERT_TRUE(PluginHostRecords::ConvertPluginMesh(Triangle(), mesh));
    ASSERT_EQ(3, mesh.GetVertexCount());
    ASSERT_EQ(1, mesh.GetTriangleCount());
    EXPECT_FALSE(mesh.HasKnotLists()) << "a result that is only shown needs no triangle lists";
    EXPECT_FLOAT_EQ(1.0f, mesh.GetVertexNormal(0).z) << "normals without them";
    const std::uint8_t* colour = mesh.GetVertexColor(0);
    EXPECT_EQ(255, colour[0]);
    EXPECT_EQ(0, colour[1]);
    EXPECT_EQ(127, colour[2]);
    // The other target type goes through its own overload and must arrive at the same bytes and
    // indices.
    CMeshFileData data;
    ASSERT_TRUE(PluginHostRecords::ConvertPluginMesh(Triangle(), data));
    EXPECT_EQ((std::array<std::uint8_t, 3>{255, 0, 127}), data.colors[0]);
    EXPECT_EQ((std::array<int, 3>{0, 1, 2}), data.triangles[0]);

    MESH back;
    PluginHostRecords::FillPluginMesh(mesh, "back", 7, back);
    ASSERT_EQ(3, back.points.count);
    ASSERT_EQ(1, back.triangles.count);
    EXPECT_EQ(2, back.triangles.data[0].index[2]);
    EXPECT_FLOAT_EQ(1.0f, back.points.data[1].x);
    // The absolute value accepts a normal pointing either way along z, so this pins its length and
    // axis but not its sign.
    EXPECT_FLOAT_EQ(1.0f, std::fabs(back.points.data[0].nz)) << "unit normals";
    EXPECT_STREQ("back", back.name.GetText());
    EXPECT_EQ(7, back.itemId);
}

// A mesh of many triangles into a record and back into a mesh that held another one: the same positions,
// colours, triangles and per-vertex triangle lists (in order), as the mesh reads the record's triangles
// in place.
TEST(PluginHostRecordsTest, MeshComesBackThroughItsRecordUnchanged)
{
    CMesh source;
    MeshGenerator::ToMesh(MeshGenerator::MakeSphere(6, 8, 1.0f), source);
    source.Update(CProgressManager());
    MESH record;
    PluginHostRecords::FillPluginMesh(source, "sphere", 1, record);
    CMesh back;
    // The target starts as a cube, so vertices or triangles surviving from it would show in the
    // counts or the comparisons below.
    MeshGenerator::ToMesh(MeshGenerator::MakeColoredCube(), back);
    // Passing false asks for the per-vertex triangle lists, which the call without this argument
    // leaves out. The comparison of lists below depends on it.
    ASSERT_TRUE(PluginHostRecords::ConvertPluginMesh(record, back, false));
    ASSERT_EQ(source.GetVertexCount(), back.GetVertexCount());
    ASSERT_EQ(source.GetTriangleCount(), back.GetTriangleCount());
    for (int i = 0; i < source.GetVertexCount(); ++i)
    {
        EXPECT_EQ(source.GetVertex(i), back.GetVertex(i)) << "vertex " << i;
        EXPECT_TRUE(
            std::equal(source.GetVertexColor(i), source.GetVertexColor(i) + 3, back.GetVertexColor(i)))
            << "vertex " << i;
        EXPECT_TRUE(
            std::ranges::equal(source.GetKnot(i).GetTriangleList(), back.GetKnot(i).GetTriangleList()))
            << "vertex " << i;
    }
    for (int j = 0; j < source.GetTriangleCount(); ++j)
    {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(source.GetTriangle(j).GetVertex(k), back.GetTriangle(j).GetVertex(k))
                << "triangle " << j;
    }
}

TEST(PluginHostRecordsTest, MeshWithoutColourSetsReachesThePluginInTheDefaultColour)
{
    CMesh mesh;
    mesh.Allocate(1, 0);
    // With no colour set there is nothing to read for the vertex, so the record's colour has to
    // come from the default.
    mesh.SetColorSetCount(0);
    MESH record;
    PluginHostRecords::FillPluginMesh(mesh, "", 0, record);
    ASSERT_EQ(1, record.points.count);
    EXPECT_FLOAT_EQ(1.0f, record.points.data[0].r);
    // The default is 255, 128, 64 in bytes: 128 / 255 is 0.50196 and 64 / 255 is 0.25098.
    EXPECT_NEAR(0.50196f, record.points.data[0].g, 1e-5f);
    EXPECT_NEAR(0.25098f, record.points.data[0].b, 1e-5f);
}

TEST(PluginHostRecordsTest, UnsetTrianglesAreLeftOut)
{
    CMesh mesh;
    mesh.Allocate(3, 3);
    // Only the middle one of three triangles gets corners, namely knots 2, 1 and 0. The falling
    // order shows that corners are passed on as set and not sorted.
    for (int c = 0; c < 3; ++c)
        mesh.GetTriangle(1).SetCorner(c, &mesh.GetKnot(2 - c));
    MESH record;
    PluginHostRecords::FillPluginMesh(mesh, "", 0, record);
    ASSERT_EQ(1, record.triangles.count);
    EXPECT_EQ(2, record.triangles.data[0].index[0]);
    EXPECT_EQ(0, record.triangles.data[0].index[2]);

    CMesh unset;
    unset.Allocate(3, 2);
    // The record still holds the triangle from above. Filling it again must drop that one, leaving
    // a zero count together with a null pointer.
    PluginHostRecords::FillPluginMesh(unset, "", 0, record);
    EXPECT_EQ(0, record.triangles.count);
    EXPECT_EQ(nullptr, record.triangles.data);
}

TEST(PluginHostRecordsTest, UntrustedMeshesAreRefusedWhole)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* what;
        // Each function spoils one thing in an otherwise sound record, so a refusal can be traced
        // to that fault.
        std::function<void(MESH&)> damage;
    } cases[] = {
        {"index past the points", [](MESH& m) { m.triangles.data[0].index[1] = 3; }},
        {"negative index", [](MESH& m) { m.triangles.data[0].index[0] = -1; }},
        {"no triangles", [](MESH& m) { m.triangles.Release(); }},
        {"no points", [](MESH& m) { m.points.Release(); }},
        {"negative point count", [](MESH& m) { m.points.count = -3; }},
        {"count without data", [](MESH& m) { m.triangles.Release(), m.triangles.count = 4; }},
        {"coordinate not a number", [nan](MESH& m) { m.points.data[1].y = nan; }},
        {"infinite coordinate", [](MESH& m) { m.points.data[2].z = std::numeric_limits<float>::infinity(); }},
    };
    for (const auto& c : cases)
    {
        MESH record = Triangle();
        c.damage(record);
        CMesh mesh;
        ASSERT_TRUE(PluginHostRecords::ConvertPluginMesh(Triangle(), mesh)); // a former result goes
        EXPECT_FALSE(PluginHostRecords::ConvertPluginMesh(record, mesh)) << c.what;
        EXPECT_EQ(0, mesh.GetVertexCount()) << c.what;
        CMeshFileData data;
        data.vertices.resize(2); // stale content goes
        EXPECT_FALSE(PluginHostRecords::ConvertPluginMesh(record, data)) << c.what;
        EXPECT_TRUE(data.vertices.empty() && data.triangles.empty()) << c.what;
        // The array still has its three elements, so 3 is the count that matches it again.
        if (record.points.count < 0)
            record.points.count = 3; // so that the record's own release stays sound
        // Where the triangles were released, a made-up count such as 4 must not outlive the
        // missing array.
        if (record.triangles.data == nullptr)
            record.triangles.count = 0;
    }
}

// Large enough to be converted in several slices over the cores.
constexpr int kLargeCount = 300'001;

// Points i with x = i, colours running over and past 0 .. 1, and triangles (i, i + 1, i + 2) around.
MESH LargeRecord()
{
    MESH mesh;
    mesh.points.Resize(kLargeCount);
    mesh.triangles.Resize(kLargeCount);
    for (int i = 0; i < kLargeCount; ++i)
    {
        // Runs from -0.1 at i = 0 to about 1.149 at i = 999 and then repeats, while 1 - f runs the
        // other way, so both channels cross both ends of the range.
        const float f = static_cast<float>(i % 1000) / 800.0f - 0.1f;
        mesh.points.data[i] = MESHPOINT{static_cast<float>(i), 1, -2, 0, 0, 1, f, 1 - f, 0.5f};
        // The remainder wraps the last two triangles round to the start: triangle 300,000 is
        // (300000, 0, 1). Every index stays in range, and no two neighbouring triangles are alike.
        mesh.triangles.data[i] = TRIANGLE{{i, (i + 1) % kLargeCount, (i + 2) % kLargeCount}};
    }
    return mesh;
}

// Restates the expected colour rule: scale, clamp, then cut off the fraction. Clamping comes
// before the cast because converting a float outside the range of a byte is undefined.
std::uint8_t ExpectedByte(float value)
{
    return static_cast<std::uint8_t>(std::clamp(value * 255.0f, 0.0f, 255.0f));
}

TEST(PluginHostRecordsTest, LargeRecordDecodesEveryElementInOrder)
{
    const MESH record = LargeRecord();
    CMeshFileData data;
    ASSERT_TRUE(PluginHostRecords::ConvertPluginMesh(record, data));
    CMesh mesh;
    ASSERT_TRUE(PluginHostRecords::ConvertPluginMesh(record, mesh, false));
    ASSERT_EQ(static_cast<std::size_t>(kLargeCount), data.vertices.size());
    ASSERT_EQ(static_cast<std::size_t>(kLargeCount), data.triangles.size());
    ASSERT_EQ(kLargeCount, mesh.GetVertexCount());
    // Mismatches are counted and asserted once, so a broken conversion does not print hundreds of
    // thousands of failures. Each element adds at most 1, however many of its parts differ.
    int wrong = 0;
    for (int i = 0; i < kLargeCount; ++i)
    {
        const MESHPOINT& p = record.points.data[i];
        const std::array<std::uint8_t, 3> colour = {ExpectedByte(p.r), ExpectedByte(p.g), ExpectedByte(p.b)};
        // Since x equals the index, and whole numbers of this size are exact in a float, an
        // element written to the wrong place cannot go unnoticed.
        const Toolbox::CPoint<float> position(p.x, p.y, p.z);
        wrong += data.vertices[i] != position || data.colors[i] != colour || mesh.GetVertex(i) != position ||
                 !std::equal(colour.begin(), colour.end(), mesh.GetVertexColor(i)) ||
                 !std::equal(data.triangles[i].begin(), data.triangles[i].end(), record.triangles.data[i].index);
    }
    EXPECT_EQ(0, wrong);

    MESH back; // and into a record again: the same points and triangles, colours as bytes / 255
    PluginHostRecords::FillPluginMesh(mesh, "", 0, back);
    ASSERT_EQ(kLargeCount, back.points.count);
    ASSERT_EQ(kLargeCount, back.triangles.count);
    wrong = 0;
    for (int i = 0; i < kLargeCount; ++i)
    {
        const MESHPOINT& p = record.points.data[i];
        const MESHPOINT& q = back.points.data[i];
        // Positions must return exactly, but colours are compared with the bytes. The trip through
        // bytes has lost the original value: a red of -0.1 comes back as 0.
        wrong += p.x != q.x || p.y != q.y || p.z != q.z || q.r != static_cast<float>(data.colors[i][0]) / 255.0f ||
                 q.g != static_cast<float>(data.colors[i][1]) / 255.0f ||
                 !std::equal(record.triangles.data[i].index, record.triangles.data[i].index + 3,
                             back.triangles.data[i].index);
    }
    EXPECT_EQ(0, wrong);
}

// A fault in any slice refuses the whole record, however many are sound.
TEST(PluginHostRecordsTest, LargeRecordWithOneFaultAnywhereIsRefused)
{
    // One large record serves all cases, so each case has to undo its damage before the next
    // begins.
    MESH record = LargeRecord();
    // The faults lie at the first element, in the middle and at the last one, so that different
    // slices meet them. The index kLargeCount is just one past the last valid point. The undo
    // values are those of LargeRecord, such as 1 for the last corner, which is (300000 + 2) modulo
    // 300,001.
    const struct
    {
        const char* what;
        std::function<void(MESH&, bool)> damage; // false undoes it
    } cases[] = {
        {"last index past the points",
         [](MESH& m, bool on) { m.triangles.data[kLargeCount - 1].index[2] = on ? kLargeCount : 1; }},
        {"negative index in the middle",
         [](MESH& m, bool on) { m.triangles.data[kLargeCount / 2].index[1] = on ? -1 : kLargeCount / 2 + 1; }},
        {"last coordinate not a number",
         [](MESH& m, bool on)
         { m.points.data[kLargeCount - 1].z = on ? std::numeric_limits<float>::quiet_NaN() : -2.0f; }},
        {"infinite coordinate first",
         [](MESH& m, bool on) { m.points.data[0].x = on ? -std::numeric_limits<float>::infinity() : 0.0f; }},
    };
    for (const auto& c : cases)
    {
        c.damage(record, true);
        CMeshFileData data;
        EXPECT_FALSE(PluginHostRecords::ConvertPluginMesh(record, data)) << c.what;
        EXPECT_TRUE(data.vertices.empty() && data.colors.empty() && data.triangles.empty()) << c.what;
        CMesh mesh;
        EXPECT_FALSE(PluginHostRecords::ConvertPluginMesh(record, mesh, false)) << c.what;
        EXPECT_EQ(0, mesh.GetVertexCount()) << c.what;
        c.damage(record, false);
        // Accepting the repaired record shows that the refusal came from this fault alone, and
        // that the target can be used again after a failure.
        EXPECT_TRUE(PluginHostRecords::ConvertPluginMesh(record, data)) << c.what << " undone";
    }
}

// Unset triangles scattered over the slices and filling whole slices: the set ones arrive packed, in order.
TEST(PluginHostRecordsTest, LargeMeshKeepsItsSetTrianglesInOrder)
{
    CMesh mesh;
    mesh.Allocate(kLargeCount, kLargeCount);
    // Leaves out every multiple of 977, triangle 0 among them, and the whole block from 100,000 to
    // 199,999. Slices thus keep different numbers of triangles, and some may keep none.
    const auto isSet = [](int t) { return t % 977 != 0 && (t < 100'000 || t >= 200'000); };
    for (int t = 0; t < kLargeCount; ++t)
        if (isSet(t))
            for (int c = 0; c < 3; ++c)
                mesh.GetTriangle(t).SetCorner(c, &mesh.GetKnot((t + c) % kLargeCount));
    MESH record;
    PluginHostRecords::FillPluginMesh(mesh, "", 0, record);
    // Built one by one in index order, as the reference for the sliced result.
    std::vector<std::array<int, 3>> expected;
    for (int t = 0; t < kLargeCount; ++t)
        if (isSet(t))
            expected.push_back({t, (t + 1) % kLargeCount, (t + 2) % kLargeCount});
    ASSERT_EQ(static_cast<std::int32_t>(expected.size()), record.triangles.count);
    int wrong = 0;
    // Compares by packed position, so a slice that starts at the wrong offset would make
    // everything behind it differ.
    for (std::size_t k = 0; k < expected.size(); ++k)
        wrong += !std::equal(expected[k].begin(), expected[k].end(), record.triangles.data[k].index);
    EXPECT_EQ(0, wrong);
}

TEST(PluginHostRecordsTest, CoincidentPointsGiveOneLandmarkAndMissingFlagsStay)
{
    // The first two points are given the same x and nothing else, so they coincide. The third
    // differs in y and carries both flags.
    Vector<POINT> points;
    points.Resize(3);
    points.data[0].x = 1;
    points.data[1].x = 1;
    points.data[2].y = 2;
    points.data[2].missing = 1;
    points.data[2].missingSymmetry = 1;
    CLandmarkData data;
    ASSERT_TRUE(PluginHostRecords::ConvertPluginPoints(points, data));
    ASSERT_EQ(2, data.GetNumberOfPoints());
    EXPECT_EQ(2, data.GetNumberOfSinglePoints());
    // Once the first two are merged, the third record point stands at index 1.
    EXPECT_TRUE(data.GetPoint(1).missing);
    EXPECT_TRUE(data.GetPoint(1).missingSymmetry);

    Vector<POINT> bad;
    bad.Resize(1);
    bad.data[0].x = std::numeric_limits<float>::quiet_NaN();
    CLandmarkData untouched;
    EXPECT_FALSE(PluginHostRecords::ConvertPluginPoints(bad, untouched));
    bad.data[0].missing = 1; // a missing point's coordinates do not matter
    EXPECT_TRUE(PluginHostRecords::ConvertPluginPoints(bad, untouched));
    Vector<POINT> nothing;
    nothing.count = 2; // a count without data
    EXPECT_FALSE(PluginHostRecords::ConvertPluginPoints(nothing, untouched));
    // Takes back the false count before the record is destroyed, since there is no array behind
    // it.
    nothing.count = 0;
}

} // namespace
