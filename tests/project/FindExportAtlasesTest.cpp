// The atlas the export, plug-in and species-average dialogs start with, on a project paired as a user
// pairs it: the atlas in pane A, each specimen in pane B, every landmark paired, Auto Apply; later one
// specimen once in pane A beside the atlas.
#include "common/StoreSpecimen.h"

#include "landmarks/PairLandmarkSets.h"
#include "project/FindExportAtlases.h"
#include "project/FindSpeciesAverageAtlases.h"

#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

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
        CLandmarkData atlas = Specimen("atlas");
        std::map<std::string, CLandmarkData> specimens;
        for (const char* name : {"s1", "s2", "s3"})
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
        ids["atlas"] = StoreSpecimen(database, "atlas", CMesh(), atlas);
        for (const auto& [name, specimen] : specimens)
            ids[name] = StoreSpecimen(database, name, CMesh(), specimen);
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

    StreamTest::TempFolder folder;
    std::string path = folder.File("study.tess");
    CModelDatabase database;
    std::map<std::string, int> ids;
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
    CLandmarkData atlas, s1, s3;
    bool newer = false;
    for (auto [name, set] : {std::pair{"atlas", &atlas}, std::pair{"s1", &s1}, std::pair{"s3", &s3}})
    {
        std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(ids[name], &database));
        ASSERT_TRUE(storage->ReadLandmarks(*set, newer));
        set->SetModelName(name);
    }
    PairLandmarkSets(s1, s3, nullptr, nullptr);
    PairLandmarkSets(s1, atlas, nullptr, nullptr);
    for (auto [name, set] : {std::pair{"atlas", &atlas}, std::pair{"s1", &s1}, std::pair{"s3", &s3}})
    {
        std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(ids[name], &database));
        ASSERT_TRUE(storage->WriteLandmarks(*set));
    }
    for (const auto& selection : selections)
        EXPECT_EQ("atlas", Preselected(selection)) << "after s1 was in pane A: " << testing::PrintToString(selection);
}
