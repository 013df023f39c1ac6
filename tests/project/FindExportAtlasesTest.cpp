// The atlas the export, plug-in and species-average dialogs start with, on a project paired as a user
// pairs it: the atlas in pane A, each specimen in pane B, every landmark paired, Auto Apply; later one
// specimen once in pane A beside the atlas.
#include "common/StoreSpecimen.h"

#include "landmarks/PairLandmarkSets.h"
#include "project/FindExportAtlases.h"
#include "project/FindSpeciesAverageAtlases.h"

#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace
{

// A specimen named name with four single points.
CLandmarkData Specimen(const std::string& name)
{
    CLandmarkData set;
    set.SetModelName(name);
    for (int i = 0; i < 4; ++i)
    {
        CLandmarkPoint point;
        point.position = Toolbox::CPoint<float>(float(i), float(i * i), 0);
        set.AddSinglePoint(set.FindOrAddPoint(point, -1));
    }
    return set;
}

class FindExportAtlasesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("study", path));
        ASSERT_TRUE(database.Open(path));
        CLandmarkData atlas = Specimen(atlasName);
        std::map<std::string, CLandmarkData> specimens;
        for (const std::string& name : specimenNames)
        {
            // Loaded into pane B beside the atlas: the panes pair the two; ">>" pairs every landmark;
            // Auto Apply gives the specimen the atlas's landmarks.
            CLandmarkData& specimen = specimens.emplace(name, Specimen(name)).first->second;
            PairLandmarkSets(atlas, specimen, nullptr, nullptr);
            for (int i = 0; i < 4; ++i)
            {
                atlas.GetActiveCorrespondence()->SetSinglePointPair(i, i);
                specimen.GetActiveCorrespondence()->SetSinglePointPair(i, i);
            }
            specimen.SetAtlasFromCorrespondence(atlas, 1);
        }
        ids[atlasName] = StoreSpecimen(database, atlasName, CMesh(), atlas);
        for (const auto& [name, specimen] : specimens)
            ids[name] = StoreSpecimen(database, name, CMesh(), specimen);
    }

    // The landmark data of the named specimens, as stored.
    std::vector<CLandmarkData> Read(const std::vector<std::string>& names)
    {
        std::vector<CLandmarkData> sets(names.size());
        for (std::size_t k = 0; k < names.size(); ++k)
        {
            std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
                CMeshBlend::CMeshDatabase::Create(ids.at(names[k]), &database));
            bool newer = false;
            EXPECT_TRUE(storage->ReadLandmarks(sets[k], newer));
            sets[k].SetModelName(names[k]);
        }
        return sets;
    }

    void Write(const std::vector<std::string>& names, const std::vector<CLandmarkData>& sets)
    {
        for (std::size_t k = 0; k < names.size(); ++k)
        {
            std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
                CMeshBlend::CMeshDatabase::Create(ids.at(names[k]), &database));
            EXPECT_TRUE(storage->WriteLandmarks(sets[k]));
        }
    }

    // The name of the atlas the dialogs start with for the named specimens; the species-average dialog's
    // is checked to be the same.
    std::string Preselected(const std::vector<std::string>& names)
    {
        std::vector<int> selected;
        for (const std::string& name : names)
            selected.push_back(ids.at(name));
        std::vector<CExportAtlasCandidate> candidates;
        std::vector<int> unreadable;
        const int best = FindExportAtlases(database, selected, candidates, unreadable);
        EXPECT_TRUE(unreadable.empty());
        if (best < 0)
            return "";
        std::vector<int> offered;
        const int row = FindSpeciesAverageAtlases(database, selected, offered);
        EXPECT_EQ(candidates[static_cast<std::size_t>(best)].id, offered.at(static_cast<std::size_t>(row)))
            << "the species average starts with the same atlas";
        return candidates[static_cast<std::size_t>(best)].name;
    }

    std::string atlasName = "atlas";
    std::vector<std::string> specimenNames = {"s1", "s2", "s3"};
    StreamTest::TempFolder folder;
    std::string path = folder.File("study.tess");
    CModelDatabase database;
    std::map<std::string, int> ids;
};

