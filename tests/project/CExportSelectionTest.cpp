// What the export dialog offers for a selection of project items and the job list a choice of formats
// gives.

#include "ProjectTestSupport.h"

#include "project/CExportParameters.h"
#include "project/CExportSelection.h"

#include "landmarks/CPrimitiveSelection.h"

#include <gtest/gtest.h>

using namespace ProjectTest;

namespace
{
const std::string kPly = "ply\nformat ascii 1.0\nelement vertex 0\nelement face 0\nend_header\n";

std::vector<std::string> EntryTexts(const CExportSelection& selection)
{
    std::vector<std::string> texts;
    for (const auto& entry : selection.GetFormatEntries())
        texts.push_back(entry.text);
    return texts;
}

// A group "skulls" holding two models (each with its landmark document) and two data documents whose
// extensions differ only in case, a point-set-free document at the top level.
class ExportSelectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("study", path));
        ASSERT_TRUE(database.Open(path));
        ASSERT_TRUE(database.AddGroup("skulls", 0, group));
        first = AddModel(database, "first", kPly, group);
        second = AddModel(database, "second", kPly, group);
        notesA = AddStoredDocument(database, "a.TXT", "x", group);
        notesB = AddStoredDocument(database, "b.txt", "y", group);
        ASSERT_NE(0, first * second * notesA * notesB);
    }

    TempFolder folder;
    std::string path = folder.File("study.tess");
    CModelDatabase database;
    int group = 0, first = 0, second = 0, notesA = 0, notesB = 0;
};
} // namespace

TEST_F(ExportSelectionTest, AGroupOffersEveryFormatOfItsNamedDescendants)
{
    CExportSelection selection;
    selection.Initialize(&database, {group, first}); // first is also below the group: listed once
    const std::vector<int>& items = selection.GetExportItems();
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
    EXPECT_EQ(1, std::count(items.begin(), items.end(), first));
    const int corr = database.FindChildByExtension(first, ".corr");
    EXPECT_EQ(1, std::count(items.begin(), items.end(), corr)) << "named landmark documents are included";
    EXPECT_EQ((std::vector<int>{first, second}), selection.GetSpecimens());
    // ".TXT" and ".txt" are one entry; the byte order puts the upper-case one first.
    EXPECT_EQ((std::vector<std::string>{
                  "(*.tess) Tessorel database", "(*.ply)   PLY Models", "(*.stl)   STL Models",
                  "(*.obj)   OBJ Models", "(*.corr) Correspondences", "(*.dta)  NTsys landmark points",
                  "(*.pts)  Raw landmark points", "(*.dims) Dimension points", "(*.TXT)  Data file"}),
              EntryTexts(selection));

    // Formats in list order, items in id order; the data-file entry takes both documents.
    const auto jobs = selection.BuildJobs(
        {CExportSelection::kFlagProjectCopy, CExportSelection::kFlagPly, CExportSelection::kDataFileBase});
    std::vector<std::pair<int, int>> expected;
    for (int id : items)
        expected.emplace_back(CExportParameters::kProjectCopy, id);
    expected.insert(expected.end(), {{CExportParameters::kPly, first},
                                     {CExportParameters::kPly, second},
                                     {CExportParameters::kDataFile, notesA},
                                     {CExportParameters::kDataFile, notesB}});
    EXPECT_EQ(expected, jobs);
}

TEST_F(ExportSelectionTest, UnnamedItemsAndTheirChildrenAreLeftOut)
{
    database.GetItem(second).SetName("");
    CExportSelection selection;
    selection.Initialize(&database, {0});
    const std::vector<int>& items = selection.GetExportItems();
    EXPECT_EQ(0, std::count(items.begin(), items.end(), second));
    EXPECT_EQ(0, std::count(items.begin(), items.end(), database.FindChildByExtension(second, ".corr")));
    EXPECT_EQ(0, std::count(items.begin(), items.end(), 0)) << "the project itself is no item";
    EXPECT_EQ((std::vector<int>{first}), selection.GetSpecimens());

    // Documents without landmarks offer only the copy and their data file; no database: only the copy.
    selection.Initialize(&database, {notesB});
    EXPECT_EQ((std::vector<std::string>{"(*.tess) Tessorel database", "(*.txt)  Data file"}),
              EntryTexts(selection));
    selection.Initialize(nullptr, {first});
    EXPECT_EQ((std::vector<std::string>{"(*.tess) Tessorel database"}), EntryTexts(selection));
}

TEST_F(ExportSelectionTest, LowResolutionChildrenAreNoSpecimens)
{
    // A model's low-resolution copy (a child model whose file title begins with "lowres") is part of it;
    // a top-level model of such a name is a specimen of its own.
    const int lowRes = AddModel(database, "LowRes90K", kPly, first);
    const int topLevel = AddModel(database, "lowres_cast", kPly);
    ASSERT_NE(0, lowRes * topLevel);
    ASSERT_EQ(lowRes, database.FindLowResModel(first));
    CExportSelection selection;
    selection.Initialize(&database, {0});
    EXPECT_EQ((std::vector<int>{first, second, topLevel}), selection.GetSpecimens());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{CExportParameters::kPly, first},
                                                {CExportParameters::kPly, second},
                                                {CExportParameters::kPly, topLevel}}),
              selection.BuildJobs({CExportSelection::kFlagPly}));
}

TEST(ExportSelectionRulesTest, EnablingPrimitiveKindsAndFolder)
{
    using S = CExportSelection;
    struct Case
    {
        std::vector<int> codes;
        bool ok, copyName, ntsysName, atlas, calibrated;
    };
    const Case cases[] = {
        {{}, false, false, false, false, false},
        {{S::kFlagProjectCopy}, true, true, false, false, false},
        {{S::kFlagNtsys}, true, false, true, true, true},
        {{S::kFlagPoints, S::kFlagCorrespondences}, true, false, false, true, true},
        {{S::kFlagDimensions}, true, false, false, false, true},
        {{S::kDataFileBase + 1}, true, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        const S::CEnabling e = S::GetEnabling(c.codes);
        EXPECT_EQ(c.ok, e.ok);
        EXPECT_EQ(c.copyName, e.projectCopyName);
        EXPECT_EQ(c.ntsysName, e.ntsysName);
        EXPECT_EQ(c.atlas, e.atlasAndPrimitives);
        EXPECT_EQ(c.calibrated, e.calibrated) << testing::PrintToString(c.codes);
    }

    CPrimitiveSelection kinds;
    kinds.singlePoints = {0, 1};
    kinds.curves = {0};
    kinds.patches = {2};
    kinds.flexiblePatches = {0};
    S::KeepPrimitiveKinds(1 | 4, kinds);
    EXPECT_EQ((std::vector<int>{0, 1}), kinds.singlePoints);
    EXPECT_TRUE(kinds.curves.empty()) << "an unticked kind is emptied";
    EXPECT_EQ((std::vector<int>{2}), kinds.patches);
    EXPECT_TRUE(kinds.flexiblePatches.empty());

    EXPECT_EQ("/data/out/", S::NormaliseFolder("/data/out"));
    EXPECT_EQ("/data/out/", S::NormaliseFolder("/data/out/"));
    EXPECT_EQ("", S::NormaliseFolder(""));
}
