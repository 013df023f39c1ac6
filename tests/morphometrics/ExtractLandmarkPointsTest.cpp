// Landmark points for the export, from specimens stored as files: the atlas rows, the corresponding rows
// of each model, repeats of the atlas dropped, control points named by atlas point numbers, and failures.

#include "AtlasScene.h"

#include "morphometrics/ExtractAtlasLandmarkPoints.h"
#include "morphometrics/ExtractLandmarkPoints.h"

#include "project/CMeshList.h"
#include "project/CMeshName.h"

#include "toolbox/CProgressManager.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using CMeshBlend::CMeshList;
using CMeshBlend::CMeshName;

namespace
{

constexpr float kTolerance = 1e-4f;

// Specimens stored as PLY files with ".corr" landmark files in a temporary folder.
class ExtractTest : public testing::Test
{
protected:
    void Store(const std::string& name, const CLandmarkData& data, const std::string& subfolder = "")
    {
        const std::string folder = folderOnDisk.File(subfolder) + "/";
        std::filesystem::create_directories(folder);
        std::unique_ptr<CMeshName> file(CMeshName::Create(folder, name));
        CMesh plane;
        AtlasScene::MakePlane(plane);
        ASSERT_TRUE(file->SaveMesh(plane));
        ASSERT_TRUE(file->WriteLandmarks(data));
    }
    // Stores the atlas (with the base-plane corners given) and one model per variant.
    void StoreScene(const std::vector<AtlasScene::CVariant>& variants, const std::vector<int>& corners = {})
    {
        CLandmarkData atlasData;
        AtlasScene::BuildAtlas(atlasData);
        for (std::size_t k = 0; k < corners.size(); ++k)
            ASSERT_TRUE(atlasData.SetBasePlanePoint(static_cast<int>(k), corners[k]));
        for (std::size_t i = 0; i < variants.size(); ++i)
        {
            const std::string name = "s" + std::to_string(i + 1) + ".ply";
            CLandmarkData data;
            AtlasScene::BuildSpecimen(data, name, variants[i]);
            AtlasScene::MirrorPairs(data, atlasData);
            Store(name, data);
            others.Add(CMeshName::Create(folderOnDisk.File("") + "/", name));
        }
        Store("atlas.ply", atlasData);
        atlas.reset(CMeshName::Create(folderOnDisk.File("") + "/", "atlas.ply"));
    }
    ReportFunction Recorder()
    {
        return [this](const std::string& text) { messages.push_back(text); };
    }
    // Row name -> position.
    static std::map<std::string, Toolbox::CPoint<float>> Rows(const CSpecimenPoints& points)
    {
        std::map<std::string, Toolbox::CPoint<float>> rows;
        for (int r = 0; r < points.Points.GetCount(); ++r)
            rows[points.Names[static_cast<std::size_t>(r)]] = *points.Points.GetPoint(r);
        return rows;
    }

    StreamTest::TempFolder folderOnDisk;
    std::unique_ptr<CMeshName> atlas;
    CMeshList others;
    CMeshList sources;
    std::vector<CSpecimenPoints> out;
    std::vector<std::string> messages;
};

} // namespace

TEST_F(ExtractTest, AtlasPointsOfEveryModelWithTheAtlasListedOnce)
{
    AtlasScene::CVariant shifted;
    shifted.offsetX = 1;
    StoreScene({AtlasScene::CVariant(), shifted});
    // A model with the atlas's file title elsewhere is a repeat of the atlas.
    CLandmarkData repeat;
    AtlasScene::BuildSpecimen(repeat, "ATLAS.ply", AtlasScene::CVariant());
    Store("ATLAS.ply", repeat, "copy");
    others.Add(CMeshName::Create(folderOnDisk.File("copy") + "/", "ATLAS.ply"));

    ASSERT_TRUE(ExtractAtlasLandmarkPoints(*atlas, others, nullptr, nullptr, out, CProgressManager(),
                                           &sources, false, Recorder()));
    ASSERT_EQ(3u, out.size());
    ASSERT_EQ(3, sources.GetCount());
    EXPECT_EQ("atlas.ply", sources.Get(0)->GetName());
    EXPECT_EQ("s1.ply", sources.Get(1)->GetName());
    EXPECT_EQ("s2.ply", sources.Get(2)->GetName());
    EXPECT_EQ(37u - 2u, out[0].Names.size());
    EXPECT_EQ(out[0].Names, out[2].Names);
    // The single points and the curve are shifted with the model (the patch samples too, within it).
    EXPECT_NEAR(out[0].Points.GetPoint(0)->x + 1, out[2].Points.GetPoint(0)->x, kTolerance);
    EXPECT_NEAR(out[0].Points.GetPoint(2)->x + 1, out[2].Points.GetPoint(2)->x, kTolerance);
    EXPECT_TRUE(messages.empty());
    // The mesh files were loaded only for the call.
    EXPECT_EQ(3, others.GetCount());
}