// Scans named so that they sort before the atlas.
class FindExportAtlasesOfScansTest : public FindExportAtlasesTest
{
protected:
    FindExportAtlasesOfScansTest()
    {
        atlasName = "the atlas";
        specimenNames = {"scanA", "scanB", "scanC"};
    }
};

} // namespace

TEST_F(FindExportAtlasesTest, TheAtlasOfThePairedSelectionIsPreselectedBeforeAnyModelOutsideIt)
{
    const std::vector<std::vector<std::string>> selections = {
        {"atlas", "s1"}, {"s1", "atlas"}, {"s1"}, {"s1", "s2"}, {"atlas", "s1", "s2", "s3"}};
    for (const auto& selection : selections)
        EXPECT_EQ("atlas", Preselected(selection)) << testing::PrintToString(selection);

    // s1 loaded into pane A while s3 is still in pane B (the panes pair the two through the atlas), then
    // the atlas into pane B beside it.
    std::vector<CLandmarkData> sets = Read({"atlas", "s1", "s3"});
    PairLandmarkSets(sets[1], sets[2], nullptr, nullptr);
    PairLandmarkSets(sets[1], sets[0], nullptr, nullptr);
    Write({"atlas", "s1", "s3"}, sets);
    for (const auto& selection : selections)
        EXPECT_EQ("atlas", Preselected(selection))
            << "after s1 was in pane A: " << testing::PrintToString(selection);
}

// After the atlas was paired with each scan, every two scans were shown side by side (one in pane A, the
// other in pane B): each scan is then paired with every other selected model, as the atlas is.
TEST_F(FindExportAtlasesOfScansTest, TheAtlasIsPreselectedAfterTheScansWereShownSideBySide)
{
    const std::vector<std::string> names = {"the atlas", "scanA", "scanB", "scanC"};
    std::vector<CLandmarkData> sets = Read(names);
    for (std::size_t a = 1; a < sets.size(); ++a)
        for (std::size_t b = a + 1; b < sets.size(); ++b)
            PairLandmarkSets(sets[a], sets[b], nullptr, nullptr);
    Write(names, sets);
    for (const auto& selection : std::vector<std::vector<std::string>>{
             names, {"scanA", "scanB", "scanC", "the atlas"}, {"the atlas", "scanA"}, {"scanB", "the atlas"}})
        EXPECT_EQ("the atlas", Preselected(selection)) << testing::PrintToString(selection);
}

// A search asked to stop in any of its phases ends there with nothing offered, and the species-average
// search says it was stopped; one never stopped moves its progress up to the end.
TEST_F(FindExportAtlasesTest, AStoppedSearchOffersNothingAndTheProgressRunsToItsEnd)
{
    const std::vector<int> selected = {ids.at("s1"), ids.at("s2")};
    struct CStopAt
    {
        int calls = 0, stopAt = 0, last = -1, total = 0;
    };
    for (const int stopAt : {1, 3, 5})
    {
        CStopAt stop{0, stopAt};
        CProgressManager progress;
        progress.SetProgressCallback(
            [](int, int, void* data)
            { return ++static_cast<CStopAt*>(data)->calls < static_cast<CStopAt*>(data)->stopAt; },
            &stop);
        std::vector<CExportAtlasCandidate> candidates;
        std::vector<int> unreadable, offered;
        EXPECT_EQ(-1, FindExportAtlases(database, selected, candidates, unreadable, progress)) << stopAt;
        EXPECT_TRUE(candidates.empty()) << stopAt;
        stop.calls = 0;
        EXPECT_EQ(-1, FindSpeciesAverageAtlases(database, selected, offered, progress)) << stopAt;
    }
    CStopAt seen;
    CProgressManager progress;
    progress.SetProgressCallback(
        [](int step, int total, void* data)
        {
            auto& s = *static_cast<CStopAt*>(data);
            EXPECT_GE(step, s.last) << "the bar never moves back";
            s.last = step;
            s.total = total;
            return true;
        },
        &seen);
    std::vector<CExportAtlasCandidate> candidates;
    std::vector<int> unreadable;
    EXPECT_GE(FindExportAtlases(database, selected, candidates, unreadable, progress), 0);
    EXPECT_EQ(seen.total, seen.last);
}

