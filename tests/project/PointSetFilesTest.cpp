// The point-set text files: named point lists (".pts") and NTSys matrices (".dta").

#include "ProjectTestSupport.h"

#include "project/CNamedPointSet.h"
#include "project/CSpecimenSet.h"
#include "project/DescribePointSetImport.h"

#include "toolbox/CFile.h"

#include <algorithm>

using namespace ProjectTest;

namespace
{

std::string Text(const Toolbox::CMemoryFile& file)
{
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()),
                       static_cast<std::size_t>(file.Tell()));
}

void ExpectPoint(const CSimplePointSet& points, int i, float x, float y, float z)
{
    SCOPED_TRACE("point " + std::to_string(i));
    ASSERT_LT(i, points.GetCount());
    EXPECT_FALSE(points.IsMissing(i));
    EXPECT_FLOAT_EQ(x, points.GetPoint(i)->x);
    EXPECT_FLOAT_EQ(y, points.GetPoint(i)->y);
    EXPECT_FLOAT_EQ(z, points.GetPoint(i)->z);
}

bool ReadPts(const std::string& text, CNamedPointSet& set, std::string& error,
             const std::string& missing = "9999")
{
    Toolbox::CMemoryFile file;
    file.Assign(text.data(), text.size());
    return set.Read(file, missing, error);
}

bool ReadDta(const std::string& text, CSpecimenSet& set, std::string& error)
{
    Toolbox::CMemoryFile file;
    file.Assign(text.data(), text.size());
    return set.ReadNtsys(file, error);
}

} // namespace

TEST(CNamedPointSetTest, WritesVersionCountPointsAndMissingText)
{
    CNamedPointSet set;
    set.points.AddPoint(Toolbox::CPoint<float>(1, 2, 3), false, 0);
    set.points.AddPoint(Toolbox::CPoint<float>(-0.5f, 0, 1e-3f), true, 1);
    set.points.AddPoint(Toolbox::CPoint<float>(-0.5f, 0, 1e-3f), false, 0);
    set.names = {"nasion", "bregma", "inion"};
    Toolbox::CMemoryFile file;
    ASSERT_TRUE(set.Write(file, "9999"));
    EXPECT_EQ("Version 1.0\r\n3\r\n"
              "nasion  1.0000000e+00  2.0000000e+00  3.0000000e+00\r\n"
              "bregma 9999 9999 9999\r\n"
              "inion -5.0000000e-01  0.0000000e+00  1.0000000e-03\r\n"
              "\r\n",
              Text(file));
    Toolbox::CMemoryFile empty;
    ASSERT_TRUE(set.Write(empty, ""));
    EXPECT_NE(std::string::npos, Text(empty).find("bregma 9999 9999 9999"));
}

TEST(CNamedPointSetTest, RoundTripThroughAFile)
{
    TempFolder folder;
    const std::string path = folder.File("skull.pts");
    CNamedPointSet set;
    for (int i = 0; i < 50; ++i)
    {
        set.points.AddPoint(Toolbox::CPoint<float>(i * 0.1f, -i * 3.25f, 1e6f / (i + 1)), i % 7 == 3, 0);
        set.names.push_back("p" + std::to_string(i));
    }
    std::string error;
    ASSERT_TRUE(set.WriteFile(path, "-1", error)) << error;
    CNamedPointSet back;
    ASSERT_TRUE(back.ReadFile(path, "-1", error)) << error;
    ASSERT_EQ(50, back.points.GetCount());
    EXPECT_EQ(set.names, back.names);
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_EQ(set.points.IsMissing(i), back.points.IsMissing(i)) << i;
        if (!set.points.IsMissing(i))
            ExpectPoint(back.points, i, set.points.GetPoint(i)->x, set.points.GetPoint(i)->y,
                        set.points.GetPoint(i)->z);
    }
}

