// Specimens renamed, then files that name them as they were called before: the file's rows go to the
// renamed specimen after a question that names both names, however often it was renamed, paired or not,
// and whoever wrote the file; the former names stay with the project through a reopening.

#include "ImportTestFixture.h"

#include "common/PairAndMeasure.h"

#include "project/CSpecimenSet.h"

#include <algorithm>
#include <map>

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

const std::string kMac18 = TESSOREL_TEST_DATA_DIR "/mac18.dta";

// tests/data/mac18.dta with the labels of relabel changed, and landmark 1 of the animal labelled moved
// moved by 1 along x, as a collaborator's copy written as an NTSys matrix into file; with only, just the
// animals of those labels (as mac18.dta has them).
void WriteMac18(const std::map<std::string, std::string>& relabel, const std::string& moved,
                const std::string& file, const std::vector<std::string>& only = {})
{
    CSpecimenSet set;
    std::string error;
    ASSERT_TRUE(set.ReadFile(kMac18, "9999", error)) << error;
    std::vector<CSpecimenSet::CSpecimen> specimens;
    for (int i = 0; i < set.GetSpecimenCount(); ++i)
    {
        if (!only.empty() && std::find(only.begin(), only.end(), set.GetSpecimen(i).name) == only.end())
            continue;
        specimens.push_back(set.GetSpecimen(i));
        CSpecimenSet::CSpecimen& specimen = specimens.back();
        if (specimen.name == moved)
            specimen.points.GetPoint(0)->x += 1;
        if (const auto it = relabel.find(specimen.name); it != relabel.end())
            specimen.name = it->second;
    }
    set.SetSpecimens(specimens);
    ASSERT_TRUE(set.WriteNtsysFile(file, "9999", error)) << error;
}

} // namespace

