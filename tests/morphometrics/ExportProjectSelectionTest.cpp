// Exporting landmark points and meshes of the specimens under the project's root or a group, as the export
// dialog sets it up (export items, the preselected atlas, the job list): the same files as the specimens
// selected one by one, a specimen without a correspondence named in the message, and calibrated
// coordinates scaled by each specimen's measured factor when every specimen is calibrated.

#include "AtlasScene.h"
#include "common/StoreSpecimen.h"

#include "morphometrics/ExportPointExtraction.h"

#include "project/CExportParameters.h"
#include "project/CExportSelection.h"
#include "project/CImportQuestions.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CNamedPointSet.h"
#include "project/FindExportAtlases.h"
#include "project/FormatExportSummary.h"
#include "project/RunExport.h"

#include "landmarks/CPrimitiveSelection.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using CMeshBlend::CMeshDatabase;

namespace
{

using Files = std::map<std::string, std::string>;

// A project as a user leaves it: the atlas "atlas.ply" at the top level and the group "Specimens" holding
// "a1" and "a2", each paired with the atlas; "b0" at the top level, paired with the atlas too. a1 and a2
// were once shown beside b0, so each holds an empty correspondence to b0, listed before the atlas's.
class ExportProjectSelectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("study", path));
        ASSERT_TRUE(database.Open(path));
        ASSERT_TRUE(database.AddGroup("Specimens", 0, group));
        CLandmarkData atlasData, b0Data, a1Data, a2Data;
        AtlasScene::BuildAtlas(atlasData);
        AtlasScene::BuildSpecimen(b0Data, "b0", {});
        for (CLandmarkData* data : {&a1Data, &a2Data})
        {
            data->SetModelName(data == &a1Data ? "a1" : "a2");
            data->SelectCorrespondence("b0");
            b0Data.SelectCorrespondence(data->GetModelName());
        }
        AtlasScene::CVariant shifted;
        shifted.offsetX = 1;
        AtlasScene::BuildSpecimen(a1Data, "a1", {});
        AtlasScene::BuildSpecimen(a2Data, "a2", shifted);
        // a1's single points lie 12 apart; the user measured them as 12.5 cm.
        a1Data.SetDimensionMeasurement(a1Data.AddDimension(0, 1), 12.5f, 1);
        b0Data.SelectCorrespondence("atlas.ply");
        for (CLandmarkData* data : {&b0Data, &a1Data, &a2Data})
            AtlasScene::MirrorPairs(*data, atlasData);
        atlas = Store(atlasData, 0);
        b0 = Store(b0Data, 0);
        a1 = Store(a1Data, group);
        a2 = Store(a2Data, group);
    }

    int Store(const CLandmarkData& data, int parent)
    {
        CMesh plane;
        AtlasScene::MakePlane(plane);
        return StoreSpecimen(database, data.GetModelName(), plane, data, parent);
    }

    // The export of the selected items in the given formats (CExportSelection flags) into a fresh folder,
    // with the atlas the dialog preselects (or atlasId when given) and every primitive of it; the files
    // written, by name.
    Files Export(const std::vector<int>& selected, const std::vector<int>& formats, bool calibrated = false,
                 int atlasId = 0)
    {
        CExportSelection selection;
        selection.Initialize(&database, selected);
        std::vector<CExportAtlasCandidate> candidates;
        std::vector<int> unreadable;
        const int best = FindExportAtlases(database, selection.GetSpecimens(), candidates, unreadable);
        EXPECT_TRUE(unreadable.empty());
        chosen = best < 0 ? 0 : candidates[static_cast<std::size_t>(best)].id;
        const std::string out = folder.File("out" + std::to_string(++runs));
        std::filesystem::create_directories(out);
        CExportParameters p;
        p.database = &database;
        p.folder = out + "/";
        p.ntsysFileName = "landmarks.dta";
        p.atlasId = atlasId != 0 ? atlasId : chosen;
        p.useCalibratedCoordinates = calibrated;
        p.questions.report = [this](const std::string& text) { messages.push_back(text); };
        CLandmarkData atlasData;
        bool newer = false;
        std::unique_ptr<CMeshDatabase> storage(CMeshDatabase::Create(p.atlasId, &database));
        storage->ReadLandmarks(atlasData, newer);
        // As the dialog chooses them: every primitive of the atlas, of the kinds ticked; the worker gives
        // the extraction and the closing words the same choice.
        CPrimitiveSelection primitives;
        CExportSelection::SelectAllPrimitives(atlasData, primitives);
        CExportSelection::KeepPrimitiveKinds(kinds, primitives);
        p.selection = &primitives;
        CProgressManager progress;
        p.extractPoints = MakeExportPointExtraction(&primitives, true, progress, false, p.questions.report);
        p.jobs = selection.BuildJobs(formats);
        succeeded = RunExport(p);
        summary = FormatExportSummary(p);
        Files files;
        for (const auto& entry : std::filesystem::directory_iterator(out))
        {
            const std::vector<unsigned char> bytes = StreamTest::ReadRawFile(entry.path().string());
            files[entry.path().filename().string()] = std::string(bytes.begin(), bytes.end());
        }
        return files;
    }

    StreamTest::TempFolder folder;
    std::string path = folder.File("study.tess");
    CModelDatabase database;
    int group = 0, atlas = 0, b0 = 0, a1 = 0, a2 = 0;
    int runs = 0;
    int chosen = 0;
    bool succeeded = false;
    std::vector<std::string> messages;
    // The primitive kinds ticked (single points, curves, patches, flexible patches: bits 0 to 3).
    int kinds = 15;
    // The closing words of the last export.
    std::string summary;
};