TEST(CNamedPointSetTest, ReadingCases)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool ok;
        std::vector<std::string> names;
        std::vector<bool> missing;
        const char* why;
    };
    const Case cases[] = {
        {"Named", "Version 1.0\r\n2\r\na 1 2 3\r\nb 4 5 6\r\n", true, {"a", "b"}, {false, false}, ""},
        {"LowerCaseVersion", "version 1.0\n1\nx 1 2 3\n", true, {"x"}, {false}, ""},
        {"CarriageReturnsAlone", "Version 1.0\r2\ra 1 2 3\rb 4 5 6\r", true, {"a", "b"}, {false, false}, ""},
        {"NoVersionLine", "2\n1 2 3\n4 5 6\n", true, {"0", "1"}, {false, false}, ""},
        // Another version: the points are read without names, so the names are not numbers.
        {"OtherVersion", "Version 2.0\n1\nx 1 2 3\n", false, {}, {}, "where a number is expected"},
        {"TabsSeparate", "Version 1.0\n2\na\t1\t2\t3\nb 4\t5 6\n", true, {"a", "b"}, {false, false}, ""},
        {"MissingTextAnyCoordinate",
         "Version 1.0\n2\na 1 NA 3\nb 9999 5 6\n",
         true,
         {"a", "b"},
         {true, false},
         ""},
        {"NumberEqualToMissingIsNotMissing", "Version 1.0\n1\na 9999.0 1 1\n", true, {"a"}, {false}, ""},
        {"UnreadableNumber", "Version 1.0\n1\na 1 2 x3\n", false, {}, {}, "\"x3\""},
        {"DataEndsEarly", "Version 1.0\n3\na 1 2 3\nb 4 5 6\nc 7 8", false, {}, {}, ""},
        {"CountNotANumber", "Version 1.0\nmany\n", false, {}, {}, "\"many\""},
        {"NegativeCount", "-2\n", false, {}, {}, "point count"},
        {"CountBeyondTheData", "Version 1.0\n2000000000\na 1 2 3\n", false, {}, {}, "point count"},
        {"VersionWithoutCount", "Version 1.0", false, {}, {}, "count"},
        {"Empty", "", false, {}, {}, ""},
        {"ByteOrderMark", "\xEF\xBB\xBFVersion 1.0\n1\na 1 2 3\n", true, {"a"}, {false}, ""},
        // A spreadsheet set to a language with decimal commas: said as such, never blamed on a label.
        {"DecimalCommaVersion",
         "Version 1,0\n1\nLM1 1,5 2,5 3,5\n",
         false,
         {},
         {},
         "line 1: the version \"1,0\" is written with a decimal comma"},
        {"DecimalCommaNumber",
         "Version 1.0\n1\nLM1 1,5 2,5 3,5\n",
         false,
         {},
         {},
         "line 3: point 1 has \"1,5\", a number written with a decimal comma"},
        {"ByteOrderMarkWithoutVersion",
         "\xEF\xBB\xBF"
         "1\n1 2 3\n",
         true,
         {"0"},
         {false},
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CNamedPointSet set;
        set.points.AddPoint(Toolbox::CPoint<float>(7, 7, 7), false, 0);
        set.names = {"kept"};
        std::string error;
        ASSERT_EQ(c.ok, ReadPts(c.text, set, error, "na")) << error;
        if (!c.ok)
        {
            EXPECT_NE(std::string::npos, error.find(c.why)) << error;
            EXPECT_EQ(std::vector<std::string>{"kept"}, set.names);
            EXPECT_EQ(1, set.points.GetCount());
            continue;
        }
        EXPECT_EQ(c.names, set.names);
        ASSERT_EQ(static_cast<int>(c.missing.size()), set.points.GetCount());
        for (int i = 0; i < set.points.GetCount(); ++i)
            EXPECT_EQ(c.missing[i], set.points.IsMissing(i)) << i;
    }
    CNamedPointSet set;
    std::string error;
    ASSERT_TRUE(ReadPts("Version 1.0\n1\nb 4 5.5e1 -6\n", set, error));
    ExpectPoint(set.points, 0, 4, 55, -6);
}

TEST(CSpecimenSetTest, ReadsLabelledMatrixWithMissingValues)
{
    const std::string text = "'Ape skulls\r\n"
                             "' a comment line\r\n"
                             "1 3L 9 1 -999 DIM=3\r\n"
                             "\r\n"
                             "first\r\nsecond\r\n\r\n'between labels\r\nthird\r\n"
                             "1 2 3 4 5 6 7 8 9\r\n"
                             "10 11 12\n13 14 15 16\t17 18\n"
                             "-999 0 0 1 1 1 2 2 2\n";
    CSpecimenSet set;
    std::string error;
    ASSERT_TRUE(ReadDta(text, set, error)) << error;
    EXPECT_EQ("Ape skulls", set.GetTitle());
    ASSERT_EQ(3, set.GetSpecimenCount());
    EXPECT_EQ("first", set.GetSpecimen(0).name);
    EXPECT_EQ("third", set.GetSpecimen(2).name);
    ExpectPoint(set.GetSpecimen(0).points, 2, 7, 8, 9);
    ExpectPoint(set.GetSpecimen(1).points, 2, 16, 17, 18);
    EXPECT_TRUE(set.GetSpecimen(2).points.IsMissing(0));
    ExpectPoint(set.GetSpecimen(2).points, 1, 1, 1, 1);
}

