// The project copy of an export is written without a name in the target folder: an export killed while it
// copies leaves no file behind, and a finished copy appears whole under its name.

#include "ProjectTestSupport.h"

#include "project/CExportProjectCopy.h"

#include <filesystem>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ProjectTest;

namespace
{

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(CExportProjectCopyTest, KilledCopyLeavesNothingAndFinishedCopyAppearsWhole)
{
    TempFolder folder;
    const std::string out = folder.File("out");
    std::filesystem::create_directories(out);
    CModelDatabase source;
    ASSERT_TRUE(CModelDatabase::CreateNewFile("study", folder.File("study.tess")));
    ASSERT_TRUE(source.Open(folder.File("study.tess")));
    const std::string mesh = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                             "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                             "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    const int skull = AddModel(source, "skull", mesh);
    ASSERT_NE(0, skull);

    // Killed (as by the system) after copying an item, before the copy is finished.
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0)
    {
        CExportProjectCopy copy;
        CImportQuestions questions;
        copy.Add(source, skull, out + "/", "copy", questions);
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(std::vector<std::string>{}, Entries(out)) << "a killed export left a file";

    CExportProjectCopy copy;
    CImportQuestions questions;
    ASSERT_TRUE(copy.Add(source, skull, out + "/", "copy", questions)) << testing::PrintToString(questions.messages);
    EXPECT_EQ(std::vector<std::string>{}, Entries(out)) << "the unfinished copy has a name";
    ASSERT_TRUE(copy.Finish(questions)) << testing::PrintToString(questions.messages);
    EXPECT_EQ(std::vector<std::string>{"copy.tess"}, Entries(out));
    CModelDatabase written;
    ASSERT_TRUE(written.Open(out + "/copy.tess"));
    EXPECT_TRUE(written.IsOpenForUpdate());
    EXPECT_EQ(mesh, ReadPayload(written, written.FindItem("skull", 0, false)));
}
