// Files that differ from what the project holds in what they say and how they round: Replace names every
// measured landmark whose position the file does not hold and says which rows of samples become single
// points; a merge meets landmarks an earlier file of six digits gave; a file naming a renamed specimen by
// its former name says so, whichever reader takes it.

#include "ImportTestFixture.h"

#include "common/PairAndMeasure.h"

#include "project/DescribeMergeAndReplace.h"

#include <cstdio>

using namespace ProjectTest;

namespace
{

// A ".pts" of the named rows given, one "name x y z" line each.
std::string PointList(const std::vector<std::string>& rows)
{
    std::string text = "Version 1.0\n" + std::to_string(rows.size()) + "\n";
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}

// Landmarks S001.. at x = 1, 2, ...; rows replaced by replace (index, row text), rows past count left
// out.
std::string SevenRows(int count, const std::vector<std::pair<int, std::string>>& replace = {})
{
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back("S00" + std::to_string(i + 1) + " " + std::to_string(i + 1) + " 1 2");
    for (const auto& [index, row] : replace)
        rows[static_cast<std::size_t>(index)] = row;
    return PointList(rows);
}

} // namespace

// A specimen holding seven measured landmarks, a pairing and a curve, replaced from files that give its
// landmarks otherwise: the question names before anything is written every measured landmark whose
// position no row of the file holds (by what its row holds), never one the file gives in another row,
// and says which rows of samples become single points; the closing words count the landmarks removed.
TEST_F(CModelDatabaseImportTest, ReplaceNamesEveryLandmarkWhosePositionTheFileDoesNotHold)
{
    const struct
    {
        const char* what;
        std::string file;
        std::string asked; // in the question; empty: no measured landmark named
        int removed;       // measured landmarks the closing words count
    } cases[] = {
        {"the same landmarks in reverse order",
         PointList({"S007 7 1 2", "S006 6 1 2", "S005 5 1 2", "S004 4 1 2", "S003 3 1 2", "S002 2 1 2",
                    "S001 1 1 2"}),
         "", 0},
        {"rows 6 and 7 holding samples of a curve",
         SevenRows(7, {{5, "C001-001 1.5 1 2"}, {6, "C001-002 2.5 1 2"}}),
         "s2: measured landmarks 6 and 7, whose rows of the file hold other points, 1 pairing, 1 dimension "
         "(the calibration with it) and 1 curve; the file's 2 rows of curve and patch samples (rows 6 and 7) "
         "are stored as single points of their own, not as samples",
         2},
        {"landmark 4 given as missing and landmark 2 moved",
         SevenRows(7, {{1, "S002 2.5 1 2"}, {3, "S004 9999 9999 9999"}}),
         "s3: measured landmark 4, which the file gives as missing, and measured landmark 2, whose row of "
         "the "
         "file holds another point",
         2},
        {"five landmarks", SevenRows(5), "s4: measured landmarks 6 and 7, which the file does not give", 2},
        {"the last landmark moved", SevenRows(7, {{6, "S007 7.5 1 2"}}),
         "s5: measured landmark 7, whose row of the file holds another point", 1},
    };
    int k = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string name = "s" + std::to_string(++k);
        CImportQuestions none;
        ASSERT_TRUE(ImportText(name + ".pts", SevenRows(7), none));
        PairAndMeasure(database, name, true);
        ScriptedQuestions script(&database);
        script.mergeAnswers = {CImportQuestions::kReplace};
        CImportQuestions replace = script.Make();
        ASSERT_TRUE(ImportText(name + ".pts", c.file, replace));
        ASSERT_EQ(1u, script.asked.size());
        const std::string& asked = script.asked[0];
        if (c.asked.empty())
            EXPECT_FALSE(Contains(asked, "measured")) << asked;
        else
            EXPECT_TRUE(Contains(asked, c.asked)) << asked;
        ASSERT_EQ(1u, replace.messages.size());
        const std::string& said = replace.messages[0];
        EXPECT_EQ(c.removed > 0, Contains(said, "Replace removed " + std::to_string(c.removed) + " measured"))
            << said;
        const CLandmarkData data = Landmarks(database.FindItem(name, 0, false));
        EXPECT_EQ(0, data.GetNumberOfCurves());
    }
}