// A matrix without row labels, as R writes it: one specimen per row named after the file and its row
// number, each with its own points; the title loses the blank after the comment mark, and without a
// comment line the title is the file's.
TEST(CSpecimenSetTest, RowsWithoutLabelsAreSpecimensNamedByFileAndNumber)
{
    const std::string rows = "1 3 6 0 dim=3\r\n1 2 3 4 5 6\r\n7 8 9 10 11 12\r\n13 14 15 16 17 18\r\n";
    CSpecimenSet untitled;
    Toolbox::CMemoryFile file;
    file.Assign(rows.data(), rows.size());
    std::string error;
    ASSERT_TRUE(untitled.ReadNtsys(file, error, "crania")) << error;
    EXPECT_EQ("crania", untitled.GetTitle());
    EXPECT_EQ("crania 3", untitled.GetSpecimen(2).name);

    const std::string text = "\" Skulls from the field\r\n" + rows;
    CSpecimenSet set;
    file.Assign(text.data(), text.size());
    ASSERT_TRUE(set.ReadNtsys(file, error, "crania")) << error;
    EXPECT_EQ("Skulls from the field", set.GetTitle());
    ASSERT_EQ(3, set.GetSpecimenCount());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ("crania " + std::to_string(i + 1), set.GetSpecimen(i).name);
        ASSERT_EQ(2, set.GetSpecimen(i).points.GetCount());
        const float first = 1 + 6.0f * static_cast<float>(i);
        ExpectPoint(set.GetSpecimen(i).points, 0, first, first + 1, first + 2);
    }
}

TEST(CSpecimenSetTest, HeaderCases)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool ok;
        int specimens;
        int points;
        const char* why;
    };
    const Case cases[] = {
        {"DimEquals", "1 2 6 0 Dim=3\n1 2 3 4 5 6\n1 2 3 4 5 6\n", true, 2, 2, ""},
        {"DimSpaceEquals", "1 1 3 0 DIM = 3\n1 2 3\n", true, 1, 1, ""},
        {"DimEqualsSpace", "1 1 3 0 dim= 3\n1 2 3\n", true, 1, 1, ""},
        {"DimSpaceEqualsValue", "1 1 3 0 DIM =3\n1 2 3\n", true, 1, 1, ""},
        {"TwoDimensions", "1 1 4 0 Dim=2\n1 2 3 4\n", true, 1, 2, ""},
        {"TabsInHeader", "1\t1\t3\t0\tDim=3\n1 2 3\n", true, 1, 1, ""},
        {"NotTypeOne", "2 1 3 0 Dim=3\n1 2 3\n", false, 0, 0, "matrix type 1"},
        {"FourDimensions", "1 1 4 0 Dim=4\n1 2 3 4\n", false, 0, 0, "dimension"},
        {"NoDimension", "1 1 3 0\n1 2 3\n", false, 0, 0, "dimension"},
        {"OnlyComments", "'title\n\n'more\n", false, 0, 0, "no header line"},
        {"RowsNotANumber", "1 xL 3 0 Dim=3\n", false, 0, 0, "row and column counts"},
        {"RowsBeyondTheData", "1 2000000000 3 0 Dim=3\n1 2 3\n", false, 0, 0, "more rows"},
        {"ValuesBeyondTheData", "1 1 3000000 0 Dim=3\n1 2 3\n", false, 0, 0, "more rows"},
        {"DataEndsEarly", "1 2 3 0 Dim=3\n1 2 3\n4 5            \n", false, 0, 0, "ends"},
        {"UnreadableValue", "1 1 3 0 Dim=3\n1 two 3\n", false, 0, 0, "\"two\""},
        {"MissingNotDeclared", "1 1 3 0 Dim=3\n9999 2 3\n", true, 1, 1, ""},
        {"ByteOrderMark",
         "\xEF\xBB\xBF"
         "1 1 3 0 Dim=3\n1 2 3\n",
         true, 1, 1, ""},
        {"CarriageReturnsAlone", "'T\r1 2 3 0 Dim=3\r1 2 3\r4 5 6\r", true, 2, 1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSpecimenSet set;
        set.SetTitle("kept");
        std::string error;
        ASSERT_EQ(c.ok, ReadDta(c.text, set, error)) << error;
        if (!c.ok)
        {
            EXPECT_NE(std::string::npos, error.find(c.why)) << error;
            EXPECT_EQ("kept", set.GetTitle());
            continue;
        }
        ASSERT_EQ(c.specimens, set.GetSpecimenCount());
        EXPECT_EQ(c.points, set.GetSpecimen(0).points.GetCount());
        EXPECT_EQ("1", set.GetSpecimen(0).name) << "a row without a label is named by its number";
    }
}

TEST(CSpecimenSetTest, WritesTheMatrixAndReadsItBack)
{
    CSpecimenSet set;
    std::vector<CSpecimenSet::CSpecimen> specimens(2);
    specimens[0].name = "alpha";
    specimens[0].points.AddPoint(Toolbox::CPoint<float>(1, 2, 3), false, 0);
    specimens[0].points.AddPoint(Toolbox::CPoint<float>(0, 0, 0), true, 0);
    specimens[1].points.AddPoint(Toolbox::CPoint<float>(-1, 0.25f, 8), false, 0);
    specimens[1].points.AddPoint(Toolbox::CPoint<float>(4, 5, 6), false, 0);
    set.SetSpecimens(specimens);
    set.SetTitle("study");
    Toolbox::CMemoryFile file;
    ASSERT_TRUE(set.WriteNtsys(file, "-9"));
    const std::string text = Text(file);
    EXPECT_EQ("'study\r\n'Landmarks written by Tessorel\r\n1 2L 6 1 -9 Dim=3\r\n\r\nalpha\r\nSet 1\r\n"
              "\r\n   1.0000000e+00   2.0000000e+00   3.0000000e+00\r\n  -9  -9  -9\r\n"
              "\r\n  -1.0000000e+00   2.5000000e-01   8.0000000e+00\r\n"
              "   4.0000000e+00   5.0000000e+00   6.0000000e+00\r\n\r\n",
              text);
    CSpecimenSet back;
    std::string error;
    ASSERT_TRUE(ReadDta(text, back, error)) << error;
    EXPECT_EQ("study", back.GetTitle());
    ASSERT_EQ(2, back.GetSpecimenCount());
    EXPECT_EQ("Set 1", back.GetSpecimen(1).name);
    EXPECT_TRUE(back.GetSpecimen(0).points.IsMissing(1));
    ExpectPoint(back.GetSpecimen(1).points, 0, -1, 0.25f, 8);
}

