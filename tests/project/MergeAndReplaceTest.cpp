// Merges that stay in step with the file (a missing landmark of another file is a landmark of its own, a
// merge that adds only some landmarks is named), and a Replace that says what it removes.

#include "ImportTestFixture.h"

#include "common/PairAndMeasure.h"

using namespace ProjectTest;

namespace
{

// A study's landmarks 1-7 and 8-14 of three specimens, each file's third landmark missing in F1 and F2.
std::string StudyFile(float first)
{
    std::string text = "1 3L 21 1 9999 Dim=3\nF1\nF2\nF3\n";
    for (int row = 0; row < 3; ++row)
    {
        for (int i = 0; i < 7; ++i)
        {
            const float x = first + static_cast<float>(i) + 100.0f * static_cast<float>(row);
            text += i == 2 && row < 2 ? "9999 9999 9999  " : std::to_string(x) + " 1 2  ";
        }
        text += "\n";
    }
    return text;
}

// A study of three specimens F1-F3 with count landmarks each (landmark i of row r at x = i + 1 + 100 r),
// with the landmarks missing that missing(row, i) names.
template <typename Missing> std::string Study(int count, Missing missing)
{
    std::string text = "1 3L " + std::to_string(3 * count) + " 1 9999 Dim=3\nF1\nF2\nF3\n";
    for (int row = 0; row < 3; ++row)
    {
        for (int i = 0; i < count; ++i)
            text += missing(row, i) ? "9999 9999 9999  "
                                    : std::to_string(static_cast<float>(i + 1 + 100 * row)) + " 1 2  ";
        text += "\n";
    }
    return text;
}

} // namespace

// Landmarks 8-14 merged into specimens that hold 1-7: every specimen gets 14, the missing landmark 10 of
// F1 and F2 a landmark of its own in place 10; the same file twice stays 7.
TEST_F(CModelDatabaseImportTest, MergingAnotherFileKeepsEverySpecimenInStep)
{
    const std::string first = StudyFile(1), second = StudyFile(8);
    CImportQuestions none;
    ASSERT_TRUE(ImportText("first.dta", first, none));
    for (const std::string name : {"first.dta", "second.dta"})
    {
        SCOPED_TRACE(name);
        CImportQuestions merge;
        merge.mergeAnswer = CImportQuestions::kMerge;
        const bool same = name == std::string("first.dta");
        ASSERT_TRUE(ImportText(name, same ? first : second, merge));
        // The other landmarks are each said, by count per specimen; the same file adds nothing and says so.
        ASSERT_EQ(1u, merge.messages.size());
        EXPECT_EQ(same, Contains(merge.messages[0], "The merge added nothing")) << merge.messages[0];
        if (!same)
        {
            EXPECT_TRUE(Contains(merge.messages[0],
                                 "\nF2: 7 landmarks added: none of the file's landmarks is "
                                 "one of the stored ones"))
                << merge.messages[0];
        }
    }
    for (const std::string name : {"F1", "F2", "F3"})
    {
        SCOPED_TRACE(name);
        const std::vector<std::array<float, 3>> points =
            SinglePoints(Landmarks(database.FindItem(name, 0, false)));
        ASSERT_EQ(14u, points.size());
        const float row = name == "F3" ? 200.0f : name == "F2" ? 100.0f : 0.0f;
        for (int i = 0; i < 14; ++i)
        {
            const bool missing = name != "F3" && (i == 2 || i == 9);
            EXPECT_EQ(missing ? -1.0f : static_cast<float>(i + 1) + row,
                      points[static_cast<std::size_t>(i)][0])
                << "landmark " << i + 1;
        }
    }
}

