// A study taken through the whole life of a project file: real scans and a landmark file imported,
// specimens paired with an atlas, one renamed and paired again, colour sets added, then saved, copied,
// exported and reopened. Every stored record must come back the same, and storing unchanged landmarks
// again must leave the file as it was.

#include "ProjectSnapshot.h"
#include "ProjectTestSupport.h"

#include "project/CExportParameters.h"
#include "project/CExportSelection.h"
#include "project/CMeshData.h"
#include "project/LoadIntoMeshData.h"
#include "project/MeshColorSets.h"
#include "project/RepairDuplicateCorrespondences.h"
#include "project/RunExport.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/PairLandmarkSets.h"

#include "toolbox/CProgressManager.h"

#include <filesystem>
#include <map>

using namespace ProjectTest;
using CMeshBlend::CMeshData;

namespace
{

// Each item's state keyed by its place in the tree ("parent name/name"), for projects whose ids differ.
std::map<std::string, ItemState> ByPlace(const Snapshot& snapshot)
{
    std::map<std::string, ItemState> byPlace;
    for (const auto& [id, state] : snapshot)
    {
        const auto parent = snapshot.find(state.parent);
        ItemState kept = state;
        kept.parent = 0;
        byPlace[(parent != snapshot.end() ? parent->second.name : "") + "/" + state.name] = kept;
    }
    return byPlace;
}

// A specimen loaded as a pane loads it: mesh through the loader, landmarks through its back end, named
// after its item.
void Load(CModelDatabase& database, int id, CMeshData& specimen)
{
    ASSERT_TRUE(LoadIntoMeshData(database, id, specimen, CProgressManager()).loaded) << id;
    bool newer = false;
    ASSERT_TRUE(specimen.ReadLandmarks(newer)) << id;
    specimen.GetLandmarks().SetModelName(specimen.GetName());
}

// Pairs landmark i of the atlas with landmark i of the specimen, for the first count landmarks.
void PairFirst(CMeshData& atlas, CMeshData& specimen, int count)
{
    PairLandmarkSets(atlas.GetLandmarks(), specimen.GetLandmarks(), nullptr, nullptr);
    for (int i = 0; i < count; ++i)
    {
        atlas.GetLandmarks().GetActiveCorrespondence()->SetSinglePointPair(i, i);
        specimen.GetLandmarks().GetActiveCorrespondence()->SetSinglePointPair(i, i);
    }
    PairLandmarkSets(atlas.GetLandmarks(), specimen.GetLandmarks(), nullptr, nullptr);
    ASSERT_TRUE(atlas.WriteLandmarks());
    ASSERT_TRUE(specimen.WriteLandmarks());
}

// The correspondence records of a set as "A>B:pairs" texts, in stored order.
std::vector<std::string> Records(const CLandmarkData& data)
{
    std::vector<std::string> records;
    for (int i = 0; i < data.GetNumberOfCorrespondences(); ++i)
    {
        const COneWayCurveCorrespondence& c = *data.GetCorrespondence(i);
        std::string text = c.GetNameA() + ">" + c.GetNameB() + ":";
        for (int k = 0; k < c.GetNumberOfSinglePointPairs(); ++k)
            text += std::to_string(c.GetSinglePointPair(k).a) + "-" +
                    std::to_string(c.GetSinglePointPair(k).b) + " ";
        records.push_back(text);
    }
    return records;
}

// n two-byte characters.
std::string Accents(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "\xC3\xA9";
    return text;
}

CLandmarkData StoredLandmarks(CModelDatabase& database, int id)
{
    CMeshData specimen;
    Load(database, id, specimen);
    return specimen.GetLandmarks();
}

} // namespace