TEST(CSpecimenSetTest, UnequalOrNoSpecimensWriteNothing)
{
    CSpecimenSet set;
    Toolbox::CMemoryFile file;
    EXPECT_FALSE(set.WriteNtsys(file, "9999"));
    std::vector<CSpecimenSet::CSpecimen> specimens(2);
    specimens[0].points.AddPoint(Toolbox::CPoint<float>(1, 2, 3), false, 0);
    set.SetSpecimens(specimens);
    EXPECT_FALSE(set.HaveEqualCounts());
    EXPECT_FALSE(set.WriteNtsys(file, "9999"));
    EXPECT_EQ(0, file.Tell());
    TempFolder folder;
    std::string error;
    EXPECT_FALSE(set.WriteNtsysFile(folder.File("x.dta"), "9999", error));
    EXPECT_NE("", error);
}

TEST(CSpecimenSetTest, ReadFileChoosesTheFormatByExtension)
{
    TempFolder folder;
    WriteRawFile(folder.File("Skull_07.PTS"),
                 Bytes{'2', '\n', '1', ' ', '2', ' ', '3', '\n', '4', ' ', '5', ' ', '6'});
    const std::string dta = "'titled\n1 1 3 0 Dim=3\n7 8 9\n";
    WriteRawFile(folder.File("many.dta"), Bytes(dta.begin(), dta.end()));
    CSpecimenSet set;
    std::string error;
    ASSERT_TRUE(set.ReadFile(folder.File("Skull_07.PTS"), "9999", error)) << error;
    ASSERT_EQ(1, set.GetSpecimenCount());
    EXPECT_EQ("Skull_07", set.GetSpecimen(0).name);
    EXPECT_EQ("", set.GetTitle());
    ExpectPoint(set.GetSpecimen(0).points, 1, 4, 5, 6);
    ASSERT_TRUE(set.ReadFile(folder.File("many.dta"), "9999", error)) << error;
    EXPECT_EQ("titled", set.GetTitle());
    EXPECT_FALSE(set.ReadFile(folder.File("absent.dta"), "9999", error));
    EXPECT_NE(std::string::npos, error.find("absent.dta")) << error;
}

// Values after what the header or the count declares are not read, and the read says how many there were:
// a header not updated after a specimen was added leaves that specimen out.
TEST(CSpecimenSetTest, ValuesAfterTheDeclaredDataAreNoted)
{
    TempFolder folder;
    const struct
    {
        const char* file;
        std::string text;
        int specimens;
        const char* note;
    } cases[] = {
        {"three.dta", "1 2L 3 0 Dim=3\na\nb\n1 1 1\n2 2 2\n3 3 3\n", 2, "3 more values follow"},
        {"labels.dta", "1 2 6 1 NA Dim=3\n1 1 1 2 2 2\n3 3 3 4 4 4\n5 5 5 NA NA NA\n", 2,
         "6 more values follow"},
        {"cast.pts", "Version 1.0\n1\na 1 2 3\nb 4 5 6\n", 1, "4 more words follow"},
        {"whole.dta", "1 1 3 0 Dim=3\n1 2 3\n\n", 1, nullptr},
        {"whole.pts", "2\n1 2 3\n4 5 6\n", 1, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        WriteRawFile(folder.File(c.file), Bytes(c.text.begin(), c.text.end()));
        CSpecimenSet set;
        std::string error;
        ASSERT_TRUE(set.ReadFile(folder.File(c.file), "9999", error)) << error;
        EXPECT_EQ(c.specimens, set.GetSpecimenCount());
        if (c.note == nullptr)
        {
            EXPECT_TRUE(set.GetReadNotes().empty());
            continue;
        }
        ASSERT_EQ(1u, set.GetReadNotes().size());
        EXPECT_NE(std::string::npos, set.GetReadNotes()[0].find(c.note)) << set.GetReadNotes()[0];
    }
}

// Labels are read one per line. Labels written several to a line, and a label added below the others
// without raising the header's row count, are named as such; the line numbers count lone CRs as line ends.
TEST(CSpecimenSetTest, LabelMistakesAreNamed)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"LabelsOnOneLine", "'Apes\n1 3L 3 0 Dim=3\nA B C\n1 2 3\n4 5 6\n7 8 9\n",
         "3 labels were expected before the values; line 3 holds 3 words. Labels are read one per line: put "
         "each label on a line of its own"},
        {"RowCountBehindTheLabels", "1 2L 3 0 Dim=3\r\nT1\r\nT2\r\nT3\r\n1 2 3\r\n4 5 6\r\n7 8 9\r\n",
         "line 4: \"T3\" is not a number: the header (line 1) announces 2 labelled rows (2L), but 3 labels "
         "follow it. Was a row added without raising the header's row count to 3L?"},
        {"LabelsWithBlanksAndTooFewValues", "1 2L 3 0 Dim=3\rHomo sapiens\rPan\r1 2 3\r",
         "2 labels were expected before the values; line 2 holds 2 words. Labels are read one per line: put "
         "each label on a line of its own"},
        {"TooFewValuesOnly", "1 2L 3 0 Dim=3\nA\nB\n1.5 2.5 3.5\n", "the data ends before the last value"},
        // As statistics programs write text: the quotes make each label a comment line.
        {"LabelsInDoubleQuotes", "1 2L 3 0 Dim=3\n\"Homo sapiens\"\n\"Pan\"\n1 2 3\n4 5 6\n",
         "line 2 holds the label \"Homo sapiens\", but labels in double quotes are read as comments: write "
         "the labels without quotes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSpecimenSet set;
        std::string error;
        EXPECT_FALSE(ReadDta(c.text, set, error));
        EXPECT_EQ(c.error, error);
        EXPECT_EQ(0, set.GetSpecimenCount());
    }
}