namespace
{

// The atlas bunny of the test data and its decimated copy, as users import them: each scan with its
// landmark file beside it, or copied alone without it. The atlas's own file holds a pairing record for the
// decimated copy (the two were paired in another project); the copy's own file holds one for the atlas.
class FindExportAtlasesOfRealScansTest : public FindExportAtlasesTest
{
protected:
    void SetUp() override {}

    // Closes the project open and opens a new one of its own folder.
    void NewProject()
    {
        database.Close();
        ids.clear();
        place = folder.File(std::to_string(++projects));
        std::filesystem::create_directory(place);
        path = place + "/study.tess";
        ASSERT_TRUE(CModelDatabase::CreateNewFile("study", path));
        ASSERT_TRUE(database.Open(path));
    }

    // Imports the scan, with its landmark file when withRecords, else from a copy without it.
    void Import(const std::string& file, const std::string& name, bool withRecords)
    {
        std::string scan = std::string(TESSOREL_TEST_DATA_DIR) + "/" + file;
        if (!withRecords)
        {
            const std::string copy = place + "/" + name + ".ply";
            std::filesystem::copy_file(scan, copy);
            scan = copy;
        }
        CImportQuestions questions;
        int id = 0;
        ASSERT_TRUE(database.ImportModelFile(scan, 0, questions, id)) << file;
        ids[name] = id;
        ASSERT_EQ(name, database.GetItem(id).GetName());
    }

    const std::string atlas = "lapin_atlas_\xC3\xA9t\xC3\xA9";
    const std::string decimated = "lapin_d\xC3\xA9\x63im\xC3\xA9";
    std::string place;
    int projects = 0;
};

} // namespace

// A scan selected alone, imported with or without its landmark file beside the atlas imported with or
// without its own: the dialogs start with the atlas whenever either side's record pairs the two, and with
// the scan itself only when nothing pairs it with another model.
TEST_F(FindExportAtlasesOfRealScansTest, AScanSelectedAloneGetsTheAtlasEitherSidesRecordPairsItWith)
{
    struct CCase
    {
        bool atlasRecords, scanRecords;
        std::string expected; // "atlas" or "scan"
    };
    const CCase cases[] = {
        {true, false, "atlas"}, // the record only the atlas holds
        {false, true, "atlas"}, // the record only the scan holds
        {true, true, "atlas"},
        {false, false, "scan"},
    };
    for (const CCase& c : cases)
    {
        const std::string label = testing::PrintToString(std::pair(c.atlasRecords, c.scanRecords));
        NewProject();
        Import("average-peg/" + atlas + ".ply", atlas, c.atlasRecords);
        Import("average-decimated/" + decimated + ".ply", decimated, c.scanRecords);
        EXPECT_EQ(c.expected == "atlas" ? atlas : decimated, Preselected({decimated})) << label;
        if (c.expected == "atlas")
        {
            EXPECT_EQ(atlas, Preselected({decimated, atlas})) << label;
        }
    }
}

// The scan imported without its landmark file shown in the panes beside the atlas (either way round),
// after being shown beside another scan of the study: each showing pairs the two (the scan has no
// landmarks, so the atlas's record of it ends up pairing nothing), and the dialogs still start with the
// atlas for the scan alone.
TEST_F(FindExportAtlasesOfRealScansTest, AScanShownBesideTheAtlasInThePanesStillGetsTheAtlas)
{
    const std::string moved = "lapin_d\xC3\xA9plac\xC3\xA9";
    using CPanes = std::pair<std::string, std::string>;
    const std::vector<std::vector<CPanes>> cases = {
        {{decimated, atlas}},
        {{atlas, decimated}},
        {{decimated, moved}, {decimated, atlas}},
    };
    for (const auto& shown : cases)
    {
        NewProject();
        Import("average-peg/" + atlas + ".ply", atlas, true);
        Import("average-peg/" + moved + ".ply", moved, true);
        Import("average-decimated/" + decimated + ".ply", decimated, false);
        for (const auto& [paneA, paneB] : shown)
        {
            std::vector<CLandmarkData> sets = Read({paneA, paneB});
            PairLandmarkSets(sets[0], sets[1], nullptr, nullptr);
            Write({paneA, paneB}, sets);
        }
        const std::string label = testing::PrintToString(shown);
        EXPECT_EQ(atlas, Preselected({decimated})) << label;
        EXPECT_EQ(atlas, Preselected({decimated, atlas})) << label;
    }
}
