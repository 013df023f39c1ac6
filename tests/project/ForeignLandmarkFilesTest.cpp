// Landmark files as other tools and people write them, merged or replacing: a missing landmark filled by
// a file that restates its specimen, a Replace that says per specimen what it removes before it writes,
// a re-import answered No that keeps the project, and a merge that adds nothing and says so.

#include "ImportTestFixture.h"

#include "common/PairAndMeasure.h"

#include "project/ImportFiles.h"
#include "project/WhyExportFolderUnusable.h"

#include "toolbox/CProgressManager.h"

#include <filesystem>
#include <fstream>

using namespace ProjectTest;

namespace
{

// A study of count specimens f01, f02, ... of seven landmarks, or of landmarks (landmark i of row r at
// x = i + 1 + 100 r); f05's landmark 4 written as missing (the file's missing value) where blank is set.
std::string Study(int count, bool blank, const std::string& missing = "NA", int landmarks = 7)
{
    std::string text = "1 " + std::to_string(count) + "L " + std::to_string(3 * landmarks) + " 1 " + missing +
                       " Dim=3\n";
    for (int row = 0; row < count; ++row)
        text += "f0" + std::to_string(row + 1) + "\n";
    for (int row = 0; row < count; ++row)
    {
        for (int i = 0; i < landmarks; ++i)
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

// Replace with a file of five landmarks over specimens that hold seven: before anything is written the
// question names, per specimen, the measured landmarks past the file's rows (and f05's landmark 4, which
// the file gives as missing); the closing words count every measured landmark removed, and each specimen
// holds the file's five.
TEST_F(CModelDatabaseImportTest, ReplaceWithFewerLandmarksNamesEveryLandmarkItRemoves)
{
    CImportQuestions none;
    ASSERT_TRUE(ImportText("study.dta", Study(7, false), none));
    ScriptedQuestions script(&database);
    script.mergeAnswers = {CImportQuestions::kReplace};
    CImportQuestions replace = script.Make();
    ASSERT_TRUE(ImportText("five.dta", Study(7, true, "NA", 5), replace));
    ASSERT_EQ(1u, script.asked.size());
    const std::string& asked = script.asked[0];
    EXPECT_TRUE(Contains(asked, "Replace also removes what the file does not give:\nf01: measured landmarks 6 "
                                "and 7, which the file does not give\n"))
        << asked;
    EXPECT_TRUE(Contains(asked, "\nf05: measured landmark 4, which the file gives as missing, and measured "
                                "landmarks 6 and 7, which the file does not give\n... and 2 more specimens."))
        << asked;
    ASSERT_EQ(1u, replace.messages.size());
    EXPECT_TRUE(Contains(replace.messages[0], "\nReplace removed 15 measured landmarks in all that the file "
                                              "does not give or gives as missing."))
        << replace.messages[0];
    for (int row = 1; row <= 7; ++row)
        EXPECT_EQ(5, Landmarks(database.FindItem("f0" + std::to_string(row), 0, false)).GetNumberOfSinglePoints());
}

// Replace over f01, which the atlas pairs six single points and a curve with: the atlas's stored record
// pairs nothing with f01 afterwards, also after the project is opened again, while its pairing with f02
// stays. The replacing file is the program's own .pts with sample rows: merged back into f01, which now
// holds them as single points, it adds nothing and says nothing of samples left out.
TEST_F(CModelDatabaseImportTest, ReplaceTakesThePairingOffItsPartnersRecordAndItsWordsHold)
{
    CImportQuestions none;
    ASSERT_TRUE(ImportText("study.dta", Study(2, false), none));
    ASSERT_TRUE(ImportText("atlas.pts", "Version 1.0\n7\n" + [] {
        std::string rows;
        for (int i = 1; i <= 7; ++i)
            rows += "S00" + std::to_string(i) + " " + std::to_string(i) + " 5 5\n";
        return rows;
    }(), none));
    const int atlas = database.FindItem("atlas", 0, false);
    {
        CLandmarkData data = Landmarks(atlas);
        data.SetModelName("atlas");
        const int curve = data.AddCurve(0, 1, 2);
        for (const std::string partner : {"f01", "f02"})
        {
            data.SelectCorrespondence(partner);
            for (int i = 0; i < 6; ++i)
                data.GetActiveCorrespondence()->SetSinglePointPair(i, i);
            data.GetActiveCorrespondence()->SetCurvePair(curve, curve, false);
        }
        Toolbox::CMemoryFile changed;
        ASSERT_TRUE(data.Write(changed));
        ASSERT_TRUE(database.SetFileData(database.GetCorrespondenceItem(atlas, false), changed));
    }
    for (const std::string name : {"f01", "f02"})
        PairAndMeasure(database, name, false);
    const std::string own = "Version 1.0\n5\nS001 1 2 3\nS002 4 5 6\nS003 7 8 9\nC001-001 1 2 3\nC001-002 2 3 4\n";
    ScriptedQuestions script(&database);
    script.mergeAnswers = {CImportQuestions::kReplace};
    CImportQuestions replace = script.Make();
    ASSERT_TRUE(ImportText("f01.pts", own, replace));
    ASSERT_EQ(1u, replace.messages.size());
    EXPECT_TRUE(Contains(replace.messages[0], "1 specimen paired with it lost that pairing too: \"atlas\""))
        << replace.messages[0];
    auto pairs = [&](const std::string& partner)
    {
        const CLandmarkData data = Landmarks(database.FindItem("atlas", 0, false));
        const int i = data.FindCorrespondence(partner);
        return i >= 0 && data.GetCorrespondence(i)->HasPairs();
    };
    for (const bool reopened : {false, true})
    {
        SCOPED_TRACE(reopened ? "reopened" : "as replaced");
        if (reopened)
        {
            ASSERT_TRUE(database.Close());
            ASSERT_TRUE(database.Open(path));
        }
        EXPECT_FALSE(pairs("f01"));
        EXPECT_TRUE(pairs("f02"));
    }
    CImportQuestions merge;
    merge.mergeAnswer = CImportQuestions::kMerge;
    ASSERT_TRUE(ImportText("f01.pts", own, merge));
    ASSERT_EQ(1u, merge.messages.size());
    EXPECT_TRUE(Contains(merge.messages[0], "The merge added nothing")) << merge.messages[0];
    EXPECT_FALSE(Contains(merge.messages[0], "samples")) << merge.messages[0];
    EXPECT_EQ(5, Landmarks(database.FindItem("f01", 0, false)).GetNumberOfSinglePoints());
}

// A merge that adds nothing leaves the project file byte for byte as it was, however often it is made;
// one that changes a specimen rewrites that specimen's landmarks alone.
TEST_F(CModelDatabaseImportTest, AMergeThatAddsNothingWritesNothing)
{
    CImportQuestions none;
    ASSERT_TRUE(ImportText("study.dta", Study(6, true), none));
    for (int row = 1; row <= 6; ++row)
        PairAndMeasure(database, "f0" + std::to_string(row), row == 2);
    ASSERT_TRUE(database.UpdateFile());
    const Bytes before = ReadRawFile(path);
    for (int round = 0; round < 3; ++round)
    {
        CImportQuestions merge;
        merge.mergeAnswer = CImportQuestions::kMerge;
        ASSERT_TRUE(ImportText("study.dta", Study(6, true), merge));
        ASSERT_EQ(1u, merge.messages.size());
        EXPECT_TRUE(Contains(merge.messages[0], "The merge added nothing")) << merge.messages[0];
        ASSERT_TRUE(database.UpdateFile());
        EXPECT_TRUE(before == ReadRawFile(path)) << "round " << round;
    }
    auto offsets = [&]
    {
        std::vector<long> rooms;
        for (int row = 1; row <= 6; ++row)
        {
            const int child = database.GetCorrespondenceItem(database.FindItem("f0" + std::to_string(row), 0, false), false);
            rooms.push_back(static_cast<const CModelDatabase::CFileData&>(database.GetItem(child)).GetPayloadOffset());
        }
        return rooms;
    };
    const std::vector<long> held = offsets();
    std::string changed = Study(6, true);
    changed.replace(changed.find("202.000000"), 10, "202.500000");
    CImportQuestions merge;
    merge.mergeAnswer = CImportQuestions::kMerge;
    ASSERT_TRUE(ImportText("f03.dta", changed, merge));
    const std::vector<long> now = offsets();
    for (std::size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(i == 2, held[i] != now[i]) << "f0" << i + 1;
}

// A .pts as R writes it, NA for a missing landmark, reads that landmark missing and says so, whatever the
// missing-value setting; another text where a number stands is refused with how a missing landmark is
// given and where that text is set.
TEST_F(CModelDatabaseImportTest, APtsWithRsMissingValueReadsTheLandmarkMissing)
{
    CImportQuestions questions;
    ASSERT_TRUE(ImportText("r.pts", "Version 1.0\n3\na 1 2 3\nb NA NA NA\nc 4 5 6\n", questions));
    const std::vector<std::array<float, 3>> points = SinglePoints(Landmarks(database.FindItem("r", 0, false)));
    ASSERT_EQ(3u, points.size());
    EXPECT_EQ(-1.0f, points[1][0]);
    EXPECT_EQ(4.0f, points[2][0]);
    ASSERT_EQ(1u, questions.messages.size());
    EXPECT_TRUE(Contains(questions.messages[0], "1 landmark is given as \"NA\", as R writes a missing value: read "
                                                "as missing."))
        << questions.messages[0];
    ExpectRefused("s.pts", "Version 1.0\n2\na 1 2 3\nb n/a 2 3\n",
                  "line 4: point 2 has \"n/a\" where a number is expected (a missing landmark is given as "
                  "\"9999\", the setting \"Missing value\" under Tools > Options..., or as NA)");
}

// Merging files without row names into f01, which holds seven landmarks and a curve whose samples an
// export traces (integer coordinates, as voxel files give them): the rows left out are only the samples in
// their order and number after the landmarks; a new landmark one unit from the curve's end is merged and
// said, as is a run of samples with one left out.
TEST_F(CModelDatabaseImportTest, OnlyTheSamplesInOrderAndNumberAreTakenForSamples)
{
    const CTracedSamples samples = {{"C001-001", {10, 0, 0}},
                                    {"C001-002", {15, 0, 0}},
                                    {"C001-003", {20, 0, 0}},
                                    {"C001-004", {25, 0, 0}},
                                    {"C001-005", {30, 0, 0}}};
    auto file = [](const std::vector<std::array<int, 3>>& extra)
    {
        std::string rows;
        for (int i = 1; i <= 7; ++i)
            rows += std::to_string(10 * i) + " 0 0\n";
        for (const auto& p : extra)
            rows += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
        return "1 1L " + std::to_string(3 * (7 + extra.size())) + " 0 Dim=3\nf01\n" + rows;
    };
    const struct
    {
        const char* what;
        std::vector<std::array<int, 3>> extra;
        int singles;      // f01's single points after the merge
        const char* said; // in the merge's words
    } cases[] = {
        {"the samples as exported",
         {{10, 0, 0}, {15, 0, 0}, {20, 0, 0}, {25, 0, 0}, {30, 0, 0}},
         7,
         "The file's 5 rows are samples of curves and patches"},
        {"a new landmark at the curve's end", {{31, 0, 0}}, 8, "f01: 1 landmark added: landmark 8 is new"},
        {"a sample row left out", {{10, 0, 0}, {15, 0, 0}, {25, 0, 0}, {30, 0, 0}}, 9, "2 landmarks added"},
        {"a sample row moved by one unit of the file's digits",
         {{10, 0, 0}, {15, 0, 0}, {20, 0, 0}, {25, 0, 0}, {30, 1, 0}},
         7,
         "f01: row 12 (curve 1, sample 5) lies 1 from the traced sample"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder own;
        CModelDatabase study;
        const std::string project = own.File("study.tess");
        ASSERT_TRUE(CModelDatabase::CreateNewFile("study", project));
        ASSERT_TRUE(study.Open(project));
        CImportQuestions none;
        int id = 0;
        const std::string first = own.File("f01.dta");
        std::ofstream(first, std::ios::binary) << file({});
        ASSERT_TRUE(study.ImportFile(first, 0, none, id));
        PairAndMeasure(study, "f01", true);
        CImportQuestions merge;
        merge.mergeAnswer = CImportQuestions::kMerge;
        merge.traceSamples = [&](int) { return samples; };
        const std::string second = own.File("merged.dta");
        std::ofstream(second, std::ios::binary) << file(c.extra);
        ASSERT_TRUE(study.ImportFile(second, 0, merge, id));
        ASSERT_EQ(1u, merge.messages.size());
        EXPECT_TRUE(Contains(merge.messages[0], c.said)) << merge.messages[0];
        Toolbox::CMemoryFile stored;
        CLandmarkData data;
        bool newer = false;
        ASSERT_TRUE(study.GetFileData(study.GetCorrespondenceItem(study.FindItem("f01", 0, false), false), stored));
        ASSERT_TRUE(data.Read(stored, newer));
        EXPECT_EQ(c.singles, data.GetNumberOfSinglePoints());
    }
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

// Specimens renamed, one after it was paired and one paired again since under its new name, then a file
// that gives their former names merged: their rows go to the renamed specimens, and the words say so.
TEST_F(CModelDatabaseImportTest, AMergeGoesToTheSpecimensRenamedSince)
{
    CImportQuestions none;
    ASSERT_TRUE(ImportText("study.dta", Study(3, false), none));
    PairAndMeasure(database, "f03", false);
    PairAndMeasure(database, "f02", false);
    ASSERT_TRUE(database.RenameItem(database.FindItem("f03", 0, false), "f03_renamed"));
    ASSERT_TRUE(database.RenameItem(database.FindItem("f02", 0, false), "f02_renamed"));
    PairAndMeasure(database, "f02_renamed", false);
    CImportQuestions merge;
    merge.mergeAnswer = CImportQuestions::kMerge;
    ASSERT_TRUE(ImportText("again.dta", Study(3, false), merge));
    EXPECT_EQ(0, database.FindItem("f02", 0, false));
    EXPECT_EQ(0, database.FindItem("f03", 0, false));
    ASSERT_EQ(1u, merge.messages.size());
    EXPECT_TRUE(Contains(merge.messages[0],
                         "The rows the file gives under former names went to the specimens renamed since: "
                         "\"f02\" (now \"f02_renamed\") and \"f03\" (now \"f03_renamed\")."))
        << merge.messages[0];
}