// A header that cannot be read says what it looks like instead of the matrix type it lacks.
TEST(CSpecimenSetTest, HeaderMistakesAreNamed)
{
    const auto utf16 = [](const std::string& text, bool bigEndian, bool mark)
    {
        std::string bytes = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (const char c : text)
            bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return bytes;
    };
    const std::string matrix = "1 1L 3 0 Dim=3\r\nskull\r\n1 2 3\r\n";
    const std::pair<std::string, std::string> cases[] = {
        {utf16(matrix, false, true), "the file is written in UTF-16 (two bytes per character), which is not "
                                     "read: save it as plain text (ASCII or UTF-8) and import it again"},
        {utf16("'title\r\n" + matrix, true, false), "the file is written in UTF-16"},
        {"# written by a script\n" + matrix,
         "line 1 begins with \"#\", which is not read as a comment: comment lines begin with an apostrophe "
         "(') or a double quote"},
        {"'title\n  #comment\n" + matrix, "line 2 begins with \"#\""},
        {"1,1L,3,0,Dim=3\nskull\n1 2 3\n",
         "the header line (line 1) separates its values by commas: separate them by blanks, as in "
         "\"1 3L 30 0 Dim=3\""},
        {"'t\n1, 1L, 3, 0, Dim=3\nskull\n1 2 3\n", "the header line (line 2) separates its values by commas"},
        {"2 1 3 0 Dim=3\n1 2 3\n", "the header line does not begin with the matrix type 1"},
        // A value that is no number says how the header declares a missing value (with the file's own
        // counts), or which one it declares; a label out of place is still said as such.
        {"1 2L 6 0 Dim=3\na\nb\n1 2 3 4 5 6\nNA 2 3 4 5 6\n",
         "line 5: \"NA\" is not a number. The header line declares no missing value; if \"NA\" marks a "
         "missing "
         "landmark, declare it after the column count, a 1 and the value, as in \"1 2L 6 1 NA Dim=3\""},
        {"1 2L 6 1 -999 Dim=3\na\nb\n1 2 3 4 5 6\nNA 2 3 4 5 6\n",
         "line 5: \"NA\" is not a number (the header line declares \"-999\" as the missing value); if "
         "\"NA\" marks a missing landmark, declare it in place of \"-999\", as in \"1 2L 6 1 NA Dim=3\""},
        {"1 2L 0 0 Dim=2\n\n4 5\n\n", "the data ends before the label of row 2 of 2"},
        {"1 2L 3 0 Dim=3\nT1\nT2\nT3\n1 2 3\n4 5 6\n",
         "line 4: \"T3\" is not a number: the header (line 1) announces 2 labelled rows"},
    };
    for (const auto& [text, why] : cases)
    {
        SCOPED_TRACE(why);
        CSpecimenSet set;
        std::string error;
        EXPECT_FALSE(ReadDta(text, set, error));
        EXPECT_EQ(0u, error.find(why)) << error;
    }
}

// Labels lose the blanks and tabs around them (a spreadsheet leaves a tab at the end of a row), so that
// the project tree can show them.
TEST(CSpecimenSetTest, LabelsLoseOuterBlanksAndTabs)
{
    CSpecimenSet set;
    std::string error;
    ASSERT_TRUE(ReadDta("1 2L 3 0 Dim=3\n  Homo sapiens\t\nPan \t \n1 2 3\n4 5 6\n", set, error)) << error;
    ASSERT_EQ(2, set.GetSpecimenCount());
    EXPECT_EQ("Homo sapiens", set.GetSpecimen(0).name);
    EXPECT_EQ("Pan", set.GetSpecimen(1).name);
}

