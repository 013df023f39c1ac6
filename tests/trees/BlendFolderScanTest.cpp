// The blend dialog's folder scan, list texts and typed weights.
#include "trees/BlendFolderScan.h"

#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// Runs the folder scan on real files in a temporary folder, then checks the conversions between
// typed percentages, stored weights and list texts. Weights are held as fractions, so 25 percent
// is 0.25 in an item.
TEST(BlendFolderScanTest, FindsPlyFilesSortedIgnoringCase)
{
    StreamTest::TempFolder temp;
    const std::string folder = temp.File("meshes");
    // A directory with a matching extension, which the scan must leave out.
    std::filesystem::create_directories(folder + "/inner.ply");
    for (const char* name : {"b.ply", "A.PLY", "c.stl", "notes.txt", "a2.Ply"})
        std::ofstream(folder + "/" + name) << "x";
    std::vector<std::string> names;
    for (const CBlendItem& item : ScanBlendFolder(folder))
    {
        names.push_back(item.fileName + "|" + item.title);
        EXPECT_EQ(0.0f, item.weight);
    }
    EXPECT_EQ((std::vector<std::string>{"A.PLY|A", "a2.Ply|a2", "b.ply|b"}), names);
    // With or without the final separator, the same folder.
    EXPECT_EQ(3u, ScanBlendFolder(folder + "/").size());
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(ScanBlendFolder(folder + "/missing").empty());
    EXPECT_TRUE(ScanBlendFolder(temp.File("")).empty());
}

TEST(BlendFolderScanTest, WeightsAreTypedAndShownInPercent)
{
    // Text that is not a number as a whole gives 0, so "25%" does not count as 25; surrounding
    // blanks are accepted, and a negative value is kept, -10 becoming -0.1.
    const struct
    {
        const char* text;
        float weight;
    } cases[] = {{"25", 0.25f}, {"12.5", 0.125f}, {" 50 ", 0.5f}, {"abc", 0},
                 {"", 0},       {"25%", 0},       {"nan", 0},     {"-10", -0.1f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.weight, ParseWeightPercent(c.text)) << c.text;
    EXPECT_EQ("25.00% skull.ply", FormatBlendEntry({"skull.ply", "skull", 0.25f}));
    EXPECT_EQ("0.00% a.ply", FormatBlendEntry({"a.ply", "a", 0}));
    EXPECT_EQ("dir/", WithFolderSeparator("dir"));
    EXPECT_EQ("dir/", WithFolderSeparator("dir/"));
    // Empty stays empty: a separator alone would name the root folder.
    EXPECT_EQ("", WithFolderSeparator(""));
}