// The same file again, with F3's landmark 2 moved: F3 takes it as an eighth landmark, and the note says so.
TEST_F(CModelDatabaseImportTest, AMergeThatAddsSomeLandmarksIsNamed)
{
    const std::string file = StudyFile(1);
    CImportQuestions none;
    ASSERT_TRUE(ImportText("study.dta", file, none));
    std::string moved = file;
    const std::size_t at = moved.find("202.000000 1 2");
    ASSERT_NE(std::string::npos, at);
    moved.replace(at, 3, "777");
    CImportQuestions merge;
    merge.mergeAnswer = CImportQuestions::kMerge;
    ASSERT_TRUE(ImportText("study.dta", moved, merge));
    EXPECT_EQ(7, Landmarks(database.FindItem("F1", 0, false)).GetNumberOfSinglePoints());
    EXPECT_EQ(8, Landmarks(database.FindItem("F3", 0, false)).GetNumberOfSinglePoints());
    ASSERT_EQ(1u, merge.messages.size());
    EXPECT_TRUE(Contains(merge.messages[0], "\nF3: 1 landmark added: landmark 2 differs from the stored one"))
        << merge.messages[0];
    EXPECT_FALSE(Contains(merge.messages[0], "F1:")) << merge.messages[0];
}

// A name the program gave a repeated label meets the next file's repeated label only after a question
// that says so, also when the run's answer was given for an earlier file.
TEST_F(CModelDatabaseImportTest, NamesGivenToRepeatedLabelsAreToldBeforeAMerge)
{
    CImportQuestions none;
    ASSERT_TRUE(ImportText("one.dta", "1 2L 3 0 Dim=3\nQ\nQ\n1 2 3\n4 5 6\n", none));
    ASSERT_NE(0, database.FindItem("Q (2)", 0, false));
    ScriptedQuestions script(&database);
    script.mergeAnswers = {CImportQuestions::kMerge, CImportQuestions::kMerge, CImportQuestions::kMerge};
    CImportQuestions run = script.Make();
    ASSERT_TRUE(ImportText("plain.dta", "1 1L 3 0 Dim=3\nQ\n7 8 9\n", run));
    ASSERT_EQ(1u, script.asked.size());
    EXPECT_FALSE(Contains(script.asked[0], "the program gives")) << script.asked[0];
    // A row that is literally labelled "Q (2)" meets the name the program gave: the question is asked
    // again, though the run holds a merge answer.
    ASSERT_TRUE(ImportText("two.dta", "1 1L 3 0 Dim=3\nQ (2)\n1 1 1\n", run));
    ASSERT_EQ(2u, script.asked.size());
    EXPECT_TRUE(Contains(script.asked[1],
                         "The name \"Q (2)\" is a name the program gives to a label that repeats "
                         "in a file"))
        << script.asked[1];
    // A file whose own label repeats: its second Q is named "Q (2)" here and said so.
    ASSERT_TRUE(ImportText("three.dta", "1 2L 3 0 Dim=3\nQ\nQ\n3 3 3\n5 5 5\n", run));
    ASSERT_EQ(3u, script.asked.size());
    EXPECT_TRUE(Contains(script.asked[2], "The name \"Q (2)\" is a name the program gives"))
        << script.asked[2];
}

// Replace over a specimen paired with the atlas and measured: the question counts what goes, the note
// names the specimen that lost it, and a specimen that held only landmarks is not named.
TEST_F(CModelDatabaseImportTest, ReplaceSaysWhatItRemoves)
{
    CImportQuestions none;
    ASSERT_TRUE(ImportText("study.dta", StudyFile(1), none));
    PairAndMeasure(database, "F1", true);
    ScriptedQuestions script(&database);
    script.mergeAnswers = {CImportQuestions::kReplace};
    CImportQuestions replace = script.Make();
    ASSERT_TRUE(ImportText("study.dta", StudyFile(1), replace));
    ASSERT_EQ(1u, script.asked.size());
    EXPECT_TRUE(Contains(script.asked[0], "Replace also removes what the file does not give:\nF1: 1 pairing, "
                                          "1 dimension (the calibration with it) and 1 curve\n\nDo you want "
                                          "to merge new points into existing correspondences?"))
        << script.asked[0];
    const CLandmarkData f1 = Landmarks(database.FindItem("F1", 0, false));
    EXPECT_EQ(0, f1.GetNumberOfCorrespondences());
    EXPECT_EQ(0, f1.GetNumberOfDimensions());
    ASSERT_EQ(1u, replace.messages.size());
    EXPECT_TRUE(Contains(replace.messages[0], "These specimens lost what the file does not give:\nF1: 1 "
                                              "pairing, 1 dimension (the calibration with it) and 1 curve"))
        << replace.messages[0];
    EXPECT_FALSE(Contains(replace.messages[0], "F2:")) << replace.messages[0];
}