// The study of 18 animals, specimens renamed in the project, then the study file merged again, as it was
// or with labels changed: the rows of each animal go to the specimen that animal is, whatever it is called
// now, or, where the names do not tell which specimen a row is, nothing of the file is stored and the
// words name the rows and the specimens.
TEST_F(CModelDatabaseImportTest, RenamedSpecimensMeetTheirOwnRowsOfTheStudyFile)
{
    using Renames = std::vector<std::pair<std::string, std::string>>;
    const struct
    {
        const char* what;
        Renames renames;
        std::map<std::string, std::string> relabel; // the file's labels changed
        std::string moved;                          // the animal whose landmark 1 the file moves
        std::string refused;                        // a line of the refusal; empty: merged
        std::string refusedToo;
    } cases[] = {
        {"renamed once", {{"mac05_m", "mac05_x"}}, {}, "mac05_m", {}, {}},
        {"renamed twice, the file names the first name",
         {{"mac05_m", "mac05_x"}, {"mac05_x", "mac05_y"}},
         {},
         "mac05_m",
         {},
         {}},
        {"a name given to another animal",
         {{"mac09_m", "mac09_q"}, {"mac11_m", "mac09_m"}},
         {},
         "mac11_m",
         "- \"mac09_m\" is the name of a specimen now, but \"mac09_q\" was called so before it was renamed.",
         "- \"mac11_m\" is what \"mac09_m\" was called before it was renamed, and the file also gives it as "
         "\"mac09_m\": both rows would go to that one specimen."},
        {"a name given to another animal, the file relabelled as the project names them",
         {{"mac09_m", "mac09_q"}, {"mac11_m", "mac09_m"}},
         {{"mac09_m", "mac09_q"}, {"mac11_m", "mac09_m"}},
         "mac11_m",
         {},
         {}},
        {"the former and the present name both given",
         {{"mac05_m", "mac05_x"}},
         {{"mac06_f", "mac05_x"}},
         "mac05_m",
         "- \"mac05_m\" is what \"mac05_x\" was called before it was renamed, and the file also gives it as "
         "\"mac05_x\": both rows would go to that one specimen.",
         {}},
        {"two former names of one specimen",
         {{"mac05_m", "mac05_x"}, {"mac05_x", "mac05_y"}},
         {{"mac06_f", "mac05_x"}},
         "mac05_m",
         "- \"mac05_m\" is what \"mac05_y\" was called before it was renamed, and the file also gives it as "
         "\"mac05_x\"",
         "- \"mac05_x\" is what \"mac05_y\" was called before it was renamed, and the file also gives it as "
         "\"mac05_m\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        database.Close();
        ASSERT_TRUE(CModelDatabase::CreateNewFile("study", path));
        ASSERT_TRUE(database.Open(path));
        CImportQuestions none;
        int group = 0;
        ASSERT_TRUE(database.ImportFile(kMac18, 0, none, group, "9999"));
        std::map<std::string, int> animal; // by the file's first labels
        for (int k = 1; k <= 18; ++k)
        {
            char label[16];
            std::snprintf(label, sizeof label, "mac%02d_%c", k, k % 2 != 0 ? 'm' : 'f');
            animal[label] = database.FindItem(label, 0, false);
            ASSERT_NE(0, animal[label]) << label;
        }
        for (const auto& [from, to] : c.renames)
            ASSERT_TRUE(database.RenameItem(database.FindItem(from, 0, false), to));
        const std::string& moved = c.moved;
        const std::string file = folder.File("again.dta");
        WriteMac18(c.relabel, moved, file);
        const std::size_t items = CountItems(database);

        ScriptedQuestions script(&database);
        script.mergeAnswers = {CImportQuestions::kMerge};
        CImportQuestions questions = script.Make();
        const bool imported = database.ImportFile(file, 0, questions, group, "9999");
        if (!c.refused.empty())
        {
            EXPECT_FALSE(imported);
            EXPECT_TRUE(script.asked.empty());
            EXPECT_EQ(items, CountItems(database));
            ASSERT_EQ(1u, questions.messages.size());
            EXPECT_TRUE(Contains(questions.messages[0], "again.dta: its names do not tell which specimen"))
                << questions.messages[0];
            for (const std::string& line : {c.refused, c.refusedToo})
                EXPECT_TRUE(Contains(questions.messages[0], line)) << questions.messages[0];
            EXPECT_TRUE(Contains(questions.messages[0], "Nothing of the file was imported. Give each row the "
                                                        "name its specimen has now in the project"));
            for (const auto& [label, id] : animal)
                EXPECT_EQ(10u, SinglePoints(Landmarks(id)).size()) << label;
            continue;
        }
        ASSERT_TRUE(imported) << database.GetLastError();
        EXPECT_EQ(items, CountItems(database)) << "no specimen beside the renamed ones";
        // Only the animal whose landmark moved gained one, at the moved place.
        for (const auto& [label, id] : animal)
        {
            const auto points = SinglePoints(Landmarks(id));
            ASSERT_EQ(label == moved ? 11u : 10u, points.size()) << label;
            if (label == moved)
                EXPECT_FLOAT_EQ(points[0][0] + 1, points[10][0]);
        }
    }
}

// mac09_m renamed mac09_q, then mac11_m renamed mac09_m; a file written since gives mac01_m and mac09_m
// (animal 11's landmarks, landmark 1 moved). Nothing in the file tells which animal "mac09_m" is, so the
// user is asked: Yes the specimen called so now, No the one called so before, Cancel nothing. Where the
// file also gives animal 11 under its former name, both answers would put two rows on one specimen, and
// the file is refused unasked.
TEST_F(CModelDatabaseImportTest, ARowNamedAsOneSpecimenIsNowAndAnotherWasIsImportedWhereTheUserSays)
{
    using Answer = Platform::MessageAnswer;
    const struct
    {
        Answer answer;
        std::vector<std::string> rows; // the animals the file gives, by their labels in mac18.dta
        std::string gains;             // the animal whose landmarks the file changes; empty: none
        std::size_t held;              // its landmarks then: its own moved one added, or all animal 11's
    } cases[] = {
        {Answer::Yes, {"mac01_m", "mac11_m"}, "mac11_m", 11},
        {Answer::No, {"mac01_m", "mac11_m"}, "mac09_m", 20},
        {Answer::Cancel, {"mac01_m", "mac11_m"}, "", 0},
        {Answer::Yes, {"mac01_m", "mac09_m", "mac11_m"}, "", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.answer)) + ", " + std::to_string(c.rows.size()) +
                     " rows");
        database.Close();
        ASSERT_TRUE(CModelDatabase::CreateNewFile("study", path));
        ASSERT_TRUE(database.Open(path));
        CImportQuestions none;
        int group = 0;
        ASSERT_TRUE(database.ImportFile(kMac18, 0, none, group, "9999"));
        std::map<std::string, int> animal;
        for (const char* label : {"mac01_m", "mac09_m", "mac11_m"})
            animal[label] = database.FindItem(label, 0, false);
        ASSERT_TRUE(database.RenameItem(animal["mac09_m"], "mac09_q"));
        ASSERT_TRUE(database.RenameItem(animal["mac11_m"], "mac09_m"));
        const std::string file = folder.File("since.dta");
        WriteMac18({{"mac09_m", "mac11_m"}, {"mac11_m", "mac09_m"}}, "mac11_m", file, c.rows);
        const std::size_t items = CountItems(database);

        ScriptedQuestions script(&database);
        script.mergeAnswers = {CImportQuestions::kMerge};
        CImportQuestions questions = script.Make();
        std::vector<std::string> asked;
        questions.choose = [&](const std::string& text)
        {
            asked.push_back(text);
            return c.answer;
        };
        const bool imported = database.ImportFile(file, 0, questions, group, "9999");
        EXPECT_EQ(items, CountItems(database));
        if (c.rows.size() == 3)
        {
            EXPECT_FALSE(imported);
            EXPECT_TRUE(asked.empty());
            ASSERT_EQ(1u, questions.messages.size());
            EXPECT_TRUE(Contains(questions.messages[0], "since.dta: its names do not tell"));
        }
        else
        {
            ASSERT_EQ(1u, asked.size());
            for (const char* words : {"since.dta gives rows as \"mac09_m\". A specimen is called \"mac09_m\" "
                                      "now, and \"mac09_q\" "
                                      "was called so before it was renamed",
                                      "Yes: the rows go to the specimen called \"mac09_m\" now.",
                                      "No: the rows go to \"mac09_q\", called \"mac09_m\" before its rename.",
                                      "Cancel: nothing of the file is imported."})
                EXPECT_TRUE(Contains(asked[0], words)) << asked[0];
            EXPECT_EQ(c.answer != Answer::Cancel, imported) << database.GetLastError();
            EXPECT_EQ(c.answer == Answer::Cancel, questions.cancelled);
        }
        for (const auto& [label, id] : animal)
            EXPECT_EQ(label == c.gains ? c.held : 10u, SinglePoints(Landmarks(id)).size()) << label;
    }
}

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
// show; Cancel in the question stores nothing.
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

    // A file that also gives the present name holds two rows of the one specimen: it is refused.
    const std::size_t before = CountItems(database);
    CImportQuestions both;
    EXPECT_FALSE(ImportText("both.dta", "1 2L 3 0 Dim=3\nf02\nf02_Y\n1 2 3\n4 5 6\n", both));
    EXPECT_EQ(before, CountItems(database));
    EXPECT_EQ(0, database.FindItem("f02", 0, false));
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
