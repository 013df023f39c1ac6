#include "toolbox/WriteWholeFile.h"

#include "toolbox/ImageTestFiles.h"
#include "toolbox/ReadWholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(WriteWholeFileTest, ReplacesTheTargetAndSkipsTemporaryNamesInUse)
{
    CScratchFolder folder;
    std::string target = folder.File("picture.bmp");
    WriteFileForTest(target, BytesOf("old"));
    WriteFileForTest(target + ".tmp0", BytesOf("someone else's file"));
    std::string error;
    ASSERT_TRUE(WriteWholeFile(target, BytesOf("new content"), error)) << error;

    std::vector<std::uint8_t> back;
    ASSERT_TRUE(ReadWholeFile(target, back, error)) << error;
    EXPECT_EQ(BytesOf("new content"), back);
    EXPECT_EQ(BytesOf("someone else's file"), ReadFileForTest(target + ".tmp0"));
    std::vector<std::string> names = folder.List();
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"picture.bmp", "picture.bmp.tmp0"}), names);
}

TEST(WriteWholeFileTest, FailedRenameKeepsTheTargetAndRemovesTheTemporaryFile)
{
    CScratchFolder folder;
    std::filesystem::create_directories(folder.File("taken/inside"));
    std::string error;
    EXPECT_FALSE(WriteWholeFile(folder.File("taken"), BytesOf("bytes"), error));
    EXPECT_NE(std::string::npos, error.find("cannot replace")) << error;
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("taken/inside")));
    EXPECT_EQ(std::vector<std::string>{"taken"}, folder.List());

    EXPECT_FALSE(WriteWholeFile("", BytesOf("bytes"), error));
    std::vector<std::uint8_t> unchanged = BytesOf("kept");
    EXPECT_FALSE(ReadWholeFile(folder.File("taken"), unchanged, error)) << "a folder is not a file";
    EXPECT_EQ(BytesOf("kept"), unchanged);
}
