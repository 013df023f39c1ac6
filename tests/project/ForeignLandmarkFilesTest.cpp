// Landmark files as other tools and people write them, merged or replacing: a missing landmark filled by
// a file that restates its specimen, a Replace that says per specimen what it removes before it writes,
// a re-import answered No that keeps the project, and a merge that adds nothing and says so.

#include "ImportTestFixture.h"

#include "common/PairAndMeasure.h"

#include "project/ImportFiles.h"
#include "project/WhyExportFolderUnusable.h"

#include "toolbox/CProgressManager.h"

#include <filesystem>

using namespace ProjectTest;

namespace
{

// A study of count specimens f01, f02, ... of seven landmarks (landmark i of row r at x = i + 1 + 100 r);
// f05's landmark 4 written as missing (the file's missing value) where blank is set.
std::string Study(int count, bool blank, const std::string& missing = "NA")
{
    std::string text = "1 " + std::to_string(count) + "L 21 1 " + missing + " Dim=3\n";
    for (int row = 0; row < count; ++row)
        text += "f0" + std::to_string(row + 1) + "\n";
    for (int row = 0; row < count; ++row)
    {
        for (int i = 0; i < 7; ++i)
            text += blank && row == 4 && i == 3
                        ? missing + " " + missing + " " + missing + "  "
                        : std::to_string(static_cast<float>(i + 1 + 100 * row)) + " 1 2  ";
        text += "\n";
    }
    return text;
}

const char* const kPly =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
    "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
    "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

} // namespace

// f05's landmark 4 given as missing (NA, as R writes it), then a file restating f05 with it given: f05
// keeps seven landmarks, landmark 4 takes the value in its own place and the note says it was filled; the
// same file again adds nothing and says so.
TEST_F(CModelDatabaseImportTest, AFileThatRestatesASpecimenFillsItsMissingLandmark)
{
    CImportQuestions first;
    ASSERT_TRUE(ImportText("study.dta", Study(5, true), first, "9999"));
    const int f05 = database.FindItem("f05", 0, false);
    ASSERT_EQ(-1.0f, SinglePoints(Landmarks(f05)).at(3)[0]) << "landmark 4 is stored missing";
    for (const bool again : {false, true})
    {
        SCOPED_TRACE(again ? "merged again" : "merged");
        CImportQuestions merge;
        merge.mergeAnswer = CImportQuestions::kMerge;
        ASSERT_TRUE(ImportText("full.dta", Study(5, false), merge));
        const std::vector<std::array<float, 3>> points = SinglePoints(Landmarks(f05));
        ASSERT_EQ(7u, points.size());
        EXPECT_EQ(404.0f, points[3][0]);
        ASSERT_EQ(1u, merge.messages.size());
        const std::string& note = merge.messages[0];
        EXPECT_FALSE(Contains(note, "differs")) << note;
        EXPECT_EQ(!again, Contains(note, "The merge gave the file's values to landmarks the project held as "
                                         "missing:\nf05: landmark 4"))
            << note;
        EXPECT_EQ(again, Contains(note, "The merge added nothing: the project already held every landmark of "
                                        "the file's 5 specimens."))
            << note;
    }
}

