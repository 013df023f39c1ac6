/*
 * Checks the conversions between the current plug-in records and their version 2 counterparts.
 * Landmark sets and meshes go through ToVersion2 and back through FromVersion2, with the
 * intermediate record checked as well, so an error in one direction cannot be hidden by the
 * opposite error in the other. Operations are converted from version 2 only.
 */
#include "pluginhost/PluginRecordConversion.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace PluginRecordConversion;

// Both flags are set to 1 so that their loss shows as a change to 0. Coordinates differ per point
// (x is 1 then 2), which exposes swapped points, and the second point's name is empty to cover
// that case.
TessorelPlugin::LANDMARKPOINTS MakeSet()
{
    TessorelPlugin::LANDMARKPOINTS set;
    set.points.Resize(2);
    for (std::int32_t i = 0; i < 2; ++i)
    {
        TessorelPlugin::POINT& point = set.points.data[i];
        point.missing = 1;
        point.missingSymmetry = 1;
        point.x = 1.0f + i;
        point.y = 2.0f + i;
        point.z = 3.0f + i;
        point.nx = 0.5f;
        point.ny = 0.25f;
        point.nz = 0.125f;
        point.name = i == 0 ? "1" : "";
    }
    set.name = "skull";
    set.itemId = 17;
    return set;
}

TEST(PluginRecordConversionTest, LandmarkPointsLoseOnlyTheirFlagsOnTheWayThroughVersion2)
{
    TessorelPlugin::LANDMARKPOINTS original = MakeSet();
    TessorelPluginVersion2::LANDMARKPOINTS old = ToVersion2(original);
    ASSERT_EQ(2u, old.points.size());
    EXPECT_EQ("1", old.points[0].name);
    EXPECT_EQ("", old.points[1].name);
    EXPECT_EQ("skull", old.name);
    EXPECT_EQ(17, old.itemId);

    TessorelPlugin::LANDMARKPOINTS back = FromVersion2(old);
    // Stops the test before the loop indexes the raw data array with a wrong count.
    ASSERT_EQ(2, back.points.count);
    for (std::int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const TessorelPlugin::POINT& a = original.points.data[i];
        const TessorelPlugin::POINT& b = back.points.data[i];
        EXPECT_EQ(0, b.missing);
        EXPECT_EQ(0, b.missingSymmetry);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.z, b.z);
        EXPECT_EQ(a.nx, b.nx);
        EXPECT_EQ(a.ny, b.ny);
        EXPECT_EQ(a.nz, b.nz);
        EXPECT_STREQ(a.name.GetText(), b.name.GetText());
    }
    // The count includes the terminator, so "" gives 1; the text comparison above does not check
    // this.
    EXPECT_EQ(1, back.points.data[1].name.count) << "an empty text comes back as a String holding the NUL";
    EXPECT_STREQ("skull", back.name.GetText());
    EXPECT_EQ(17, back.itemId);
}

TEST(PluginRecordConversionTest, MeshesKeepEveryVertexAndTriangle)
{
    TessorelPlugin::MESH mesh;
    const TessorelPlugin::MESHPOINT kPoints[3] = {
        {0, 0, 0, 0, 0, 1, 1, 0.5f, 0.25f}, {1, 0, 0, 0, 0, 1, 0, 1, 0}, {0, 1, 0, 0, 0, 1, 0, 0, 1}};
    const TessorelPlugin::TRIANGLE kTriangles[1] = {{{0, 1, 2}}};
    mesh.points.Assign(kPoints, 3);
    mesh.triangles.Assign(kTriangles, 1);
    mesh.itemId = 4;

    TessorelPluginVersion2::MESH old = ToVersion2(mesh);
    ASSERT_EQ(3u, old.points.size());
    ASSERT_EQ(1u, old.triangles.size());
    EXPECT_EQ("", old.name);
    EXPECT_EQ(0.25f, old.points[0].b);
    EXPECT_EQ(2, old.triangles[0].index[2]);

    TessorelPlugin::MESH back = FromVersion2(old);
    ASSERT_EQ(3, back.points.count);
    ASSERT_EQ(1, back.triangles.count);
    // Compares bytes, so even a change from 0 to -0 would fail; the count checks above keep the
    // read within the arrays.
    EXPECT_EQ(0, std::memcmp(kPoints, back.points.data, sizeof(kPoints)));
    EXPECT_EQ(0, std::memcmp(kTriangles, back.triangles.data, sizeof(kTriangles)));
    EXPECT_EQ(4, back.itemId);

    // Unlike an empty text, an empty vector comes back with no storage: null data and count 0.
    TessorelPlugin::MESH empty = FromVersion2(TessorelPluginVersion2::MESH());
    EXPECT_EQ(nullptr, empty.points.data);
    EXPECT_EQ(0, empty.triangles.count);
}

TEST(PluginRecordConversionTest, Version2OperationGetsNoDuplicates)
{
    CPluginOperationV2 old;
    old.name = "Old smoothing";
    old.minItems = 1;
    old.maxItems = -1;
    old.type = 3;
    old.meshesOnly = 1;
    CPluginOperation operation = FromVersion2(old);
    EXPECT_STREQ("Old smoothing", operation.name.GetText());
    EXPECT_EQ(1, operation.minItems);
    EXPECT_EQ(-1, operation.maxItems);
    EXPECT_EQ(3, operation.type);
    EXPECT_EQ(1, operation.meshesOnly);
    // Nothing set on the old record corresponds to this field, so the conversion itself must
    // supply the 0.
    EXPECT_EQ(0, operation.allowDuplicates);
}

} // namespace