const std::vector<int> kPointFormats = {CExportSelection::kFlagNtsys, CExportSelection::kFlagPoints};

std::vector<std::string> Names(const Files& files)
{
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files)
        names.push_back(name);
    return names;
}

// The coordinates of a ".pts" text, in file order.
std::vector<float> Coordinates(const std::string& text)
{
    CNamedPointSet set;
    Toolbox::CMemoryFile file;
    file.Assign(text.data(), text.size());
    std::string error;
    EXPECT_TRUE(set.Read(file, "9999", error)) << error;
    std::vector<float> values;
    for (int i = 0; i < set.points.GetCount(); ++i)
        for (float v : {set.points.GetPoint(i)->x, set.points.GetPoint(i)->y, set.points.GetPoint(i)->z})
            values.push_back(v);
    return values;
}

} // namespace

TEST_F(ExportProjectSelectionTest, RootAndGroupExportTheSpecimensUnderThemLikeASelectionOfThem)
{
    const Files chosenOneByOne = Export({a1, a2}, kPointFormats, false, atlas);
    ASSERT_TRUE(succeeded) << testing::PrintToString(messages);
    EXPECT_EQ((std::vector<std::string>{"a1.pts", "a2.pts", "atlas.ply.pts", "landmarks.dta"}),
              Names(chosenOneByOne));

    for (const std::vector<int>& selected : {std::vector<int>{a1, a2}, std::vector<int>{group}})
    {
        const Files files = Export(selected, kPointFormats);
        EXPECT_EQ(atlas, chosen) << "the atlas both are paired with is preselected, not a1 (first by name)";
        EXPECT_TRUE(succeeded) << testing::PrintToString(messages);
        EXPECT_EQ(chosenOneByOne, files) << testing::PrintToString(selected);
    }

    const Files root = Export({0}, kPointFormats);
    EXPECT_EQ(atlas, chosen);
    ASSERT_TRUE(succeeded) << testing::PrintToString(messages);
    EXPECT_EQ((std::vector<std::string>{"a1.pts", "a2.pts", "atlas.ply.pts", "b0.pts", "landmarks.dta"}),
              Names(root));
    for (const char* name : {"a1.pts", "a2.pts", "atlas.ply.pts"})
        EXPECT_EQ(chosenOneByOne.at(name), root.at(name)) << name;
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
}

// The atlases offered for the selected items, each with the count of specimens paired with it, and the
// id of the one preselected (0 for none).
std::pair<std::map<std::string, int>, int> OfferedAtlases(CModelDatabase& database, const std::vector<int>& items)
{
    CExportSelection selection;
    selection.Initialize(&database, items);
    std::vector<CExportAtlasCandidate> candidates;
    std::vector<int> unreadable;
    const int best = FindExportAtlases(database, selection.GetSpecimens(), candidates, unreadable);
    std::map<std::string, int> paired;
    for (const CExportAtlasCandidate& candidate : candidates)
        paired[candidate.name] = candidate.paired;
    return {paired, best < 0 ? 0 : candidates[static_cast<std::size_t>(best)].id};
}

TEST_F(ExportProjectSelectionTest, TheAtlasListHoldsOnlyModelsTheSpecimensArePairedWith)
{
    const auto [paired, chosen] = OfferedAtlases(database, {group});
    EXPECT_EQ((std::map<std::string, int>{{"a1", 1}, {"a2", 1}, {"atlas.ply", 2}}), paired)
        << "b0, only shown beside them, is no atlas";
    EXPECT_EQ(atlas, chosen);
}