// Merging never grows a specimen: a file that restates the stored landmarks keeps them, whatever it holds
// missing (F2's landmark 5 missing in the file but stored), and a file with landmarks past the stored
// ones adds those once; each file merged again adds nothing.
TEST_F(CModelDatabaseImportTest, AMergeNeverGrows)
{
    // F1 and F2 hold landmarks 3 and 10 missing.
    const auto stored = [](int row, int i) { return row < 2 && (i == 2 || i == 9); };
    CImportQuestions none;
    ASSERT_TRUE(ImportText("study.dta", Study(14, stored), none));
    const struct
    {
        const char* file;
        std::string text;
        std::size_t count; // every specimen's landmarks afterwards
    } merges[] = {
        {"gap.dta", Study(14, [&](int row, int i) { return stored(row, i) || (row == 1 && i == 4); }), 14},
        {"longer.dta", Study(16, [&](int row, int i) { return stored(row, i) || i >= 14; }), 16},
    };
    for (const auto& merge : merges)
    {
        for (int time = 1; time <= 3; ++time)
        {
            SCOPED_TRACE(std::string(merge.file) + " merged " + std::to_string(time) + " times");
            CImportQuestions questions;
            questions.mergeAnswer = CImportQuestions::kMerge;
            ASSERT_TRUE(ImportText(merge.file, merge.text, questions));
            for (int row = 0; row < 3; ++row)
            {
                const std::vector<std::array<float, 3>> points =
                    SinglePoints(Landmarks(database.FindItem("F" + std::to_string(row + 1), 0, false)));
                ASSERT_EQ(merge.count, points.size()) << "F" << row + 1;
                for (int i = 0; i < 14; ++i)
                    EXPECT_EQ(stored(row, i) ? -1.0f : static_cast<float>(i + 1 + 100 * row),
                              points[static_cast<std::size_t>(i)][0])
                        << "F" << row + 1 << " landmark " << i + 1;
            }
        }
    }
}

// Replace on the atlas of three specimens: a pairing is kept on both sides, so the question and the note
// name the partners that lose theirs, by count; a partner no longer in the project is not named.
TEST_F(CModelDatabaseImportTest, ReplaceNamesThePartnersThatLoseTheirPairing)
{
    CImportQuestions none;
    ASSERT_TRUE(ImportText("study.dta", StudyFile(1), none));
    const std::string atlasFile = "1 1L 3 0 Dim=3\natlas\n1 2 3\n";
    ASSERT_TRUE(ImportText("atlas.dta", atlasFile, none));
    const int atlas = database.FindItem("atlas", 0, false);
    CLandmarkData data = Landmarks(atlas);
    data.SetModelName("atlas");
    for (const char* partner : {"F1", "F2", "F3", "gone"})
    {
        data.SelectCorrespondence(partner);
        data.GetActiveCorrespondence()->SetSinglePointPair(0, 0);
        if (partner != std::string("gone"))
            PairAndMeasure(database, partner, false);
    }
    Toolbox::CMemoryFile paired;
    ASSERT_TRUE(data.Write(paired));
    ASSERT_TRUE(database.SetFileData(database.GetCorrespondenceItem(atlas, false), paired));

    ScriptedQuestions script(&database);
    script.mergeAnswers = {CImportQuestions::kReplace};
    CImportQuestions replace = script.Make();
    ASSERT_TRUE(ImportText("atlas.dta", atlasFile, replace));
    ASSERT_EQ(1u, script.asked.size());
    EXPECT_TRUE(
        Contains(script.asked[0],
                 "Replace also removes what the file does not give:\natlas: 4 pairings\nThe 3 specimens "
                 "paired with it lose their pairings too: \"F1\", \"F2\" and \"F3\"."))
        << script.asked[0];
    ASSERT_EQ(1u, replace.messages.size());
    EXPECT_TRUE(Contains(replace.messages[0], "\natlas: 4 pairings; 3 specimens paired with it lost their "
                                              "pairings too: \"F1\", \"F2\" and \"F3\""))
        << replace.messages[0];
    EXPECT_EQ(0, Landmarks(atlas).GetNumberOfCorrespondences());
}

