/*
 * Checks the colours that SetColorMode writes for each vertex, from material and colour-set modes
 * to curvature, patch and boundary modes. The tests run Update first, set a mode, then read the
 * first four floats of each render record; one also compares the colour array and the sorted
 * batch, which have to follow the records. A material reader installed by the fixture supplies
 * colours from a global array, so a test changes the material by assigning that array and has to
 * restore it afterwards.
 */
#include "toolbox/CMesh.h"

#include "MeshFixtures.h"
#include "NoisySphere.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace
{

// Absorbs float rounding such as 0.003921569f * 51 against 0.2f, yet stays far below 1 / 255, so
// an error of one byte step still fails.
constexpr float kColorTolerance = 1e-6f;

using Rgba = std::array<float, 4>;

Rgba RecordColor(CMesh& mesh, int v)
{
    // The index is widened before the multiplication so that the offset is computed in
    // std::size_t, not int. The colour is the first four floats of a record, with alpha last.
    const float* record = mesh.GetRenderBuffer() + static_cast<std::size_t>(v) * CMesh::kRenderRecordFloats;
    return {record[0], record[1], record[2], record[3]};
}

void ExpectColor(const Rgba& expected, const Rgba& actual, const std::string& where)
{
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(expected[k], actual[k], kColorTolerance) << where << ", channel " << k;
}

// The material reader the tests install in place of OpenGL.
std::array<float, 3> g_material = {0.1f, 0.2f, 0.3f};
bool ReadTestMaterial(float rgb[3])
{
    std::copy(g_material.begin(), g_material.end(), rgb);
    return true;
}

// Installs the test material reader for the life of a test.
class CMeshColorModesTest : public testing::Test
{
protected:
    // The reader is static state of CMesh and applies to all meshes. Clearing it in TearDown keeps
    // it from reaching tests outside this fixture.
    void SetUp() override { CMesh::SetMaterialColorFunction(ReadTestMaterial); }
    void TearDown() override { CMesh::SetMaterialColorFunction(nullptr); }
};

} // namespace

TEST_F(CMeshColorModesTest, MaterialAndColourSetModes)
{
    struct Case
    {
        const char* name;
        unsigned mode;
        bool colored;
        Rgba expected;
    };
    // Any value other than 1 would do: it separates the modes that apply the mesh's alpha from
    // those that write 1.
    const float a = 0.6f;
    // The bytes 51, 102 and 204 written below are 0.2, 0.4 and 0.8 of 255. The uncoloured cases
    // hold the same bytes but must show orange, so the coloured flag decides and not the stored
    // data.
    const Case cases[] = {
        {"1 material", 1, true, {0.1f, 0.2f, 0.3f, 1}},
        {"2 material with alpha", 2, true, {0.1f, 0.2f, 0.3f, a}},
        {"3 colour set", 3, true, {0.003921569f * 51, 0.003921569f * 102, 0.003921569f * 204, 1}},
        {"4 colour set with alpha", 4, true, {0.2f, 0.4f, 0.8f, a}},
        {"3 uncoloured: orange", 3, false, {1.0f, 0.4901961f, 0.2509804f, 1}},
        {"4 uncoloured: orange", 4, false, {1.0f, 0.4901961f, 0.2509804f, a}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMesh mesh = MeshFixtures::SingleTriangle();
        mesh.SetAlpha(a);
        for (int v = 0; v < 3; ++v)
        {
            std::uint8_t* color = mesh.GetVertexColor(v);
            color[0] = 51;
            color[1] = 102;
            color[2] = 204;
        }
        mesh.SetColored(c.colored);
        mesh.Update(CProgressManager());
        mesh.SetColorMode(c.mode, 0);
        EXPECT_EQ(static_cast<int>(c.mode), mesh.GetColorMode());
        for (int v = 0; v < 3; ++v)
        {
            ExpectColor(c.expected, RecordColor(mesh, v), "vertex " + std::to_string(v));
            // Exact comparison is right here, because the array should hold copies of the record's
            // floats, not values computed again.
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(RecordColor(mesh, v)[k], mesh.GetColorArray()[v * 4 + k]) << "colour array copied";
        }
        EXPECT_EQ(3, mesh.GetSortedBatch().GetVertexCount()) << "the batch is rebuilt";
        EXPECT_EQ(RecordColor(mesh, 0)[3], mesh.GetSortedBatch().GetRecords()[3]);
    }
}

TEST_F(CMeshColorModesTest, MaterialModesReadTheMaterialOnEveryCall)
{
    CMesh mesh = MeshFixtures::SingleTriangle();
    mesh.Update(CProgressManager());
    g_material = {0.5f, 0.5f, 0.5f};
    mesh.SetColorMode(1, 0);
    ExpectColor({0.5f, 0.5f, 0.5f, 1}, RecordColor(mesh, 0), "first");
    g_material = {0.9f, 0.0f, 0.1f};
    mesh.SetColorMode(1, 0);
    ExpectColor({0.9f, 0.0f, 0.1f, 1}, RecordColor(mesh, 0), "after the material changed");
    // SetUp does not reset this global, and MaterialAndColourSetModes expects these values
    // whatever the order of the tests.
    g_material = {0.1f, 0.2f, 0.3f};
}

TEST_F(CMeshColorModesTest, CurvatureModeGreysBySign)
{
    CMesh mesh = NoisySphere::Make(4, 0.2f, CMesh::kUpdateVertexNormals | CMesh::kUpdateCurvature);
    mesh.Update(CProgressManager());
    mesh.SetColorMode(5, 0);
    // The loop below indexes the curvature by vertex, so there must be one value for each.
    ASSERT_EQ(mesh.GetVertexCount(), static_cast<int>(mesh.GetCurvature().size()));
    std::map<float, int> greys;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        // Zero counts as positive: a curvature of exactly 0 gives grey 0.3, and only negative
        // values give 0.8.
        const float grey = mesh.GetCurvature()[v] >= 0 ? 0.3f : 0.8f;
        ExpectColor({grey, grey, grey, mesh.GetAlpha()}, RecordColor(mesh, v), "vertex " + std::to_string(v));
        ++greys[grey];
    }
    EXPECT_EQ(2u, greys.size()) << "a bumpy sphere has both signs";
}