// What the NTSys writer writes, the reader reads back: labels that begin with a comment's mark (read from
// a line that begins with a blank), and the files of R and spreadsheets that showed it.
TEST(CSpecimenSetTest, WrittenLabelsReadBackTheSame)
{
    const auto roundTrip = [](const CSpecimenSet& set)
    {
        Toolbox::CMemoryFile text;
        ASSERT_TRUE(set.WriteNtsys(text, "-77"));
        CSpecimenSet back;
        std::string error;
        ASSERT_TRUE(ReadDta(Text(text), back, error)) << error << "\n" << Text(text);
        ASSERT_EQ(set.GetSpecimenCount(), back.GetSpecimenCount());
        for (int i = 0; i < set.GetSpecimenCount(); ++i)
        {
            EXPECT_EQ(set.GetSpecimen(i).name, back.GetSpecimen(i).name);
            ASSERT_EQ(set.GetSpecimen(i).points.GetCount(), back.GetSpecimen(i).points.GetCount());
            for (int p = 0; p < set.GetSpecimen(i).points.GetCount(); ++p)
                EXPECT_EQ(set.GetSpecimen(i).points.IsMissing(p), back.GetSpecimen(i).points.IsMissing(p));
        }
    };
    CSpecimenSet read;
    std::string error;
    ASSERT_TRUE(ReadDta("1 5L 3 0 Dim=3\n \"quoted\"\n  'apostrophe\nplain\n \xEF\xBB\xBF\n \xEF\xBB\xBF"
                        "marked\n1 2 3\n4 5 6\n7 8 9\n1 2 3\n4 5 6\n",
                        read, error))
        << error;
    ASSERT_EQ(5, read.GetSpecimenCount());
    EXPECT_EQ("\"quoted\"", read.GetSpecimen(0).name);
    EXPECT_EQ("'apostrophe", read.GetSpecimen(1).name);
    // Labels that begin with a byte-order mark, as a file pasted together from others holds them.
    EXPECT_EQ("\xEF\xBB\xBF", read.GetSpecimen(3).name);
    roundTrip(read);
    for (const char* file : {"ntsys-written-not-read-back.dta", "ntsys-written-not-read-back-2.dta",
                             "ntsys-label-byte-order-mark.dta"})
    {
        SCOPED_TRACE(file);
        Toolbox::CFile in;
        ASSERT_TRUE(
            in.Open(std::string(TESSOREL_TEST_DATA_DIR "/../../fuzz/corpus/FuzzPointSetFiles/") + file,
                    Toolbox::CGenericFile::kAccessRead));
        CSpecimenSet set;
        ASSERT_TRUE(set.ReadNtsys(in, error)) << error;
        roundTrip(set);
    }
}

namespace
{

// Three specimens of three landmarks: labels, then each specimen's coordinates as text with a decimal
// point, as the study's own numbers are.
const std::vector<std::string> kLabels = {"mac01_m", "mac02_f", "mac05_m"};
const std::vector<std::vector<std::string>> kRows = {
    {"34.82811", "-12.5", "3.25"},  {"35.1", "-11.75", "2.5"},     {"33.90625", "-12", "3.125"},
    {"34.5", "-12.25", "3"},        {"35.375", "-11.5", "2.75"},   {"34.0625", "-12.125", "3.5"},
    {"34.25", "-12.375", "3.0625"}, {"35.25", "-11.625", "2.625"}, {"33.75", "-12.0625", "3.375"},
};

// The file a spreadsheet saves of the study laid out in cells: the header's five fields in cells of the
// first row (or the whole header in one cell), a label a row, three coordinates a row; every row written
// as wide as the widest (empty cells at its end), fields joined by separator, numbers with a decimal comma
// where the sheet's language writes them so, CR LF line ends.
std::string SheetFile(char separator, bool decimalComma, bool headerInOneCell)
{
    std::vector<std::vector<std::string>> cells;
    if (headerInOneCell)
        cells.push_back({"1 3L 9 0 Dim=3"});
    else
        cells.push_back({"1", "3L", "9", "0", "Dim=3"});
    for (const std::string& label : kLabels)
        cells.push_back({label});
    for (std::vector<std::string> row : kRows)
    {
        for (std::string& value : row)
            if (decimalComma)
                std::replace(value.begin(), value.end(), '.', ',');
        cells.push_back(row);
    }
    std::size_t width = 0;
    for (const auto& row : cells)
        width = std::max(width, row.size());
    std::string text;
    for (auto row : cells)
    {
        row.resize(width);
        for (std::size_t k = 0; k < row.size(); ++k)
            text += (k == 0 ? "" : std::string(1, separator)) + row[k];
        text += "\r\n";
    }
    return text;
}

// The file R writes of the study: the header with cat(), the labels with writeLines() (quoted: with
// write.table, which quotes text), the coordinates with write.table(m, sep = ",", row.names = FALSE,
// col.names = FALSE).
std::string RFile(bool quoted = false)
{
    std::string text = "1 3L 9 0 Dim=3\n";
    for (const std::string& label : kLabels)
        text += (quoted ? "\"" + label + "\"" : label) + "\n";
    for (const auto& row : kRows)
        text += row[0] + "," + row[1] + "," + row[2] + "\n";
    return text;
}

// The same with the coordinates written by R with their row of column names: columns - that row as R
// writes it; rowNames - each row begins with R's quoted row number; separator - between the values.
std::string RFileWithColumns(const std::string& columns, bool rowNames, char separator)
{
    std::string text = "1 3L 9 0 Dim=3\n";
    for (const std::string& label : kLabels)
        text += label + "\n";
    text += columns + "\n";
    for (std::size_t i = 0; i < kRows.size(); ++i)
        text += (rowNames ? "\"" + std::to_string(i + 1) + "\"" + separator : std::string()) + kRows[i][0] +
                separator + kRows[i][1] + separator + kRows[i][2] + "\n";
    return text;
}

} // namespace