namespace
{

// Stores data as the landmarks of the item of that name.
void StoreLandmarks(CModelDatabase& database, const std::string& name, const CLandmarkData& data)
{
    Toolbox::CMemoryFile stream;
    ASSERT_TRUE(data.Write(stream));
    ASSERT_TRUE(database.SetFileData(database.GetCorrespondenceItem(database.FindItem(name, 0, false), false),
                                     stream));
}

} // namespace

// F2's landmark 3 deleted in a pane (its slot left empty): the same file merged again gives F2 its landmark
// 3 back in its own place and says so; a file of other landmarks (8-14) goes after the slots, leaving the
// deleted one's place free, so every specimen stays in step; every specimen of both files is merged.
TEST_F(CModelDatabaseImportTest, AMergeIntoASpecimenWithADeletedLandmarkTakesTheWholeFile)
{
    const auto none = [](int, int) { return false; };
    CImportQuestions first;
    ASSERT_TRUE(ImportText("study.dta", Study(7, none), first));
    CLandmarkData f2 = Landmarks(database.FindItem("F2", 0, false));
    f2.DeleteSinglePoint(2);
    ASSERT_EQ(6, f2.GetNumberOfPoints());
    StoreLandmarks(database, "F2", f2);

    CImportQuestions again;
    again.mergeAnswer = CImportQuestions::kMerge;
    ASSERT_TRUE(ImportText("study.dta", Study(7, none), again));
    ASSERT_EQ(1u, again.messages.size());
    EXPECT_TRUE(
        Contains(again.messages[0], "\nF2: 1 landmark added: landmark 3 takes the place of the deleted one"))
        << again.messages[0];
    for (const char* name : {"F1", "F2", "F3"})
        EXPECT_EQ(7u, SinglePoints(Landmarks(database.FindItem(name, 0, false))).size()) << name;
    EXPECT_EQ(103.0f, SinglePoints(Landmarks(database.FindItem("F2", 0, false)))[2][0]);

    // The deleted landmark again, then landmarks 8-14.
    f2 = Landmarks(database.FindItem("F2", 0, false));
    f2.DeleteSinglePoint(2);
    StoreLandmarks(database, "F2", f2);
    const std::string others = "1 3L 21 0 Dim=3\nF1\nF2\nF3\n" +
                               std::string("8 0 0 9 0 0 10 0 0 11 0 0 12 0 0 13 0 0 14 0 0\n") +
                               "108 0 0 109 0 0 110 0 0 111 0 0 112 0 0 113 0 0 114 0 0\n" +
                               "208 0 0 209 0 0 210 0 0 211 0 0 212 0 0 213 0 0 214 0 0\n";
    CImportQuestions merge;
    merge.mergeAnswer = CImportQuestions::kMerge;
    ASSERT_TRUE(ImportText("others.dta", others, merge));
    for (const char* name : {"F1", "F2", "F3"})
    {
        const CLandmarkData data = Landmarks(database.FindItem(name, 0, false));
        ASSERT_EQ(14, data.GetNumberOfSinglePoints()) << name;
        EXPECT_EQ(std::string(name) == "F2", !data.GetSinglePoint(2).IsComplete()) << name;
        const float row = 100.0f * static_cast<float>(name[1] - '1');
        EXPECT_EQ(8.0f + row, data.GetPoint(data.GetSinglePoint(7).GetPointIndex()).position.x) << name;
    }
    ASSERT_EQ(1u, merge.messages.size());
    EXPECT_TRUE(Contains(merge.messages[0], "\nF2: 7 landmarks added: none of the file's landmarks is one of "
                                            "the stored ones"))
        << merge.messages[0];
}

