/*
 * Runs the include checker on small source trees written to the temporary folder, then on the
 * repository itself. A table text is parsed into floors, a tree is scanned against them, and the
 * report gives the violations, a count of includes between folders and the folders without a
 * floor. Malformed and missing tables are tested without a tree. The repository test needs a
 * layers.txt in the source root and is skipped otherwise.
 */
#include "tools/FindLayerViolations.h"
#include "tools/LayerTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using CFiles = std::map<std::string, std::string>;

// Writes `files` (root-relative path -> text) into a fresh folder under the test's temporary folder.
fs::path WriteTree(const std::string& name, const CFiles& files)
{
    const fs::path root = fs::temp_directory_path() / ("layers-" + name);
    // A file left by an earlier run would be scanned too and could change the counts, so the
    // folder is emptied first. Trees with the same name share a folder, so each needs its own.
    fs::remove_all(root);
    for (const auto& [path, text] : files)
    {
        // An output stream creates the file but not its folders.
        fs::create_directories((root / path).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the scan. Binary mode keeps each "\n" as written.
        std::ofstream(root / path, std::ios::binary) << text;
    }
    return root;
}

// Checks the tree `files` against `tableText`; each violation reads "file:line target from->to kind".
CLayerReport Check(const std::string& name, const std::string& tableText, const CFiles& files,
                   std::vector<std::string>& violations)
{
    CLayerTable table;
    std::string error;
    // EXPECT, as the ASSERT macros return without a value and so compile only in void functions.
    EXPECT_TRUE(ParseLayerTable(tableText, "layers.txt", table, error)) << error;
    CLayerReport report;
    EXPECT_TRUE(FindLayerViolations(WriteTree(name, files), table, report, error)) << error;
    // Appends in report order, so the caller passes an empty vector.
    for (const CLayerViolation& v : report.violations)
        violations.push_back(v.file + ":" + std::to_string(v.line) + " " + v.target + " " + v.fromFolder +
                             "->" + v.toFolder + " " + v.kind);
    return report;
}

struct CIncludeCase
{
    // Also names the tree's temporary folder, so it must be unique among the cases.
    const char* name;
    // One floor per line, lowest first; folders on the same line share a floor.
    const char* table;
    CFiles files;
    // Compared as a sequence, so the order counts as well as the content.
    std::vector<std::string> violations;
    // Counts allowed includes too, but not those within one folder: OwnFolderAndLowerFloorsPass
    // has high to mid, high to low and mid to low, which makes 3.
    int betweenFolders;
};

// In LongestPrefixDecidesTheFolder, a/b/B.h matches both "a" and "a/b" and belongs to the longer
// one. Its include of a/A.h therefore goes down and passes, while the reverse include goes up;
// both are counted.
const std::vector<CIncludeCase> kIncludeCases = {
    {"UpIsReportedWithItsLine",
     "low\nhigh\n",
     {{"low/L.h", "#pragma once\n\n  #  include \"high/H.h\"\n"}, {"high/H.h", ""}},
     {"low/L.h:3 high/H.h low->high up"},
     1},
    {"SidewaysIsReported",
     "a b # one floor\n",
     {{"a/A.cpp", "#include \"b/B.h\"\n"}, {"b/B.h", ""}},
     {"a/A.cpp:1 b/B.h a->b sideways"},
     1},
    {"MutualFloorAllowsSideways",
     "a b (mutual)\n",
     {{"a/A.cpp", "#include \"b/B.h\"\n"}, {"b/B.h", "#include \"a/A.h\"\n"}, {"a/A.h", ""}},
     {},
     2},
    {"OwnFolderAndLowerFloorsPass",
     "low\nmid\nhigh\n",
     {{"high/H.cc", "#include \"high/H.h\"\n#include \"mid/M.hpp\"\n#include \"low/L.inl\"\n"},
      {"high/H.h", ""},
      {"mid/M.hpp", "#include \"low/L.inl\"\n"},
      {"low/L.inl", ""}},
     {},
     3},
    {"LongestPrefixDecidesTheFolder",
     "a\na/b\n",
     {{"a/A.h", "#include \"a/b/B.h\"\n"}, {"a/b/B.h", "#include \"a/A.h\"\n"}},
     {"a/A.h:1 a/b/B.h a->a/b up"},
     2},
    {"RelativeIncludesResolve",
     "a\na/b\nhigh\n",
     {{"a/A.h", "#include \"b/B.h\"\n#include \"../high/H.h\"\n"}, {"a/b/B.h", ""}, {"high/H.h", ""}},
     {"a/A.h:1 a/b/B.h a->a/b up", "a/A.h:2 high/H.h a->high up"},
     2},
    {"IgnoresUnresolvedSystemAndCommentedIncludes",
     "low\nhigh\n",
     {{"low/L.h",
       "#include <high/H.h>\n#include \"Missing.h\"\n// #include \"high/H.h\"\n#include \"tools/T.h\"\n"},
      {"high/H.h", ""},
      {"tools/T.h", ""}},
     {},
     0},
    {"SortedByFileThenLine",
     "low\nhigh\n",
     {{"low/B.h", "#include \"high/H.h\"\n"},
      {"low/A.h", "\n#include \"high/H.h\"\n#include \"high/H.h\"\n"},
      {"high/H.h", ""}},
     {"low/A.h:2 high/H.h low->high up", "low/A.h:3 high/H.h low->high up",
      "low/B.h:1 high/H.h low->high up"},
     3},
};

} // namespace

