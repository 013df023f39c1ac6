// What an import of a point-set file stores and says: every row a specimen of its own, specimens that
// never hide under a group or document, merges that do not grow, and notes told as notes.

#include "ImportTestFixture.h"

#include "project/ImportFiles.h"

#include "toolbox/CProgressManager.h"

using namespace ProjectTest;

namespace
{

// Ten rows of two landmarks: row 7 is labelled like row 2 with other values, row 10 repeats row 3
// exactly, and row 9 is labelled like row 1 in other letter case.
const char* const kRepeats = "'Repeats\n1 10L 6 0 Dim=3\n"
                             "A\nB\nC\nD\nE\nF\nB\nG\na\nC\n"
                             "1 1 1 1 1 2\n2 2 2 2 2 3\n3 3 3 3 3 4\n4 4 4 4 4 5\n5 5 5 5 5 6\n"
                             "6 6 6 6 6 7\n7 7 7 7 7 8\n8 8 8 8 8 9\n9 9 9 9 9 10\n3 3 3 3 3 4\n";

// A study of rows specimens named prefix1, prefix2, ... of two landmarks each.
std::string Rows(const std::string& prefix, int rows)
{
    std::string text = "1 " + std::to_string(rows) + "L 6 0 Dim=3\n";
    for (int row = 1; row <= rows; ++row)
        text += prefix + std::to_string(row) + "\n";
    for (int row = 1; row <= rows; ++row)
        text += std::to_string(row) + " 1 1 " + std::to_string(row) + " 2 2\n";
    return text;
}

// A progress strip whose Cancel is clicked once the bar passes a step.
struct CCancelAfter
{
    int step;
    static bool Report(int step, int, void* self) { return step <= static_cast<CCancelAfter*>(self)->step; }
};

} // namespace

// Cancel while a file's specimens are stored takes all of that file back, the project file's bytes as
// before it; a file imported before it stays whole; the note says which.
TEST_F(CModelDatabaseImportTest, ACancelledImportStoresAllOfAFileOrNone)
{
    const std::vector<std::string> files{Write("small.dta", Rows("S", 2)), Write("big.dta", Rows("B", 300))};
    CCancelAfter cancel{2000 + 500}; // half-way through the second file (1000 steps a file)
    CProgressManager progress;
    progress.SetProgressCallback(&CCancelAfter::Report, &cancel);
    CImportQuestions questions;
    ImportFiles(database, files, 0, questions, "9999", progress);
    ASSERT_EQ(1u, questions.messages.size());
    EXPECT_EQ("The import was stopped. Nothing of big.dta was stored. 1 file of 2 was imported whole.",
              questions.messages[0]);
    EXPECT_NE(0, database.FindItem("S2", 0, false));
    EXPECT_EQ(0, database.FindItem("B1", 0, false));

    const std::vector<unsigned char> before = ReadRawFile(path);
    const std::size_t items = database.GetItems().size();
    // Half-way through its specimens, and once all of them are written (the file's last moment).
    for (const int step : {1000 + 200, 1999})
    {
        SCOPED_TRACE(step);
        cancel.step = step;
        CImportQuestions alone;
        ImportFiles(database, {files[1]}, 0, alone, "9999", progress);
        ASSERT_EQ(1u, alone.messages.size());
        EXPECT_EQ(
            "The import was stopped. Nothing of big.dta was stored. The project is as it was before the "
            "import.",
            alone.messages[0]);
        EXPECT_EQ(items, database.GetItems().size());
        EXPECT_TRUE(before == ReadRawFile(path));
    }
}