// A file is merged whole or not at all: landmarks of one specimen that cannot be read keep every
// specimen of the file out, with the reason, and the project file's bytes are those before.
TEST_F(CModelDatabaseImportTest, AFileIsMergedWholeOrNotAtAll)
{
    const auto none = [](int, int) { return false; };
    CImportQuestions first;
    ASSERT_TRUE(ImportText("study.dta", Study(7, none), first));
    Toolbox::CMemoryFile cut;
    const std::string damaged = EmptyLandmarkStream().substr(0, 12);
    cut.Assign(damaged.data(), damaged.size());
    cut.Seek(0, Toolbox::CGenericFile::kSeekEnd);
    ASSERT_TRUE(
        database.SetFileData(database.GetCorrespondenceItem(database.FindItem("F2", 0, false), false), cut));
    ASSERT_TRUE(database.UpdateFile());
    const std::vector<unsigned char> before = ReadRawFile(path);

    CImportQuestions merge;
    merge.mergeAnswer = CImportQuestions::kMerge;
    EXPECT_FALSE(ImportText("more.dta", Study(9, none), merge));
    ASSERT_EQ(1u, merge.messages.size());
    EXPECT_TRUE(Contains(merge.messages[0], "The points of more.dta could not be imported: the landmarks the "
                                            "project holds for \"F2\" could not be read"))
        << merge.messages[0];
    EXPECT_TRUE(Contains(merge.messages[0], "The project is unchanged.")) << merge.messages[0];
    EXPECT_EQ(7u, SinglePoints(Landmarks(database.FindItem("F1", 0, false))).size());
    EXPECT_TRUE(before == ReadRawFile(path));
}

// Every landmark a merge adds is said, with the count per specimen, also when none of the file's met a
// stored one; specimens the file adds to the project are counted.
TEST_F(CModelDatabaseImportTest, AMergeSaysEveryLandmarkItAddsAndTheNewSpecimens)
{
    CImportQuestions first;
    ASSERT_TRUE(ImportText("study.dta", Study(7, [](int, int) { return false; }), first));
    // E2 in every landmark moved; F1 in six of seven; F4 and F5 new.
    std::string text = "1 4L 21 0 Dim=3\nF1\nF3\nF4\nF5\n";
    for (const int row : {0, 2, 3, 4})
    {
        for (int i = 0; i < 7; ++i)
            text += std::to_string(i + 1 + 100 * row + (row == 0 && i == 0 ? 0 : 50)) + " 1 2  ";
        text += "\n";
    }
    CImportQuestions merge;
    merge.mergeAnswer = CImportQuestions::kMerge;
    ASSERT_TRUE(ImportText("moved.dta", text, merge));
    ASSERT_EQ(1u, merge.messages.size());
    const std::string& note = merge.messages[0];
    EXPECT_TRUE(Contains(note, "The file added 2 new specimens: \"F4\" and \"F5\".")) << note;
    EXPECT_TRUE(Contains(note, "\nF1: 6 landmarks added: landmark 2 differs from the stored one, landmark 3 "
                               "differs from the stored one"))
        << note;
    EXPECT_TRUE(
        Contains(note, "\nF3: 7 landmarks added: none of the file's landmarks is one of the stored ones"))
        << note;
    EXPECT_EQ(14u, SinglePoints(Landmarks(database.FindItem("F3", 0, false))).size());
}
