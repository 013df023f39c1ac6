#include "toolbox/WriteWholeFile.h"

#include "toolbox/CPlyFile.h"
#include "toolbox/ImageTestFiles.h"
#include "toolbox/MeshFixtures.h"
#include "toolbox/OpenProjectFiles.h"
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

// Nothing that writes whole files may replace an open project file, whatever name reaches it: the open
// project would go on writing into the replaced file and lose every later save.
TEST(WriteWholeFileTest, OpenProjectFileIsNeverReplaced)
{
    CScratchFolder folder;
    const std::string project = folder.File("study.tess");
    WriteFileForTest(project, BytesOf("project bytes"));
    std::filesystem::create_symlink(project, folder.File("link.ply"));
    std::filesystem::create_hard_link(project, folder.File("hard.obj"));
    const int owner = 0;
    SetOpenProjectFile(&owner, project);

    const CMesh mesh = MeshFixtures::SingleTriangle();
    for (const char* name : {"study.tess", "link.ply", "hard.obj", "./study.tess"})
    {
        SCOPED_TRACE(name);
        const std::string target = folder.File(name);
        std::string error;
        EXPECT_FALSE(WriteWholeFile(target, BytesOf("new"), error));
        EXPECT_NE(std::string::npos, error.find("is the open project " + project)) << error;
        error.clear();
        CPlyFile ply;
        EXPECT_FALSE(ply.Save(target, mesh, CProgressManager(), error));
        EXPECT_NE(std::string::npos, error.find("is the open project")) << error;
    }
    EXPECT_EQ(BytesOf("project bytes"), ReadFileForTest(project));

    SetOpenProjectFile(&owner, "");
    std::string error;
    EXPECT_TRUE(WriteWholeFile(project, BytesOf("closed"), error)) << error;
}

// A save through a symbolic link changes the file behind it and keeps the link, whichever whole-file
// writer saves it: a relative link, an absolute link into another folder, a chain of links, and a link to
// a file not yet made (the save makes it). A loop of links ends the save as before (the named link is
// replaced), never in a hang.
TEST(WriteWholeFileTest, SaveThroughALinkWritesItsFileAndKeepsTheLink)
{
    namespace fs = std::filesystem;
    struct SCase
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link name, what it holds ("@" = folder)
        std::string file;                                       // the file the save must change
    };
    const std::vector<SCase> cases = {
        {"relative", {{"a.ply", "data/scan.ply"}}, "data/scan.ply"},
        {"absolute", {{"a.ply", "@data/scan.ply"}}, "data/scan.ply"},
        {"chain", {{"a.ply", "b.ply"}, {"b.ply", "data/scan.ply"}}, "data/scan.ply"},
        {"relative from the link's folder", {{"data/a.ply", "scan.ply"}}, "data/scan.ply"},
        {"to a missing file", {{"a.ply", "data/new.ply"}}, "data/new.ply"},
    };
    const CMesh mesh = MeshFixtures::Tetrahedron();
    for (const SCase& c : cases)
        for (const bool asMesh : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (asMesh ? ", PLY save" : ", whole-file write"));
            CScratchFolder folder;
            fs::create_directories(folder.File("data"));
            WriteFileForTest(folder.File("data/scan.ply"), BytesOf("old"));
            for (const auto& [link, held] : c.links)
                fs::create_symlink(held[0] == '@' ? folder.File(held.substr(1)) : held, folder.File(link));
            const std::string saved = folder.File(c.links.front().first);

            std::string error;
            if (asMesh)
                ASSERT_TRUE(CPlyFile().Save(saved, mesh, CProgressManager(), error)) << error;
            else
                ASSERT_TRUE(WriteWholeFile(saved, BytesOf("new"), error)) << error;

            for (const auto& [link, held] : c.links)
                EXPECT_TRUE(fs::is_symlink(folder.File(link))) << link;
            const std::vector<std::uint8_t> bytes = ReadFileForTest(folder.File(c.file));
            if (asMesh)
            {
                CMesh back;
                ASSERT_TRUE(CPlyFile().Load(folder.File(c.file), back, CProgressManager(), error)) << error;
                EXPECT_EQ(mesh.GetVertexCount(), back.GetVertexCount());
            }
            else
                EXPECT_EQ(BytesOf("new"), bytes);
            // Nothing is left beside the file or the link.
            std::vector<std::string> names = folder.List();
            std::sort(names.begin(), names.end());
            std::vector<std::string> expected{"data"};
            for (const auto& [link, held] : c.links)
                if (link.find('/') == std::string::npos)
                    expected.push_back(link);
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(expected, names);
        }

    CScratchFolder folder;
    fs::create_symlink("b.ply", folder.File("a.ply"));
    fs::create_symlink("a.ply", folder.File("b.ply"));
    std::string error;
    EXPECT_TRUE(CPlyFile().Save(folder.File("a.ply"), mesh, CProgressManager(), error)) << error;
    EXPECT_TRUE(fs::is_symlink(folder.File("b.ply")));
}
