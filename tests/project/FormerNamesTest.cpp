// Specimens renamed, then files that name them as they were called before: the file's rows go to the
// renamed specimen after a question that names both names, however often it was renamed, paired or not,
// and whoever wrote the file; the former names stay with the project through a reopening.

#include "ImportTestFixture.h"

#include "common/PairAndMeasure.h"

using namespace ProjectTest;

namespace
{

// Seven landmarks of f01, f02, f03 (landmark i of row r at x = i + 1 + 100 r).
std::string Study()
{
    std::string text = "1 3L 21 0 Dim=3\nf01\nf02\nf03\n";
    for (int row = 0; row < 3; ++row)
    {
        for (int i = 0; i < 7; ++i)
            text += std::to_string(i + 1 + 100 * row) + " 1 2  ";
        text += "\n";
    }
    return text;
}

// f02's seven landmarks and an eighth at (500, 5, 5), as rows of a point list.
std::string F02Rows()
{
    std::string rows;
    for (int i = 0; i < 7; ++i)
        rows += "S00" + std::to_string(i + 1) + " " + std::to_string(i + 101) + " 1 2\n";
    return rows + "S008 500 5 5\n";
}

// The same as a collaborator's NTSys matrix that labels its only row label.
std::string F02Matrix(const std::string& label)
{
    std::string text = "'From a colleague\n1 1L 24 0 Dim=3\n" + label + "\n";
    for (int i = 0; i < 7; ++i)
        text += std::to_string(i + 101) + " 1 2\n";
    return text + "500 5 5\n";
}

} // namespace

