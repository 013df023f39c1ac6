// Weighted blending of mesh files: the weight check, the files written beside the sources, and what a
// failed load, an unwritable folder and a cancel leave behind.

#include "AtlasScene.h"

#include "morphometrics/BlendMeshes.h"

#include "project/CMeshList.h"
#include "project/CMeshNameWeight.h"

#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

using CMeshBlend::CMeshList;
using CMeshBlend::CMeshNameWeight;
using Point = Toolbox::CPoint<float>;

namespace
{

// Compares vertices by index, not by nearest neighbour, so it also catches a mesh that has the
// right shape but is turned. b needs at least as many vertices as a, and two empty meshes give 0.
float MaxDistance(const CMesh& a, const CMesh& b)
{
    float most = 0;
    for (int v = 0; v < a.GetVertexCount(); ++v)
    {
        const Toolbox::CVector<float> d = a.GetVertex(v) - b.GetVertex(v);
        most = std::max(most, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    }
    return most;
}

// The largest distance of a vertex from the vertices' mean.
float Radius(const CMesh& mesh)
{
    Toolbox::CVector<float> mean(0, 0, 0);
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        mean = mean + Toolbox::CVector<float>(mesh.GetVertex(v).x, mesh.GetVertex(v).y, mesh.GetVertex(v).z);
    mean = mean * (1.0f / static_cast<float>(mesh.GetVertexCount()));
    float most = 0;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const Toolbox::CVector<float> d =
            Toolbox::CVector<float>(mesh.GetVertex(v).x, mesh.GetVertex(v).y, mesh.GetVertex(v).z) - mean;
        most = std::max(most, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    }
    return most;
}

// Sphere specimens stored as "atlas.ply", "turned.ply" (the atlas turned and moved) and "tall.ply" (the
// atlas stretched along z), each with its ".corr" file, in a temporary folder.
class BlendMeshesTest : public testing::Test
{
protected:
    // The atlas is filled first, gains a pairing from each specimen in the loop and is stored
    // last, because its landmark file must already hold the pairings with both.
    void SetUp() override
    {
        const AtlasScene::Motion still = [](const Point& p) { return p; };
        // A rigid motion: 0.8 and 0.6 are cosine and sine of one angle (0.64 + 0.36 = 1), followed
        // by a shift of 2 along x.
        const AtlasScene::Motion turned = [](const Point& p)
        { return Point(0.8f * p.x - 0.6f * p.y + 2, 0.6f * p.x + 0.8f * p.y, p.z); };
        const AtlasScene::Motion tall = [](const Point& p) { return Point(p.x, p.y, 1.6f * p.z); };
        CMeshBlend::CMeshData atlas;
        AtlasScene::MakeSphereSpecimen(atlas, "atlas.ply", still);
        for (const auto& [name, motion] : {std::pair{"turned.ply", turned}, std::pair{"tall.ply", tall}})
        {
            CMeshBlend::CMeshData specimen;
            AtlasScene::MakeSphereSpecimen(specimen, name, motion);
            AtlasScene::MirrorPairs(specimen.GetLandmarks(), atlas.GetLandmarks());
            Store(specimen);
        }
        Store(atlas);
    }

    void Store(CMeshBlend::CMeshData& specimen)
    {
        std::unique_ptr<CMeshNameWeight> file(
            CMeshNameWeight::Create(folder, specimen.GetLandmarks().GetModelName(), 1));
        // A failed ASSERT leaves Store only; SetUp still goes on with the next specimen.
        ASSERT_TRUE(file->SaveMesh(specimen.GetMesh()));
        ASSERT_TRUE(file->WriteLandmarks(specimen.GetLandmarks()));
    }

    CMeshList List(const std::vector<std::pair<std::string, float>>& entries) const
    {
        CMeshList list;
        for (const auto& [name, weight] : entries)
            list.Add(CMeshNameWeight::Create(folder, name, weight));
        return list;
    }

    // Blends the entries into out, or beside the sources when out is empty. Reported messages are
    // appended to those of earlier runs, so a test that compares them clears the list between
    // runs.
    CBlendOutcome Blend(const std::vector<std::pair<std::string, float>>& entries,
                        const CProgressManager& progress = CProgressManager(), const std::string& out = "")
    {
        CAlignmentOptions options;
        options.report = [this](const std::string& text) { messages.push_back(text); };
        return BlendMeshes(List(entries), progress, false, out.empty() ? folder : out, options);
    }

    // A failed load is recorded as a test failure, yet the mesh is still returned and the test
    // goes on.
    CMesh Read(const std::string& name) const
    {
        CMesh mesh;
        std::string error;
        EXPECT_TRUE(CPlyFile().Load(folder + name, mesh, CProgressManager(), error)) << name << error;
        return mesh;
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(folder + name); }

    // temp must be declared before folder, whose initialiser uses it. File names are appended
    // directly, so the path has to end in a separator.
    StreamTest::TempFolder temp;
    std::string folder = temp.File("");
    std::vector<std::string> messages;
};

} // namespace

TEST(BlendedMeshFileNameTest, DropsTheExtensionAndWritesThePercentage)
{
    EXPECT_EQ("skull 25.00.ply", BlendedMeshFileName("skull.ply", 0.25f));
    EXPECT_EQ("skull 100.00.ply", BlendedMeshFileName("skull", 1.0f));
    EXPECT_EQ("a.b 0.00.ply", BlendedMeshFileName("a.b.STL", 0.0f));
}

TEST_F(BlendMeshesTest, WeightsMustSumToOneWithinATenthInSinglePrecision)
{
    // 0.55 + 0.55 is 1.10000002 in single precision: just outside the tenth.
    // A refusal says the sum it found, also in percent: 0.5% and 0.5% typed for 50% and 50% sum to 1%.
    const struct
    {
        float first, second;
        bool accepted;
        const char* sum; // as the refusal says it
    } cases[] = {{0.5f, 0.45f, true, ""},
                 {0.5f, 0.35f, false, "They sum to 0.85, that is 85.00%, where 100% is needed (within 10%)."},
                 {0.6f, 0.6f, false, "They sum to 1.2, that is 120.00%,"},
                 {0.46f, 0.46f, true, ""},
                 {0.55f, 0.55f, false, "They sum to 1.1, that is 110.00%,"},
                 {0.005f, 0.005f, false, "They sum to 0.01, that is 1.00%,"}};
    for (const auto& c : cases)
    {
        messages.clear();
        const CBlendOutcome outcome = Blend({{"atlas.ply", c.first}, {"turned.ply", c.second}});
        EXPECT_EQ(c.accepted, outcome.aligned) << c.first << " " << c.second;
        const std::string said = messages.empty() ? "" : messages.front();
        const std::string refusal =
            "The weights do not sum to one. Please fix the weights before continuing. " + std::string(c.sum);
        // rfind with position 0 tests for a prefix, so the text after the sum may vary. Accepted
        // cases have an empty sum, which leaves the general sentence to be absent.
        const bool refused = said.rfind(refusal, 0) == 0;
        EXPECT_EQ(!c.accepted, refused) << said;
    }
    EXPECT_FALSE(Exists("atlas 60.00.ply"));
}

TEST_F(BlendMeshesTest, WritesEveryWarpedMeshNamedByTitleAndWeight)
{
    std::vector<std::pair<int, int>> steps;
    CProgressManager progress;
    // The callbacks are plain functions without captures, so their results travel through the void
    // pointer, which must point to the type cast back inside.
    progress.SetProgressCallback(
        [](int step, int total, void* out)
        {
            static_cast<std::vector<std::pair<int, int>>*>(out)->emplace_back(step, total);
            return true;
        },
        &steps);
    std::string lastText;
    progress.SetMessageCallback(
        [](const char* text, void* out)
        {
            *static_cast<std::string*>(out) = text;
            return true;
        },
        &lastText);
    // With weight 1 on the atlas and 0 on the others, the target shape is the atlas's alone, while
    // each mesh is still warped and written.
    const CBlendOutcome outcome =
        Blend({{"atlas.ply", 1.0f}, {"tall.ply", 0.0f}, {"turned.ply", 0.0f}}, progress);
    EXPECT_TRUE(outcome.aligned);
    EXPECT_EQ(3, outcome.filesWritten);
    ASSERT_FALSE(messages.empty());
    // folder ends in a separator; parent_path drops it, as the closing message names the folder
    // without one.
    EXPECT_EQ("Finished: 3 files were written to " + std::filesystem::path(folder).parent_path().string() + ".",
              messages.back());
    EXPECT_EQ(messages.back(), lastText) << "the status ends with the closing words";
    EXPECT_EQ((std::pair{4, 4}), steps.back());
    const CMesh atlas = Read("atlas 100.00.ply");
    const CMesh tall = Read("tall 0.00.ply");
    const CMesh turned = Read("turned 0.00.ply");
    // Empty meshes would pass the comparisons below with a distance of 0, so a real vertex count
    // is required first.
    ASSERT_GT(atlas.GetVertexCount(), 100);
    ASSERT_EQ(atlas.GetVertexCount(), tall.GetVertexCount());
    ASSERT_EQ(atlas.GetVertexCount(), turned.GetVertexCount());
    // All take the atlas's landmark shape: the turned copy lands on it, the stretched one close to it.
    EXPECT_LT(MaxDistance(atlas, turned), 2e-3f);
    // The tolerance follows the size of the blended mesh, so the check does not depend on the
    // scale the blend gives it.
    const float radius = Radius(atlas);
    EXPECT_LT(MaxDistance(atlas, tall), 0.1f * radius) << radius;
}

// Height over width of a blended mesh.
float Elongation(const CMesh& mesh)
{
    // Extents are taken from the origin, not from the mesh's centre, so the mesh has to lie around
    // the origin. The unblended sphere gives about 1 and the stretched one about 1.6.
    float top = 0, side = 0;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        top = std::max(top, std::fabs(mesh.GetVertex(v).z));
        side = std::max(side, std::fabs(mesh.GetVertex(v).x));
    }
    return top / side;
}