// Files written by spreadsheets with decimal commas and by R with sep="," are refused with words that say
// how their values are written and what to change, in place of a missing value or a label out of place.
TEST(CSpecimenSetTest, DecimalCommasAndSeparatorsAreSaidAsSuch)
{
    const struct
    {
        const char* what;
        std::string text;
        std::string said;
    } cases[] = {
        {"a sheet saved as text with tabs", SheetFile('\t', true, false),
         "line 5: \"34,82811\" is written with a decimal comma, as a spreadsheet set to such a language "
         "saves it; values are read with a decimal point (\"34.82811\"). Save the file with a point as the "
         "decimal separator (or replace each \",\" by a point) and import it again"},
        {"a sheet saved as CSV, the header in one cell", SheetFile(';', true, true),
         "line 5 separates its values by semicolons (\"34,82811;-12,5;3,25\") and writes them with decimal "
         "commas, as a spreadsheet saves a CSV file where the comma is the decimal separator; values are "
         "read separated by blanks or tabs, with a decimal point. Save the sheet as text separated by tabs, "
         "with a point as the decimal separator (or replace each \";\" by a blank and each \",\" by a point) "
         "and import the file again"},
        {"a sheet saved as CSV, the header in cells", SheetFile(';', true, false),
         "the header line (line 1) separates its values by semicolons, as a spreadsheet saves a CSV file"},
        {"a sheet with decimal points saved with semicolons", SheetFile(';', false, true),
         "line 5 separates its values by semicolons (\"34.82811;-12.5;3.25\"), as a spreadsheet"},
        {"R's write.table with sep=\",\"", RFile(),
         "line 5 separates its values by commas (\"34.82811,-12.5,3.25\"), as R's write.table writes them "
         "with sep=\",\"; values are read separated by blanks or tabs. Write the file with sep=\" \" (or "
         "replace each \",\" by a blank) and import it again"},
        {"whole numbers separated by commas", "1 1L 3 0 Dim=3\nskull\n34,12,3\n",
         "line 3 separates its values by commas (\"34,12,3\")"},
        // The quoted labels are comments: the values' first rows are read as labels.
        {"R's write.table with sep=\",\", the labels quoted too", RFile(true),
         "line 5 separates its values by commas (\"34.82811,-12.5,3.25\"), as R's write.table writes them "
         "with sep=\",\"; values are read separated by blanks or tabs. Write the file with sep=\" \" (or "
         "replace each \",\" by a blank) and import it again. Also, line 2 holds the label \"mac01_m\", but "
         "labels in double quotes are read as comments: write the labels without quotes"},
        // R's row of column names is no label, and its quotes make no comment of it.
        {"R's write.csv", RFileWithColumns("\"V1\",\"V2\",\"V3\"", false, ','),
         "line 5 (\"V1\",\"V2\",\"V3\") is R's row of column names, as write.csv writes it, and the values "
         "after it are separated by commas; the file is read as the header, the labels one per line, then "
         "the values alone, separated by blanks or tabs. Write the values with write.table(m, sep = \" \", "
         "quote = FALSE, row.names = FALSE, col.names = FALSE) (or delete line 5 and replace each \",\" by a "
         "blank) and import the file again"},
        {"R's write.csv, the quotes taken away", RFileWithColumns("V1,V2,V3", false, ','),
         "line 5 (V1,V2,V3) is R's row of column names, as write.csv writes it, and the values"},
        {"R's write.csv with row names", RFileWithColumns("\"\",\"V1\",\"V2\",\"V3\"", true, ','),
         "line 5 (\"\",\"V1\",\"V2\",\"V3\") is R's row of column names, as write.csv writes it, over rows "
         "that each begin with R's row name, and"},
        {"R's write.table with col.names", RFileWithColumns("\"V1\" \"V2\" \"V3\"", false, ' '),
         "line 5 (\"V1\" \"V2\" \"V3\") is R's row of column names, as write.table with col.names = TRUE "
         "writes it; the file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CSpecimenSet set;
        std::string error;
        EXPECT_FALSE(ReadDta(c.text, set, error));
        EXPECT_EQ(0u, error.find(c.said)) << error;
        EXPECT_EQ(std::string::npos, error.find("missing")) << error;
        EXPECT_EQ(std::string::npos, error.find("labels follow")) << error;
    }
    // The nearest files that are right read as written: the sheet with points and tabs, R with sep=" ".
    CSpecimenSet set;
    std::string error;
    ASSERT_TRUE(ReadDta(SheetFile('\t', false, false), set, error)) << error;
    ASSERT_EQ(3, set.GetSpecimenCount());
    EXPECT_FLOAT_EQ(34.82811f, set.GetSpecimen(0).points.GetPoint(0)->x);
    std::string spaced = RFile();
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    ASSERT_TRUE(ReadDta(spaced, set, error)) << error;
    EXPECT_FLOAT_EQ(3.375f, set.GetSpecimen(2).points.GetPoint(2)->z);
    // R's files mended as the words say (line 5, the row names and the commas gone) read so too.
    for (const bool rowNames : {false, true})
    {
        std::string mended = RFileWithColumns("", rowNames, ' ');
        mended.erase(mended.find("\n\n"), 1);
        for (std::size_t at = mended.find('"'); at != std::string::npos; at = mended.find('"'))
            mended.erase(at, mended.find(' ', at) - at + 1);
        ASSERT_TRUE(ReadDta(mended, set, error)) << error << "\n" << mended;
        EXPECT_FLOAT_EQ(3.375f, set.GetSpecimen(2).points.GetPoint(2)->z);
    }
}

// A point list written with its fields joined by commas or semicolons says so too.
TEST(CNamedPointSetTest, SeparatorsAreSaidAsSuch)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Version 1.0\n2\nLM1,1.5,2.5,3.5\nLM2,4.5,5.5,6.5\n",
         "line 3 separates its values by commas (\"1.5,2.5,3.5\")"},
        {"Version 1.0\n2\nLM1;1,5;2,5;3,5\nLM2;4,5;5,5;6,5\n",
         "line 3 separates its values by semicolons (\"1,5;2,5;3,5\") and writes them with decimal commas"},
        {"2\n1.5,2.5,3.5\n4.5,5.5,6.5\n", "line 2 separates its values by commas (\"1.5,2.5,3.5\")"},
    };
    for (const auto& [text, said] : cases)
    {
        SCOPED_TRACE(text);
        CNamedPointSet set;
        std::string error;
        EXPECT_FALSE(ReadPts(text, set, error));
        EXPECT_EQ(0u, error.find(said)) << error;
    }
}