TEST_F(CModelDatabaseImportTest, AFileNamingAFormerNameMergesIntoTheRenamedSpecimen)
{
    const struct
    {
        const char* what;
        std::vector<std::string> names; // f02's names, the first its own, the last its present one
        bool paired;                    // paired under its first name before the renames
        std::string given;              // the name the file gives
        std::string file;
        std::string text;
    } cases[] = {
        {"renamed once, a point list",
         {"f02", "f02_x"},
         false,
         "f02",
         "f02.pts",
         "Version 1.0\n8\n" + F02Rows()},
        {"renamed once, paired, a matrix", {"f02", "f02_x"}, true, "f02", "colleague.dta", F02Matrix("f02")},
        {"renamed twice, the first name",
         {"f02", "f02_x", "f02_y"},
         false,
         "f02",
         "colleague.dta",
         F02Matrix("f02")},
        {"renamed twice, the middle name",
         {"f02", "f02_x", "f02_y"},
         false,
         "f02_x",
         "colleague.dta",
         F02Matrix("f02_x")},
        {"renamed twice, paired, the first name",
         {"f02", "f02_x", "f02_y"},
         true,
         "f02",
         "f02.pts",
         "Version 1.0\n8\n" + F02Rows()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        database.Close();
        ASSERT_TRUE(CModelDatabase::CreateNewFile("imports", path));
        ASSERT_TRUE(database.Open(path));
        CImportQuestions none;
        ASSERT_TRUE(ImportText("study.dta", Study(), none));
        if (c.paired)
            PairAndMeasure(database, "f02", false);
        const int f02 = database.FindItem("f02", 0, false);
        for (std::size_t k = 1; k < c.names.size(); ++k)
            ASSERT_TRUE(database.RenameItem(f02, c.names[k]));
        const std::string& now = c.names.back();
        const std::string& given = c.given;
        ScriptedQuestions script(&database);
        script.mergeAnswers = {CImportQuestions::kMerge};
        CImportQuestions questions = script.Make();
        ASSERT_TRUE(ImportText(c.file, c.text, questions));

        ASSERT_EQ(1u, script.asked.size());
        EXPECT_TRUE(Contains(script.asked[0], "The file gives \"" + given + "\", the name \"" + now +
                                                  "\" had before it was renamed: its rows go to \"" + now +
                                                  "\""))
            << script.asked[0];
        EXPECT_EQ(0, database.FindItem(given, 0, false)) << "no specimen beside the renamed one";
        const CLandmarkData stored = Landmarks(f02);
        const auto points = SinglePoints(stored);
        ASSERT_EQ(8u, points.size());
        EXPECT_EQ((std::array<float, 3>{500, 5, 5}), points.back());
        EXPECT_EQ(c.paired ? 1 : 0, stored.GetNumberOfCorrespondences());
        ASSERT_EQ(1u, questions.messages.size());
        EXPECT_TRUE(Contains(questions.messages[0],
                             "The rows the file gives as \"" + given + "\" were merged into \"" + now + "\""))
            << questions.messages[0];
    }
}

// The former names are the project's: kept through Save and reopening, in a document the tree does not
// show; Cancel in the question stores nothing. A file that also gives the present name keeps the former
// name a specimen of its own, and says why and how to merge it.
TEST_F(CModelDatabaseImportTest, FormerNamesAreKeptWithTheProject)
{
    CImportQuestions none;
    ASSERT_TRUE(ImportText("study.dta", Study(), none));
    const int f02 = database.FindItem("f02", 0, false);
    ASSERT_TRUE(database.RenameItem(f02, "f02_x"));
    ASSERT_TRUE(database.RenameItem(f02, "F02_y"));
    // A rename that changes only the letters' case keeps no former name.
    ASSERT_TRUE(database.RenameItem(f02, "f02_Y"));
    EXPECT_EQ((std::vector<std::string>{"f02", "f02_x"}), database.GetFormerNames(f02));
    ASSERT_TRUE(database.Close());
    ASSERT_TRUE(database.Open(path));
    EXPECT_EQ((std::vector<std::string>{"f02", "f02_x"}), database.GetFormerNames(f02));
    const int kept = database.FindChildByExtension(f02, ".names");
    ASSERT_NE(0, kept);
    EXPECT_TRUE(database.IsHiddenItem(kept));

    ScriptedQuestions script(&database);
    script.mergeAnswers = {CImportQuestions::kMergeCancel};
    CImportQuestions cancel = script.Make();
    const std::size_t items = CountItems(database);
    EXPECT_FALSE(ImportText("f02.pts", "Version 1.0\n8\n" + F02Rows(), cancel));
    EXPECT_EQ(items, CountItems(database));
    EXPECT_EQ(7u, SinglePoints(Landmarks(f02)).size());

    CImportQuestions both;
    ASSERT_TRUE(ImportText("both.dta", "1 2L 3 0 Dim=3\nf02\nf02_Y\n1 2 3\n4 5 6\n", both));
    ASSERT_NE(0, database.FindItem("f02", 0, false));
    ASSERT_EQ(1u, both.messages.size());
    EXPECT_TRUE(
        Contains(both.messages[0],
                 "\"f02_Y\" was called \"f02\" before it was renamed, but the file's \"f02\" became a "
                 "specimen of its own: the file also gives \"f02_Y\". To merge those landmarks into "
                 "\"f02_Y\", delete \"f02\""))
        << both.messages[0];
}

// A project of an earlier version keeps no former names: a specimen renamed there after it was paired is
// still known by its pairing records, one renamed unpaired is not.
TEST_F(CModelDatabaseImportTest, AnEarlierProjectsPairedSpecimenIsKnownByItsRecords)
{
    CImportQuestions none;
    ASSERT_TRUE(ImportText("study.dta", Study(), none));
    PairAndMeasure(database, "f02", false);
    const int f02 = database.FindItem("f02", 0, false);
    const int f03 = database.FindItem("f03", 0, false);
    ASSERT_TRUE(database.RenameItem(f02, "f02_x"));
    ASSERT_TRUE(database.RenameItem(f03, "f03_x"));
    for (const int renamed : {f02, f03})
        ASSERT_TRUE(database.DeleteItem(database.FindChildByExtension(renamed, ".names")));
    EXPECT_EQ(std::vector<std::string>{"f02"}, database.GetFormerNames(f02));
    EXPECT_TRUE(database.GetFormerNames(f03).empty());
    CImportQuestions merge;
    ASSERT_TRUE(ImportText("again.dta", Study(), merge));
    EXPECT_EQ(0, database.FindItem("f02", 0, false));
    EXPECT_NE(0, database.FindItem("f03", 0, false));
}
