#include "toolbox/WriteWholeFile.h"

#include "toolbox/ImageTestFiles.h"
#include "toolbox/ReadWholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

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

// A writer killed in the middle of its write (as a killed export is) leaves the old target and nothing
// else: no temporary file is found beside it afterwards.
TEST(WriteWholeFileTest, KilledWriterLeavesNoTemporaryFile)
{
    CScratchFolder folder;
    const std::string target = folder.File("points.txt");
    WriteFileForTest(target, BytesOf("old"));
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(fds[0]);
        std::string error;
        WriteWholeFile(
            target,
            [&](std::FILE* file, std::string&)
            {
                std::fputs("half of the new content", file);
                std::fflush(file);
                if (write(fds[1], "w", 1) != 1)
                    _exit(2);
                pause();
                return true;
            },
            error);
        _exit(1);
    }
    close(fds[1]);
    char ready = 0;
    ASSERT_EQ(1, read(fds[0], &ready, 1));
    close(fds[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(std::vector<std::string>{"points.txt"}, folder.List());
    EXPECT_EQ(BytesOf("old"), ReadFileForTest(target));
    // The next write replaces the target as ever.
    std::string error;
    ASSERT_TRUE(WriteWholeFile(target, BytesOf("new"), error)) << error;
    EXPECT_EQ(BytesOf("new"), ReadFileForTest(target));
    EXPECT_EQ(std::vector<std::string>{"points.txt"}, folder.List());
}