// The atlas beside a specimen not paired with it (named to sort first) is preselected, and the specimens
// the atlas is paired with are not offered; renamed after the pairing, the atlas is still found and
// preselected for its specimens (not the first of them by name).
TEST_F(ExportProjectSelectionTest, TheAtlasTheSelectionIsPairedWithIsPreselected)
{
    CLandmarkData unpaired;
    unpaired.SetModelName("aardvark");
    unpaired.AddSinglePoint(AtlasScene::AddPoint(unpaired, 0, 0));
    const int aardvark = Store(unpaired, 0);
    {
        const auto [paired, chosen] = OfferedAtlases(database, {aardvark, atlas});
        EXPECT_EQ((std::map<std::string, int>{{"aardvark", 1}, {"atlas.ply", 1}}), paired);
        EXPECT_EQ(atlas, chosen);
    }
    database.GetItem(atlas).SetName("zeta.ply");
    const auto [paired, chosen] = OfferedAtlases(database, {group});
    EXPECT_EQ((std::map<std::string, int>{{"a1", 1}, {"a2", 1}, {"zeta.ply", 2}}), paired);
    EXPECT_EQ(atlas, chosen);
}

// One specimen selected in a project of it and its atlas (the everyday start of a transfer onto it): the
// atlas is preselected, not the specimen itself, though each is paired with the one specimen selected.
TEST_F(ExportProjectSelectionTest, ASpecimenSelectedAloneStartsWithItsAtlas)
{
    ASSERT_TRUE(database.DeleteItem(a1));
    ASSERT_TRUE(database.DeleteItem(a2));
    const auto [paired, chosen] = OfferedAtlases(database, {b0});
    EXPECT_EQ((std::map<std::string, int>{{"atlas.ply", 1}, {"b0", 1}}), paired);
    EXPECT_EQ(atlas, chosen);
}

TEST_F(ExportProjectSelectionTest, SpecimensWithoutACorrespondenceAreNamedAndNothingIsWritten)
{
    CLandmarkData lone;
    lone.SetModelName("lone");
    lone.AddSinglePoint(AtlasScene::AddPoint(lone, 0, 0));
    Store(lone, group);
    const Files files = Export({group}, kPointFormats);
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(atlas, chosen);
    EXPECT_TRUE(files.empty()) << testing::PrintToString(Names(files));
    EXPECT_EQ(
        (std::vector<std::string>{
            "These specimens have no correspondence with the atlas \"atlas.ply\" for the exported "
            "primitives:\r\n\tlone\r\nPair each of them with the atlas in Edit > Correspondences... (the "
            "atlas in A, the specimen in B), or leave them out of the selection."}),
        messages);
}

// A specimen renamed after it was paired is unpaired under its new name (the atlas's record names the
// old one): the export names it and writes nothing. Renamed back, its kept records pair it again and the
// export writes what it wrote before.
TEST_F(ExportProjectSelectionTest, ARenamedSpecimenIsUnpairedUntilItTakesItsOldNameAgain)
{
    const Files before = Export({group}, kPointFormats);
    ASSERT_TRUE(succeeded) << testing::PrintToString(messages);
    database.GetItem(a2).SetName("a2 renamed");
    const Files renamed = Export({group}, kPointFormats);
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(renamed.empty()) << testing::PrintToString(Names(renamed));
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find("\r\n\ta2 renamed\r\n")) << messages[0];
    messages.clear();
    database.GetItem(a2).SetName("a2");
    EXPECT_EQ(before, Export({group}, kPointFormats));
    EXPECT_TRUE(succeeded) << testing::PrintToString(messages);
}