TEST_F(CModelDatabaseImportTest, RepeatedLabelsStaySpecimensOfTheirOwn)
{
    CImportQuestions questions;
    ASSERT_TRUE(ImportText("repeats.dta", kRepeats, questions));
    const int group = database.FindItem("Repeats", 0, false);
    ASSERT_NE(0, group);
    EXPECT_EQ(10u, database.GetChildren(group).size());
    const std::pair<std::string, float> rows[] = {
        {"B", 2}, {"B (2)", 7}, {"C", 3}, {"C (2)", 3}, {"a (2)", 9}};
    for (const auto& [name, x] : rows)
    {
        SCOPED_TRACE(name);
        const int specimen = database.FindItem(name, group, true);
        ASSERT_NE(0, specimen);
        EXPECT_EQ(name, database.GetItem(specimen).GetName());
        EXPECT_EQ(2, Landmarks(specimen).GetNumberOfSinglePoints());
        EXPECT_EQ(x, SinglePoints(Landmarks(specimen)).at(0)[0]);
    }
    ASSERT_EQ(1u, questions.messages.size());
    EXPECT_EQ("repeats.dta was imported. Please note:\n\n"
              "The labels \"B\", \"A\" and \"C\" are each held by more than one row. Every row was kept as a "
              "specimen of its own; a repeated label was given a number:\n"
              "Row 7 (\"B\") was imported as \"B (2)\".\n"
              "Row 9 (\"a\") was imported as \"a (2)\".\n"
              "Row 10 (\"C\") was imported as \"C (2)\". It repeats row 3 exactly, label and values: you may "
              "delete it.",
              questions.messages[0]);

    // The same file again, merged: every row meets its own specimen, nothing is added or grows.
    const std::size_t items = CountItems(database);
    ScriptedQuestions script(&database);
    script.mergeAnswers = {CImportQuestions::kMerge};
    CImportQuestions again = script.Make();
    ASSERT_TRUE(ImportText("repeats.dta", kRepeats, again));
    EXPECT_EQ(items, CountItems(database));
    ASSERT_EQ(1u, script.asked.size());
    EXPECT_TRUE(Contains(script.asked[0], "\"A\", \"B\", \"C\" and 7 more from repeats.dta"))
        << script.asked[0];
    EXPECT_EQ(2, Landmarks(database.FindItem("B (2)", 0, false)).GetNumberOfPoints());
}

// A name held by a group, document or tree never takes a file's landmarks: the specimen gets a name of its
// own, and a title held by a specimen gives the file a group of its own. The message says where they went;
// importing the file again finds the same places.
TEST_F(CModelDatabaseImportTest, SpecimensNeverHideUnderOtherItems)
{
    int macbom = 0;
    ASSERT_TRUE(database.AddGroup("macbom", 0, macbom));
    CImportQuestions questions;
    ASSERT_TRUE(ImportText("macbom.pts", "Version 1.0\n2\na 1 2 3\nb 4 5 6\n", questions));
    EXPECT_EQ(0, database.FindChildByExtension(macbom, ".corr"));
    const int specimen = database.FindItem("macbom (2)", 0, false);
    ASSERT_NE(0, specimen);
    EXPECT_EQ(CModelDatabase::kTypePoints, database.GetItem(specimen).GetType());
    EXPECT_EQ(2, Landmarks(specimen).GetNumberOfSinglePoints());
    ASSERT_EQ(1u, questions.messages.size());
    EXPECT_EQ("macbom.pts was imported. Please note:\n\nThe project has a group named \"macbom\", so the "
              "specimen \"macbom\" of macbom.pts was imported as \"macbom (2)\".",
              questions.messages[0]);

    ASSERT_NE(0, AddModel(database, "skull", "ply"));
    CImportQuestions titled;
    int group = 0;
    ASSERT_TRUE(database.ImportFile(Write("study.dta", "'skull\n1 2L 3 0 Dim=3\nx\nskull\n1 2 3\n4 5 6\n"), 0,
                                    titled, group));
    EXPECT_EQ("skull (2)", database.GetItem(group).GetName());
    EXPECT_EQ(CModelDatabase::kTypeGroup, database.GetItem(group).GetType());
    EXPECT_NE(0, database.FindItem("x", group, true));
    ASSERT_EQ(1u, titled.messages.size());
    EXPECT_TRUE(Contains(titled.messages[0], "The title \"skull\" of study.dta is the name of a model in the "
                                             "project, so the file's specimens went into the group \"skull "
                                             "(2)\"."))
        << titled.messages[0];

    const std::size_t items = CountItems(database);
    CImportQuestions again;
    again.mergeAnswer = CImportQuestions::kMerge;
    ASSERT_TRUE(ImportText("macbom.pts", "Version 1.0\n2\na 1 2 3\nb 4 5 6\n", again));
    EXPECT_EQ(items, CountItems(database));
    EXPECT_EQ(2, Landmarks(specimen).GetNumberOfPoints());
}