// A file whose landmarks hold 9999 or -999 where its missing-data text is another is imported as
// written, and the words say how to declare the value, as they do for NA: in the matrix's header (the
// file's own counts) or, for a point list, in the setting.
TEST(CSpecimenSetTest, AnUndeclaredMissingCodeSaysHowToDeclareIt)
{
    const struct
    {
        const char* file;
        std::string text;
        std::string said;
    } cases[] = {
        {"none.dta", "1 2L 6 0 Dim=3\na\nb\n1 2 3 4 5 6\n9999 9999 9999 4 5 6\n",
         "9999 was read as coordinates, not as missing landmarks: the file declares no missing-data value. "
         "If 9999 marks a missing landmark, declare it after the column count, a 1 and the value, as in \"1 "
         "2L 6 1 9999 Dim=3\", and import the file again, answering Replace."},
        {"other.dta", "1 2 6 1 NA Dim=3\n1 2 3 4 5 6\n-999 -999 -999 4 5 6\n",
         "-999 was read as coordinates, not as missing landmarks: the file marks missing landmarks with "
         "\"NA\". If -999 marks a missing landmark, declare it in place of \"NA\", as in \"1 2 6 1 -999 "
         "Dim=3\", and import the file again, answering Replace."},
        {"declared.dta", "1 1L 6 1 9999 Dim=3\na\n1 2 3 9999.0 2 3\n",
         "Only the text \"9999\" itself marks a missing landmark: if such a value marks one, write it so and "
         "import the file again, answering Replace."},
        {"cast.pts", "Version 1.0\n2\na 1 2 3\nb -999 -999 -999\n",
         "If -999 marks a missing landmark, set \"Missing value\" under Tools > Options... to -999 and "
         "import the file again, answering Replace."},
    };
    TempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string path = folder.File(c.file);
        WriteRawFile(path, Bytes(c.text.begin(), c.text.end()));
        CSpecimenSet set;
        std::string error;
        ASSERT_TRUE(set.ReadFile(path, "9999", error)) << error;
        const std::string note = DescribePointSetImport(c.file, set, {});
        EXPECT_NE(std::string::npos, note.find(c.said)) << note;
    }
}