TEST_F(ExportProjectSelectionTest, CalibratedCoordinatesAreScaledByTheMeasuredFactor)
{
    const std::vector<int> formats = {CExportSelection::kFlagPoints, CExportSelection::kFlagPly,
                                      CExportSelection::kFlagDimensions};
    const Files plain = Export({group}, formats, false);
    ASSERT_TRUE(succeeded) << testing::PrintToString(messages);
    // Only a1 calibrated: scales would mix, so every specimen is written uncalibrated.
    EXPECT_EQ(plain.at("a1.pts"), Export({group}, formats, true).at("a1.pts"));
    // The atlas and a2 calibrated at their own scale (the measured length is the model distance): every
    // specimen is calibrated in centimetres, each scaled by its own factor.
    for (const int id : {atlas, a2})
    {
        std::unique_ptr<CMeshDatabase> storage(CMeshDatabase::Create(id, &database));
        CLandmarkData data;
        bool newer = false;
        ASSERT_TRUE(storage->ReadLandmarks(data, newer));
        const float distance = data.GetPoint(0).position.Distance(data.GetPoint(1).position);
        data.SetDimensionMeasurement(data.AddDimension(0, 1), distance, 1);
        ASSERT_TRUE(storage->WriteLandmarks(data));
    }
    const Files calibrated = Export({group}, formats, true);
    ASSERT_TRUE(succeeded) << testing::PrintToString(messages);
    ASSERT_EQ(Names(plain), Names(calibrated));

    // a1's single points lie 12 model units apart and measure 12.5 cm.
    const float factor = 12.5f / 12.0f;
    const std::vector<float> before = Coordinates(plain.at("a1.pts"));
    const std::vector<float> after = Coordinates(calibrated.at("a1.pts"));
    ASSERT_EQ(before.size(), after.size());
    ASSERT_FALSE(before.empty());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(before[i] * factor, after[i], 1e-6f * (1 + std::abs(before[i]))) << i;
    EXPECT_NEAR(-6.25f, after[0], 1e-5f) << "the first single point at x = -6 in model units";
    // A factor of 1 changes nothing.
    EXPECT_EQ(plain.at("a2.pts"), calibrated.at("a2.pts"));
    EXPECT_EQ(plain.at("atlas.ply.pts"), calibrated.at("atlas.ply.pts"));
    EXPECT_EQ(plain.at("a2.ply"), calibrated.at("a2.ply"));

    // The mesh and the dimension end points carry the same factor.
    CMesh meshBefore, meshAfter;
    std::string error;
    for (auto [bytes, mesh] :
         {std::pair{&plain.at("a1.ply"), &meshBefore}, {&calibrated.at("a1.ply"), &meshAfter}})
    {
        Toolbox::CMemoryFile file;
        file.Assign(bytes->data(), bytes->size());
        ASSERT_TRUE(CPlyFile::ReadMesh(file, *mesh, false, CProgressManager(), error)) << error;
    }
    ASSERT_EQ(meshBefore.GetVertexCount(), meshAfter.GetVertexCount());
    for (int v = 0; v < meshBefore.GetVertexCount(); ++v)
        EXPECT_NEAR(meshBefore.GetVertex(v).x * factor, meshAfter.GetVertex(v).x, 1e-5f) << v;
    EXPECT_EQ("1\r\n0 -6.000000 0.000000 1.000000 6.000000 0.000000 1.000000\r\n", plain.at("a1.dims"));
    EXPECT_EQ("1\r\n0 -6.250000 0.000000 1.041667 6.250000 0.000000 1.041667\r\n", calibrated.at("a1.dims"));
}

// A specimen with single points, a curve, a patch and a 15 x 15 flexible patch, all paired with the atlas,
// exported as the dialog and worker do it with every kind ticked: the point files hold the points and the
// samples of the curve and the patch, the same as with "Flexible patches" not ticked, and the closing words
// say that the flexible patch chosen is not in them and why; not ticked, they say nothing of it.
TEST_F(ExportProjectSelectionTest, AFlexiblePatchTickedIsNamedAsNotWritten)
{
    for (const int id : {atlas, a1, a2})
    {
        std::unique_ptr<CMeshDatabase> storage(CMeshDatabase::Create(id, &database));
        CLandmarkData data;
        bool newer = false;
        ASSERT_TRUE(storage->ReadLandmarks(data, newer));
        ASSERT_EQ(0, data.AddFlexiblePatch(data.GetPatch(0).GetPointIndices()));
        ASSERT_EQ(15, data.GetFlexiblePatch(0).GetRows());
        // Every specimen pairs its flexible patch with the atlas's, both ways.
        if (id != atlas)
        {
            data.SelectCorrespondence("atlas.ply");
            data.GetActiveCorrespondence()->SetFlexiblePatchPair(0, 0);
        }
        else
            for (const char* name : {"a1", "a2"})
            {
                data.SelectCorrespondence(name);
                data.GetActiveCorrespondence()->SetFlexiblePatchPair(0, 0);
            }
        ASSERT_TRUE(storage->WriteLandmarks(data));
    }
    const std::string line =
        "Flexible patches: the point files hold no points of the 1 flexible patch chosen, "
        "as the point formats give flexible patches none.";
    kinds = 15;
    const Files ticked = Export({group}, kPointFormats);
    ASSERT_TRUE(succeeded) << testing::PrintToString(messages);
    EXPECT_NE(std::string::npos, summary.find("\r\n\r\n" + line)) << summary;
    kinds = 7;
    const Files unticked = Export({group}, kPointFormats);
    ASSERT_TRUE(succeeded) << testing::PrintToString(messages);
    EXPECT_EQ(std::string::npos, summary.find("Flexible patches")) << summary;
    EXPECT_EQ(unticked, ticked) << "the flexible patch is not written";
    // Two single points, the curve's and the patch's samples in each specimen's file.
    EXPECT_GT(Coordinates(ticked.at("a1.pts")).size(), 3u * 2);
}