TEST_F(BlendMeshesTest, EqualWeightsLieBetweenTheEnds)
{
    // Each run writes files with its own percentages, so all three sets lie side by side: w = 1
    // gives tall.ply weight 0 and the file "tall 0.00.ply".
    for (const float w : {1.0f, 0.5f, 0.0f})
        ASSERT_TRUE(Blend({{"atlas.ply", w}, {"tall.ply", 1 - w}}).aligned) << w;
    const float round = Elongation(Read("tall 0.00.ply"));
    const float half = Elongation(Read("tall 50.00.ply"));
    const float tall = Elongation(Read("tall 100.00.ply"));
    EXPECT_LT(round + 0.05f, half);
    EXPECT_LT(half + 0.05f, tall);
    // Both meshes of a run share the shape.
    EXPECT_NEAR(half, Elongation(Read("atlas 50.00.ply")), 0.02f);
}

TEST_F(BlendMeshesTest, FailuresNameWhatWasWritten)
{
    // A source that cannot be loaded stops before the alignment, with the loader's message only.
    CBlendOutcome outcome = Blend({{"atlas.ply", 0.5f}, {"missing.ply", 0.5f}});
    EXPECT_FALSE(outcome.aligned);
    // The whole list is compared, so a closing message after the loader's would fail the test too.
    EXPECT_EQ(std::vector<std::string>{"Could not open file: missing.ply"}, messages);

    // A mesh without landmarks stops there too: a missing landmark file is named, a damaged one is not
    // taken for a missing one.
    std::filesystem::copy_file(folder + "turned.ply", folder + "bare.ply");
    messages.clear();
    outcome = Blend({{"atlas.ply", 0.5f}, {"bare.ply", 0.5f}});
    EXPECT_FALSE(outcome.aligned);
    EXPECT_EQ(std::vector<std::string>{"No landmark file in " + folder + ": bare.ply.corr"}, messages);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next run reads them.
    std::ofstream(folder + "bare.ply.corr", std::ios::binary) << "damaged";
    messages.clear();
    outcome = Blend({{"atlas.ply", 0.5f}, {"bare.ply", 0.5f}});
    EXPECT_FALSE(outcome.aligned);
    EXPECT_EQ((std::vector<std::string>{"There are no landmarks on: bare.ply",
                                        "An error occurred while reading the landmark data."}),
              messages);
    // All three failed runs used weight 0.5, so an atlas file written by any of them would have
    // this name.
    EXPECT_FALSE(Exists("atlas 50.00.ply"));

    // An output folder that does not exist: every write fails and the count says so.
    messages.clear();
    outcome = Blend({{"atlas.ply", 0.5f}, {"turned.ply", 0.5f}}, CProgressManager(), folder + "gone/");
    EXPECT_EQ(0, outcome.filesWritten);
    ASSERT_EQ(3u, messages.size());
    EXPECT_EQ("Could not write " + folder + "gone/atlas 50.00.ply.", messages[0]);
    EXPECT_EQ("Only 0 of 2 files were written.", messages[2]);

    // Cancelled while saving, after the first file.
    messages.clear();
    CProgressManager progress;
    // The flag stays 0 until the saving phase is announced. Without it, a step 2 reported before
    // saving would already make the progress callback return false and cancel the run too early.
    int saving = 0;
    progress.SetMessageCallback(
        [](const char* text, void* count)
        {
            if (std::string(text) == "Saving results...")
                *static_cast<int*>(count) = 1;
            return true;
        },
        &saving);
    // Returning false asks for the cancel: step 1 passes, step 2 stops, which leaves one file
    // written.
    progress.SetProgressCallback(
        [](int step, int, void* count) { return *static_cast<int*>(count) == 0 || step < 2; }, &saving);
    outcome = Blend({{"atlas.ply", 0.25f}, {"turned.ply", 0.75f}}, progress);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(1, outcome.filesWritten);
    EXPECT_TRUE(Exists("atlas 25.00.ply"));
    // Files are written in list order, so the second entry is the one left out.
    EXPECT_FALSE(Exists("turned 75.00.ply"));
    EXPECT_EQ("The blending was cancelled: 1 of 2 files were written.", messages.back());
}
