#include "platform/FileWriteLock.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;

std::string OwnProgramName()
{
    return fs::read_symlink("/proc/self/exe").filename().string();
}

// A program started again through /proc/self/exe gets the short name "exe" from the system; the holder of
// a lock is named by its program's file, so a refusal names the program the user knows.
TEST(FileWriteLockTest, AnotherProcessHolderIsNamedByItsProgramFileNotItsShortName)
{
    const fs::path file = fs::temp_directory_path() / "held.avi";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::prctl(PR_SET_NAME, "exe");
        Platform::CLockHolder holder;
        int reason = 0;
        const int descriptor = Platform::OpenLockedForWriting(file.string(), holder, reason);
        const char answer = descriptor >= 0 ? 'y' : 'n';
        (void)::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(answer, 'y');

    const Platform::CLockHolder holder = Platform::FindLockHolder(file.string());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    EXPECT_TRUE(holder.held);
    EXPECT_FALSE(holder.thisProcess);
    EXPECT_EQ(holder.processId, child);
    EXPECT_EQ(holder.program, OwnProgramName());
    EXPECT_EQ(Platform::DescribeLockHolder(holder), "another program on this machine (" + OwnProgramName() +
                                                        ", process " + std::to_string(child) + ")");
    // Once its holder is gone the file is free.
    EXPECT_FALSE(Platform::FindLockHolder(file.string()).held);
}

} // namespace