TEST(ProjectRoundTripTest, EveryRecordSurvivesSaveCopyExportAndReopen)
{
    TempFolder folder;
    const std::string path = folder.File("study.tess");
    const std::string out = folder.File("out");
    std::filesystem::create_directories(out);
    CModelDatabase database;
    ASSERT_TRUE(CModelDatabase::CreateNewFile("study", path));
    ASSERT_TRUE(database.Open(path));

    // The atlas's landmark file holds two landmarks at one position and a missing one; the scans get
    // landmarks of their own from files of their names.
    const auto write = [&](const std::string& name, const std::string& text)
    {
        WriteRawFile(folder.File(name), Bytes(text.begin(), text.end()));
        return folder.File(name);
    };
    CImportQuestions questions;
    questions.mergeAnswer = CImportQuestions::kReplace;
    int bunny = 0, wuson = 0, ignored = 0;
    ASSERT_TRUE(database.ImportFile(TESSOREL_TEST_DATA_DIR "/bunny.ply", 0, questions, bunny));
    ASSERT_TRUE(database.ImportFile(TESSOREL_TEST_DATA_DIR "/wuson.stl", 0, questions, wuson));
    ASSERT_TRUE(
        database.ImportFile(write("atlas.pts", "Version 1.0\n4\na 1 2 3\nb 1 2 3\nc 4 5 6\nd NA NA NA\n"), 0,
                            questions, ignored, "NA"));
    ASSERT_TRUE(database.ImportFile(
        write("bunny.pts", "Version 1.0\n4\na 0 0 0\nb 0.01 0 0\nc 0 0.01 0\nd 0 0 0.01\n"), 0, questions,
        ignored));
    ASSERT_TRUE(database.ImportFile(
        write("wuson.pts", "Version 1.0\n4\na 0 0 0\nb 1 0 0\nc 0 1 0\nd 0 0 1\n"), 0, questions, ignored));
    const int atlasId = database.FindItem("atlas", 0, false);
    ASSERT_NE(0, atlasId);

    // Paired with the atlas, then wuson renamed (its records keep the old name and pair nothing) and
    // paired afresh: it and the atlas hold an old and a new record. The new name is longer than the name
    // field: the item takes, at once, the part the file holds - cut at a character boundary - so that
    // its records name what the reopened file names it.
    CMeshData atlas, first, second;
    Load(database, atlasId, atlas);
    Load(database, bunny, first);
    Load(database, wuson, second);
    ASSERT_EQ(4, atlas.GetLandmarks().GetNumberOfPoints()) << "coincident landmarks stay apart";
    ASSERT_TRUE(atlas.GetLandmarks().GetPoint(3).missing);
    PairFirst(atlas, first, 3);
    PairFirst(atlas, second, 3);
    const std::string renamed = "wuson " + Accents(46);
    ASSERT_TRUE(database.RenameItem(wuson, "wuson " + Accents(60)));
    EXPECT_EQ(renamed, database.GetItem(wuson).GetName());
    EXPECT_EQ(wuson, database.FindItem("wuson " + Accents(60), 0, false)) << "found by the name it was given";
    second.GetLandmarks().SetModelName(second.GetName());
    PairFirst(atlas, second, 2);
    EXPECT_EQ((std::vector<std::string>{"wuson>atlas:0-0 1-1 2-2 ", renamed + ">atlas:0-0 1-1 "}),
              Records(second.GetLandmarks()));
    EXPECT_EQ((std::vector<std::string>{"atlas>bunny:0-0 1-1 2-2 ", "atlas>wuson:0-0 1-1 2-2 ",
                                        "atlas>" + renamed + ":0-0 1-1 "}),
              Records(atlas.GetLandmarks()));

    // A further colour set of the bunny.
    CMesh& mesh = first.GetMesh();
    std::vector<CMesh::ColorSet> sets(
        2, CMesh::ColorSet(static_cast<std::size_t>(mesh.GetVertexCount()), CMesh::Color{200, 10, 20}));
    ASSERT_TRUE(mesh.SetColorSets(sets, {"file", "Thickness"}));
    ASSERT_TRUE(MeshColorSets::WriteColorSets(bunny, database, mesh));

    const Snapshot before = TakeSnapshot(database);
    const std::map<int, std::vector<std::string>> records = {{atlasId, Records(atlas.GetLandmarks())},
                                                             {bunny, Records(first.GetLandmarks())},
                                                             {wuson, Records(second.GetLandmarks())}};

    // Saved, saved as a copy, and exported as a project copy, landmark files and meshes.
    ASSERT_TRUE(database.UpdateFile());
    std::string error;
    ASSERT_TRUE(database.SaveCopyAs(folder.File("saved copy.tess"), error)) << error;
    CExportSelection selection;
    selection.Initialize(&database, {0});
    CExportParameters parameters;
    parameters.database = &database;
    parameters.folder = out + "/";
    parameters.projectFileName = "exported";
    parameters.jobs =
        selection.BuildJobs({CExportSelection::kFlagProjectCopy, CExportSelection::kFlagCorrespondences,
                             CExportSelection::kFlagPly});
    std::vector<std::string> reports;
    parameters.questions.report = [&](const std::string& text) { reports.push_back(text); };
    ASSERT_TRUE(RunExport(parameters)) << testing::PrintToString(reports);
    ASSERT_TRUE(database.Close());

    // The file and its saved copy hold every item as it was, record for record; the repair on opening
    // finds nothing to merge.
    for (const std::string& file : {path, folder.File("saved copy.tess")})
    {
        SCOPED_TRACE(file);
        CModelDatabase reopened;
        ASSERT_TRUE(reopened.Open(file));
        EXPECT_EQ(0, RepairDuplicateCorrespondences(reopened).removed);
        EXPECT_EQ(before, TakeSnapshot(reopened));
        for (const auto& [id, expected] : records)
            EXPECT_EQ(expected, Records(StoredLandmarks(reopened, id))) << id;
        ASSERT_TRUE(LoadIntoMeshData(reopened, bunny, first, CProgressManager()).loaded);
        EXPECT_EQ(2, first.GetMesh().GetColorSetCount());
    }
    // The exported project holds the same items with the same records, under new ids.
    CModelDatabase exported;
    ASSERT_TRUE(exported.Open(out + "/exported.tess"));
    EXPECT_EQ(ByPlace(before), ByPlace(TakeSnapshot(exported)));
    exported.Close();

    // The exported landmark files are the stored streams, and a mesh imported again with its landmark
    // file beside it stores them unchanged.
    CModelDatabase again;
    ASSERT_TRUE(CModelDatabase::CreateNewFile("again", folder.File("again.tess")));
    ASSERT_TRUE(again.Open(folder.File("again.tess")));
    const std::map<std::string, int> exportedModels = {{"bunny", bunny}, {renamed, wuson}};
    for (const auto& [name, id] : exportedModels)
    {
        SCOPED_TRACE(name);
        CModelDatabase original;
        ASSERT_TRUE(original.Open(path));
        const std::string stored = ReadPayload(original, original.GetCorrespondenceItem(id, false));
        const Bytes file = ReadRawFile(out + "/" + name + ".ply.corr");
        EXPECT_EQ(stored, std::string(file.begin(), file.end()));
        int imported = 0;
        CImportQuestions quiet;
        ASSERT_TRUE(again.ImportFile(out + "/" + name + ".ply", 0, quiet, imported));
        EXPECT_EQ(stored, ReadPayload(again, again.GetCorrespondenceItem(imported, false)));
    }

    // Loaded again, paired again with nothing changed and stored: the file stays byte for byte the same.
    const Bytes saved = ReadRawFile(path);
    {
        CModelDatabase reopened;
        ASSERT_TRUE(reopened.Open(path));
        CMeshData atlasAgain, firstAgain, secondAgain;
        Load(reopened, atlasId, atlasAgain);
        Load(reopened, bunny, firstAgain);
        Load(reopened, wuson, secondAgain);
        EXPECT_EQ(1, secondAgain.GetLandmarks().FindCorrespondence("atlas")) << "the new record pairs";
        EXPECT_EQ(2, atlasAgain.GetLandmarks().FindCorrespondence(renamed));
        PairLandmarkSets(atlasAgain.GetLandmarks(), firstAgain.GetLandmarks(), nullptr, nullptr);
        PairLandmarkSets(atlasAgain.GetLandmarks(), secondAgain.GetLandmarks(), nullptr, nullptr);
        for (CMeshData* specimen : {&atlasAgain, &firstAgain, &secondAgain})
            ASSERT_TRUE(specimen->WriteLandmarks());
        ASSERT_TRUE(reopened.UpdateFile());
    }
    EXPECT_EQ(saved, ReadRawFile(path));
}