TEST(LayerCheckTest, IncludesAgainstTheTable)
{
    for (const CIncludeCase& c : kIncludeCases)
    {
        // All cases fail on the same source lines, so the trace tells which one it was.
        SCOPED_TRACE(c.name);
        std::vector<std::string> violations;
        const CLayerReport report = Check(c.name, c.table, c.files, violations);
        EXPECT_EQ(c.violations, violations);
        EXPECT_EQ(c.betweenFolders, report.includesBetweenFolders);
        // Holds even for the case with tools/T.h, whose top folder the table never mentions.
        EXPECT_TRUE(report.unplacedFolders.empty());
    }
}

TEST(LayerCheckTest, ReportsSourceFoldersTheTableDoesNotPlace)
{
    std::vector<std::string> violations;
    // Only a/b is placed. a/bc shows that prefixes match whole folder names, and a/c/d is reported
    // without a/c, which holds no file itself. a/e has no source file, and "other" lies outside
    // the top folder that the table names.
    const CLayerReport report = Check("Unplaced", "a/b\n",
                                      {{"a/b/X.h", ""},
                                       {"a/Z.cpp", ""},
                                       {"a/bc/V.h", ""},
                                       {"a/c/d/Y.h", "#include \"a/b/X.h\"\n"},
                                       {"a/e/notes.txt", ""},
                                       {"other/W.h", ""}},
                                      violations);
    EXPECT_EQ((std::vector<std::string>{"a", "a/bc", "a/c/d"}), report.unplacedFolders);
    // The include from a/c/d to a/b is no violation, since its starting folder has no floor to
    // compare.
    EXPECT_TRUE(violations.empty());
}

TEST(LayerCheckTest, BadTablesGiveAnError)
{
    const struct
    {
        const char* text;
        // Only a part of the message, so some cases leave out the file and line.
        const char* why;
    } kCases[] = {{"a\nb a\n", "layers.txt:2: folder \"a\" is listed twice"},
                  {"a\n(mutual)\n", "layers.txt:2: \"(mutual)\" marks a line without folders"},
                  {"a (mutual) b\n", "\"(mutual)\" is not a folder"},
                  {"../a\n", "\"../a\" is not a plain relative folder path"},
                  {"/a\n", "\"/a\" is not a plain relative folder path"}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        CLayerTable table;
        std::string error;
        EXPECT_FALSE(ParseLayerTable(c.text, "layers.txt", table, error));
        EXPECT_NE(std::string::npos, error.find(c.why)) << error;
        // A failed parse leaves no floors behind, not even those of good lines before the bad one,
        // such as "a" in the first case.
        EXPECT_TRUE(table.floors.empty());
    }
    CLayerTable table;
    std::string error;
    EXPECT_FALSE(ReadLayerTable(fs::temp_directory_path() / "no-such-layers.txt", table, error));
    EXPECT_NE(std::string::npos, error.find("no-such-layers.txt: the layer table is missing")) << error;
}

TEST(LayerCheckTest, RepositoryIncludesRunDown)
{
    const fs::path root = TESSOREL_SOURCE_DIR;
    if (!fs::exists(root / "layers.txt"))
        GTEST_SKIP() << "no layers.txt at " << root;
    CLayerTable table;
    CLayerReport report;
    std::string error;
    // Fatal, unlike in Check: after a failed read or scan, the loops below would have no
    // meaningful report to go through.
    ASSERT_TRUE(ReadLayerTable(root / "layers.txt", table, error)) << error;
    ASSERT_TRUE(FindLayerViolations(root, table, report, error)) << error;
    // ADD_FAILURE doesn't stop the test, so one run lists every violation and every unplaced
    // folder.
    for (const CLayerViolation& v : report.violations)
        ADD_FAILURE() << v.file << ":" << v.line << ": includes " << v.target << " (" << v.fromFolder
                      << " -> " << v.toFolder << ", " << v.kind << ")";
    for (const std::string& folder : report.unplacedFolders)
        ADD_FAILURE() << folder << ": holds sources that layers.txt does not place";
}