// A specimen with a missing landmark merged with the same file again stays as it was, stored bytes and
// all; a file that restates it with the landmark given fills it.
TEST_F(CModelDatabaseImportTest, MergingTheSameFileAgainChangesNothing)
{
    const std::string file = "1 2L 9 1 9999 Dim=3\nA\nB\n1 2 3  9999 9999 9999  4 5 6\n7 8 9  1 1 1  2 2 2\n";
    CImportQuestions first;
    ASSERT_TRUE(ImportText("gaps.dta", file, first));
    const int a = database.FindItem("A", 0, false);
    const int child = database.GetCorrespondenceItem(a, false);
    const std::string stored = ReadPayload(database, child);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        CImportQuestions merge;
        merge.mergeAnswer = CImportQuestions::kMerge;
        ASSERT_TRUE(ImportText("gaps.dta", file, merge));
        EXPECT_EQ(3, Landmarks(a).GetNumberOfPoints());
        EXPECT_EQ(3, Landmarks(a).GetNumberOfSinglePoints());
        EXPECT_EQ(stored, ReadPayload(database, child));
    }
    CImportQuestions filled;
    filled.mergeAnswer = CImportQuestions::kMerge;
    ASSERT_TRUE(ImportText("gaps.dta", "1 1L 9 1 9999 Dim=3\nA\n1 2 3  5 5 5  4 5 6\n", filled));
    // A file that restates A gives its missing landmark 2 a value in its own place.
    const std::vector<std::array<float, 3>> merged = {{1, 2, 3}, {5, 5, 5}, {4, 5, 6}};
    EXPECT_EQ(merged, SinglePoints(Landmarks(a)));
}

// A mesh imported without landmarks takes a point file of its name without a merge question; notes come
// through the note channel, failures through the report channel, and a ".pts" judged by the missing-data
// setting says it is the setting.
TEST_F(CModelDatabaseImportTest, NotesAreNotesAndEmptyLandmarksAskNothing)
{
    const int skull = AddModel(database, "skull", "ply");
    ScriptedQuestions script(&database);
    CImportQuestions questions = script.Make();
    std::vector<std::string> notes, failures;
    questions.note = [&](const std::string& text) { notes.push_back(text); };
    questions.report = [&](const std::string& text) { failures.push_back(text); };
    ASSERT_TRUE(ImportText("skull.pts", "Version 1.0\n2\na 9999 1 1\nb NA NA NA\n", questions, "NA"));
    EXPECT_TRUE(script.asked.empty()) << script.asked.at(0);
    EXPECT_EQ(2, Landmarks(skull).GetNumberOfSinglePoints());
    ASSERT_EQ(1u, notes.size());
    EXPECT_TRUE(Contains(notes[0], "the setting \"Missing value\" marks missing landmarks with \"NA\"."))
        << notes[0];
    EXPECT_TRUE(failures.empty());

    EXPECT_FALSE(ImportText("broken.pts", "Version 1.0\n1\na 1 x 3\n", questions));
    EXPECT_EQ(1u, failures.size());
    EXPECT_EQ(1u, notes.size());
}

// A rename waits for the next write of the file: an import writes it, so a program killed after the
// import leaves a file that holds the new name.
TEST_F(CModelDatabaseImportTest, ARenameIsWrittenByTheNextImport)
{
    CImportQuestions questions;
    ASSERT_TRUE(ImportText("study.dta", Rows("S", 2), questions));
    database.GetItem(database.FindItem("S1", 0, false)).SetName("renamed");
    ASSERT_TRUE(ImportText("more.dta", Rows("M", 2), questions));
    CModelDatabase reader;
    std::string message;
    ASSERT_TRUE(reader.Open(path, Toolbox::CGenericFile::kAccessRead, message)) << message;
    EXPECT_NE(0, reader.FindItem("renamed", 0, false));
    EXPECT_EQ(0, reader.FindItem("S1", 0, false));
}