// Landmarks an earlier file gave with six significant digits (as a spreadsheet writes them), met by a
// file that writes the same values with eight: a merge adds nothing and writes nothing, Replace names no
// landmark; a value of the longer file two units of the sixth digit away is a landmark of its own.
TEST_F(CModelDatabaseImportTest, AMergeMeetsLandmarksAnEarlierFileOfSixDigitsGave)
{
    auto file = [](const char* format, double moved)
    {
        std::string rows = "1 1L 21 0 Dim=3\nf01\n";
        for (int i = 0; i < 7; ++i)
        {
            char row[160];
            const double x = 0.12345678 + 0.0101 * i + (i == 2 ? moved : 0.0);
            std::snprintf(row, sizeof row, (std::string(format) + " " + format + " " + format + "\n").c_str(),
                          x, -1.7654321 * (i + 1), 15.234567 + i);
            rows += row;
        }
        return rows;
    };
    CImportQuestions none;
    ASSERT_TRUE(ImportText("six.dta", file("%.6g", 0), none));
    const int f01 = database.FindItem("f01", 0, false);
    ASSERT_TRUE(database.UpdateFile());
    const Bytes before = ReadRawFile(path);
    const struct
    {
        const char* what;
        double moved;
        int singles; // after the merge
        const char* said;
    } cases[] = {
        {"the same values with eight digits", 0.0, 7, "The merge added nothing"},
        {"one value two units of the sixth digit away", 2e-6, 8, "landmark 3 differs from the stored one"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CImportQuestions merge;
        merge.mergeAnswer = CImportQuestions::kMerge;
        ASSERT_TRUE(ImportText("eight.dta", file("% 1.7e", c.moved), merge));
        ASSERT_EQ(1u, merge.messages.size());
        EXPECT_TRUE(Contains(merge.messages[0], c.said)) << merge.messages[0];
        EXPECT_EQ(c.singles, Landmarks(f01).GetNumberOfSinglePoints());
        if (c.singles == 7)
        {
            ASSERT_TRUE(database.UpdateFile());
            EXPECT_TRUE(before == ReadRawFile(path)) << "the project file changed";
        }
    }
    ScriptedQuestions script(&database);
    script.mergeAnswers = {CImportQuestions::kReplace};
    CImportQuestions replace = script.Make();
    PairAndMeasure(database, "f01", false);
    ASSERT_TRUE(ImportText("eight.dta", file("% 1.7e", 0), replace));
    // Landmarks 1-7 are the file's; the eighth, added above, is not.
    ASSERT_EQ(1u, script.asked.size());
    EXPECT_TRUE(
        Contains(script.asked[0], "f01: measured landmark 8, which the file does not give, 1 pairing"))
        << script.asked[0];
}

// A specimen renamed after it was paired, then files that give it under its former name, as each reader
// takes them: the rows go to the renamed specimen and the closing words say so; a file no reader takes
// adds no specimen and says so.
TEST_F(CModelDatabaseImportTest, AFormerNameIsMergedWhicheverReaderTakesTheFile)
{
    const std::string matrix = "1 1L 9 0 Dim=3\nf03\n1 1 2 2 1 2 3 1 2\n";
    const struct
    {
        const char* file;
        std::string text;
        bool read; // the file was read as landmarks
    } cases[] = {
        {"f03.pts", PointList({"S001 1 1 2", "S002 2 1 2", "S003 3 1 2"}), true},
        {"again.dta", matrix, true},
        {"sheet.csv", matrix, true},
        {"study.tps", matrix, true},
        {"other.tps", "LM=3\n1 1 2\n2 1 2\n3 1 2\nID=f03\n", false},
    };
    CImportQuestions none;
    ASSERT_TRUE(ImportText("f03.pts", PointList({"S001 1 1 2", "S002 2 1 2", "S003 3 1 2"}), none));
    PairAndMeasure(database, "f03", false);
    const int f03 = database.FindItem("f03", 0, false);
    ASSERT_TRUE(database.RenameItem(f03, "f03_renamed"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        CImportQuestions questions;
        ASSERT_TRUE(ImportText(c.file, c.text, questions));
        ASSERT_EQ(1u, questions.messages.size());
        const std::string& said = questions.messages[0];
        EXPECT_EQ(0, database.FindItem("f03", 0, false));
        EXPECT_EQ(3u, SinglePoints(Landmarks(f03)).size());
        EXPECT_TRUE(Contains(said, c.read
                                       ? "The rows the file gives as \"f03\" were merged into \"f03_renamed\""
                                       : "added no specimens"))
            << said;
    }
}

// The counts after the named few are what remains: specimens, landmarks and rows of samples.
TEST(DescribeReplaceLossTest, CountsWhatIsNotNamed)
{
    auto numbers = [](int from, int to)
    {
        std::vector<int> list;
        for (int i = from; i <= to; ++i)
            list.push_back(i);
        return list;
    };
    CReplaceLoss many;
    many.dropped = numbers(1, 21);
    CReplaceLoss runs;
    runs.sampleRows = {2, 4, 6, 8, 10, 12, 14, 20, 21, 22};
    const std::vector<std::string> twenty(20, "a: 1 curve");
    const struct
    {
        const char* what;
        std::string text;
        std::string expected;
    } cases[] = {
        {"six of 21 landmarks named", DescribeReplaceLoss(many),
         "measured landmarks 1, 2, 3, 4, 5 and 16 more, which the file does not give"},
        {"five of eight runs of rows named", DescribeReplaceLoss(runs),
         "the file's 10 rows of curve and patch samples (rows 2, 4, 6, 8, 10 and 3 more runs) are stored"},
        {"five of twenty specimens in the question", DescribeReplaceLossQuestion(twenty, CReplaceLoss()),
         "\n... and 15 more specimens."},
        {"three of twenty specimens replaced",
         DescribeReplaceLossNote(std::vector<std::string>(20, "b"), {}, 0),
         "\"b\", \"b\", \"b\" and 17 more."},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Contains(c.text, c.expected)) << c.what << ": " << c.text;
}