// Replace over seven specimens, each paired with the atlas and measured, f05 measured at landmark 4, with
// a file that gives f05's landmark 4 as missing: before anything is written the question names, a line a
// specimen, what goes (f05's measured landmark among it), five lines and "and 2 more"; the closing words
// say which specimens were replaced. Cancel there writes nothing.
TEST_F(CModelDatabaseImportTest, ReplaceNamesWhatItRemovesPerSpecimenBeforeItWrites)
{
    CImportQuestions none;
    ASSERT_TRUE(ImportText("study.dta", Study(7, false), none));
    for (int row = 1; row <= 7; ++row)
        PairAndMeasure(database, "f0" + std::to_string(row), row == 5);
    const CLandmarkData before = Landmarks(database.FindItem("f05", 0, false));
    const std::string blanked = Study(7, true);
    for (const int answer : {CImportQuestions::kMergeCancel, CImportQuestions::kReplace})
    {
        ScriptedQuestions script(&database);
        script.mergeAnswers = {answer};
        CImportQuestions replace = script.Make();
        EXPECT_EQ(answer == CImportQuestions::kReplace, ImportText("blank.dta", blanked, replace));
        ASSERT_EQ(1u, script.asked.size());
        const std::string& asked = script.asked[0];
        EXPECT_TRUE(Contains(asked, "Replace also removes what the file does not give:\nf01: 1 pairing and 1 "
                                    "dimension (the calibration with it)\n"))
            << asked;
        EXPECT_TRUE(Contains(asked,
                             "\nf05: measured landmark 4, which the file gives as missing, 1 pairing, 1 "
                             "dimension (the calibration with it) and 1 curve\n... and 2 more specimens."))
            << asked;
        EXPECT_FALSE(Contains(asked, "f06:")) << asked;
        if (answer == CImportQuestions::kMergeCancel)
        {
            const CLandmarkData kept = Landmarks(database.FindItem("f05", 0, false));
            EXPECT_EQ(before.GetNumberOfCurves(), kept.GetNumberOfCurves());
            EXPECT_FALSE(kept.IsSinglePointMissing(3));
            continue;
        }
        ASSERT_EQ(1u, replace.messages.size());
        EXPECT_TRUE(Contains(replace.messages[0],
                             "The file's landmarks replaced the stored landmarks of 7 "
                             "specimens: \"f01\", \"f02\", \"f03\" and 4 more.\nThese "
                             "specimens lost what the file does not give:\nf01: 1 pairing"))
            << replace.messages[0];
        EXPECT_TRUE(Landmarks(database.FindItem("f05", 0, false)).IsSinglePointMissing(3));
    }
    // Landmarks alone replaced: nothing more is asked about, and the closing words still say it.
    ScriptedQuestions script(&database);
    script.mergeAnswers = {CImportQuestions::kReplace};
    CImportQuestions replace = script.Make();
    ASSERT_TRUE(ImportText("study.dta", Study(7, false), replace));
    ASSERT_EQ(1u, script.asked.size());
    EXPECT_FALSE(Contains(script.asked[0], "Replace also removes")) << script.asked[0];
    ASSERT_EQ(1u, replace.messages.size());
    EXPECT_TRUE(Contains(replace.messages[0], "replaced the stored landmarks of 7 specimens"))
        << replace.messages[0];
}

// Meshes with their landmark files imported again, "No to All" to overwriting, then Merge: no model gets a
// second copy, nothing of a mesh file answered No is stored, and the run's closing words count the files
// left out and those whose merge added nothing.
TEST_F(CModelDatabaseImportTest, AReimportAnsweredNoKeepsTheProjectAndCountsWhatWasLeftOut)
{
    std::vector<std::string> files;
    for (const std::string name : {"cube001", "cube002", "cube003"})
    {
        files.push_back(Write(name + ".ply", kPly));
        files.push_back(Write(name + ".pts", "Version 1.0\n2\na 1 2 3\nb 4 5 6\n"));
    }
    CImportQuestions first;
    ImportFiles(database, files, 0, first, "9999", CProgressManager());
    ASSERT_FALSE(first.failed);
    const std::size_t items = database.GetItems().size();
    ScriptedQuestions script(&database);
    script.overwriteAnswers = {"noall"};
    script.mergeAnswers = {CImportQuestions::kMerge};
    CImportQuestions again = script.Make();
    ImportFiles(database, files, 0, again, "9999", CProgressManager());
    EXPECT_EQ(2u, script.asked.size()); // the first model's question and the first merge's
    EXPECT_EQ(items, database.GetItems().size());
    EXPECT_EQ(0, database.FindItem("cube001 (2)", 0, false));
    for (const std::string name : {"cube001", "cube002", "cube003"})
        EXPECT_EQ(2, Landmarks(database.FindItem(name, 0, false)).GetNumberOfSinglePoints()) << name;
    ASSERT_EQ(1u, again.messages.size());
    EXPECT_EQ("3 files were not imported: the project holds models of their names, which were kept as they "
              "are (No to overwriting): \"cube001.ply\", \"cube002.ply\" and \"cube003.ply\".\n\nThe merge "
              "added nothing from 3 files: the project already held every landmark of their specimens: "
              "\"cube001.pts\", \"cube002.pts\" and \"cube003.pts\".",
              again.messages[0]);
}

// An export goes only where the user chose: no folder, a path not from the root and a file in the
// folder's place are refused with words; a folder not there yet is made.
TEST(WhyExportFolderUnusableTest, RefusesWhatIsNoFolderAndMakesAMissingOne)
{
    TempFolder folder;
    const std::string file = folder.File("plain.txt");
    WriteRawFile(file, Bytes{'x'});
    const struct
    {
        std::string folder;
        const char* refusal; // empty: usable
    } cases[] = {
        {"", "No folder was given to export into"},
        {"out/", "is not a whole path (from /)"},
        {file + "/", "it is a file"},
        {folder.File("new/r\xE9sultats/"), ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.folder);
        const std::string why = WhyExportFolderUnusable(c.folder);
        EXPECT_TRUE(c.refusal[0] == 0 ? why.empty() : Contains(why, c.refusal)) << why;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("new/r\xE9sultats")));
}