TEST_F(CMeshColorModesTest, PatchModeGivesEachLabelOneStableColourAndLabelZeroBlack)
{
    CMesh mesh = NoisySphere::Make(4, 0.2f, CMesh::kUpdateVertexNormals | CMesh::kUpdatePatchCurvature);
    mesh.Update(CProgressManager());
    const int set = 2;
    ASSERT_GT(mesh.GetPatchSets()[set].size(), 2u);
    mesh.SetColorMode(6, set);
    EXPECT_EQ(set, mesh.GetCurrentPatchSet());
    std::map<int, Rgba> byLabel;
    std::vector<Rgba> first;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const int label = mesh.GetKnot(v).GetPatchLabels()[set];
        const Rgba color = RecordColor(mesh, v);
        first.push_back(color);
        if (label == 0)
            ExpectColor({0, 0, 0, mesh.GetAlpha()}, color, "label 0");
        // emplace keeps the colour of the first vertex seen with a label and reports later ones as
        // not inserted. Those are compared exactly with the stored colour, so one label can never
        // show two shades.
        const auto [found, inserted] = byLabel.emplace(label, color);
        if (!inserted)
        {
            EXPECT_EQ(found->second, color) << "label " << label;
        }
    }
    EXPECT_GT(byLabel.size(), 2u);
    mesh.SetColorMode(6, set);
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        EXPECT_EQ(first[v], RecordColor(mesh, v)) << "the same colours on every call";

    // A set without patches leaves the colours but records the mode and the set.
    mesh.SetColorMode(3, 0);
    // Mode 3 has just replaced the patch colours, so any repainting by the call with set 99 would
    // show as a difference from this value.
    const Rgba before = RecordColor(mesh, 0);
    mesh.SetColorMode(6, 99);
    EXPECT_EQ(6, mesh.GetColorMode());
    EXPECT_EQ(99, mesh.GetCurrentPatchSet());
    EXPECT_EQ(before, RecordColor(mesh, 0));
}

TEST_F(CMeshColorModesTest, BoundaryModeAndUnknownMode)
{
    CMesh mesh = NoisySphere::Make(4, 0.2f, CMesh::kUpdateVertexNormals | CMesh::kUpdatePatchCurvature);
    mesh.Update(CProgressManager());
    mesh.SetColorMode(7, 0);
    int blue = 0;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const Toolbox::CVector<float>& measure = mesh.GetPatchBoundaryMeasure()[v];
        // White means that the mean of the three components is below 0.75. For (1, 1, 0) the mean
        // is 0.667 and 0.333 > 0.25 gives white; for (0.9, 0.9, 0.6) it is 0.8 and 0.2 gives blue.
        const bool white = 1.0f - (measure.x + measure.y + measure.z) / 3.0f > 0.25f;
        blue += white ? 0 : 1;
        ExpectColor(white ? Rgba{1, 1, 1, mesh.GetAlpha()} : Rgba{0, 0, 1, mesh.GetAlpha()},
                    RecordColor(mesh, v), "vertex " + std::to_string(v));
    }
    EXPECT_GT(blue, 0);

    // Mode 7 has coloured the mesh, so an unhandled mode has to leave that colour in place while
    // its number is still recorded.
    const Rgba before = RecordColor(mesh, 0);
    mesh.SetColorMode(9, 0);
    EXPECT_EQ(9, mesh.GetColorMode());
    EXPECT_EQ(before, RecordColor(mesh, 0)) << "no colour is written";
}

TEST_F(CMeshColorModesTest, ChangingTheColourSetReappliesTheMode)
{
    CMesh mesh = MeshFixtures::SingleTriangle();
    ASSERT_TRUE(
        mesh.SetColorSets({CMesh::ColorSet(3, {255, 0, 0}), CMesh::ColorSet(3, {0, 0, 255})}, {"r", "b"}));
    mesh.SetAlpha(0.5f);
    mesh.Update(CProgressManager());
    mesh.SetColorModeColorSetAlpha();
    // No SetColorMode follows: choosing the set alone has to rewrite the records, in the mode and
    // with the alpha already chosen.
    mesh.SetCurrentColorSet(1);
    ExpectColor({0, 0, 1, 0.5f}, RecordColor(mesh, 0), "set 1 in mode 4");
    EXPECT_EQ(4, mesh.GetColorMode());
}