TEST_F(ExtractTest, AtlasAloneFailsTheCorrespondenceCheck)
{
    StoreScene({});
    EXPECT_FALSE(ExtractAtlasLandmarkPoints(*atlas, others, nullptr, nullptr, out, CProgressManager(),
                                            &sources, false, Recorder()));
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(0u, messages[0].find("The selected meshes have inconsistent correspondences"));
    // The control-point extraction lists the atlas alone.
    messages.clear();
    ASSERT_TRUE(
        ExtractLandmarkPoints(*atlas, others, nullptr, out, CProgressManager(), &sources, Recorder()));
    EXPECT_EQ(1u, out.size());
    EXPECT_EQ(1, sources.GetCount());
}

TEST_F(ExtractTest, ModelWithoutLandmarkFileIsReportedByName)
{
    StoreScene({AtlasScene::CVariant()});
    const std::string folder = folderOnDisk.File("") + "/";
    CMesh plane;
    AtlasScene::MakePlane(plane);
    std::unique_ptr<CMeshName> bare(CMeshName::Create(folder, "bare.ply"));
    ASSERT_TRUE(bare->SaveMesh(plane));
    others.Add(bare.release());
    for (bool controlPoints : {false, true})
    {
        messages.clear();
        const bool ok =
            controlPoints
                ? ExtractLandmarkPoints(*atlas, others, nullptr, out, CProgressManager(), nullptr, Recorder())
                : ExtractAtlasLandmarkPoints(*atlas, others, nullptr, nullptr, out, CProgressManager(),
                                             nullptr, false, Recorder());
        EXPECT_FALSE(ok);
        ASSERT_EQ(2u, messages.size());
        EXPECT_EQ("Could not open landmark file for mesh: bare.ply", messages[0]);
    }
}

TEST_F(ExtractTest, ControlPointsAreNamedByTheAtlasPointTheyCorrespondTo)
{
    AtlasScene::CVariant shifted;
    shifted.offsetX = 1;
    AtlasScene::CVariant missing;
    missing.missingSingle0 = true;
    missing.reversedCurve = true;
    missing.patchTurns = 1;
    // Base-plane corners on the atlas: points 0, 1, 3 and 5.
    StoreScene({shifted, missing}, {0, 1, 3, 5});

    ASSERT_TRUE(
        ExtractLandmarkPoints(*atlas, others, nullptr, out, CProgressManager(), &sources, Recorder()));
    ASSERT_EQ(3u, out.size());
    // Corners by their corner, other points by the first primitive using them (the curve's middle, the
    // patch's points).
    const std::vector<std::string> atlasNames = {"1 FR", "2 FL", "3 c1", "4 BR",  "5 p1",  "6 BL",
                                                 "7 p1", "8 p1", "9 p1", "10 p1", "11 p1", "12 p1"};
    EXPECT_EQ(atlasNames, out[0].Names);
    // Every atlas point once per model, the curve end shared with a single point included; same name, same
    // place (moved with the model).
    const auto atlasRows = Rows(out[0]);
    for (int k = 1; k <= 2; ++k)
    {
        SCOPED_TRACE(k);
        const auto rows = Rows(out[static_cast<std::size_t>(k)]);
        EXPECT_EQ(12u, out[static_cast<std::size_t>(k)].Names.size());
        for (const auto& [name, p] : rows)
        {
            const auto found = atlasRows.find(name);
            ASSERT_NE(atlasRows.end(), found) << name;
            if (k == 2 && name == "1 FR")
                continue;
            EXPECT_NEAR(found->second.x + (k == 1 ? 1.0f : 0.0f), p.x, kTolerance) << name;
            EXPECT_NEAR(found->second.y, p.y, kTolerance) << name;
        }
    }
    // A missing point is written as the placeholder, flagged missing in both lists.
    const CSpecimenPoints& second = out[2];
    const auto it = std::find(second.Names.begin(), second.Names.end(), "1 FR");
    ASSERT_NE(second.Names.end(), it);
    const int row = static_cast<int>(it - second.Names.begin());
    EXPECT_TRUE(second.Points.IsMissing(row));
    EXPECT_TRUE(second.Normals.IsMissing(row));
    EXPECT_FLOAT_EQ(9999.0f, second.Points.GetPoint(row)->x);
}

TEST_F(ExtractTest, SelectionRestrictsTheControlPoints)
{
    StoreScene({AtlasScene::CVariant()});
    CPrimitiveSelection selection;
    selection.singlePoints = {0};
    selection.patches = {0};
    ASSERT_TRUE(
        ExtractLandmarkPoints(*atlas, others, &selection, out, CProgressManager(), nullptr, Recorder()));
    const std::vector<std::string> names = {"1 s1", "4 p1", "5 p1",  "6 p1",  "7 p1",
                                            "8 p1", "9 p1", "10 p1", "11 p1", "12 p1"};
    EXPECT_EQ(names, out[0].Names);
    EXPECT_EQ(names, out[1].Names);
}
