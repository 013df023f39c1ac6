// Movies a program left unfinished (killed while recording) are named at the next start and removed when
// the user agrees; the movie another running copy is recording is left alone.

#include "views/UnfinishedMovies.h"

#include "platform/FileWriteLock.h"
#include "platform/Reporter.h"

#include <wx/fileconf.h>
#include <wx/sstream.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(UnfinishedMoviesTest, MoviesOfEndedProgramsAreNamedAndRemovedOnYes)
{
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    const fs::path folder = fs::temp_directory_path() / ("tessorel-unfinished-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string killed = (folder / "k9.avi.partial").string();
    const std::string running = (folder / "now.avi.partial").string();
    std::ofstream(killed, std::ios::binary) << std::string(2048, 'x');
    std::ofstream(running, std::ios::binary) << "x";
    wxStringInputStream empty(wxString{});
    wxFileConfig config(empty);
    // A process number no system gives: that program has ended. Its second movie was finished (renamed).
    config.Write("/Unfinished Movies/99999999-1", wxString::FromUTF8(killed));
    config.Write("/Unfinished Movies/99999999-2", wxString::FromUTF8((folder / "done.avi.partial").string()));
    const std::string mine = RememberUnfinishedMovie(config, running);

    reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
    ReportUnfinishedMovies(config);
    ASSERT_EQ(1u, reporter.Texts().size());
    const std::string said = reporter.Texts()[0];
    EXPECT_NE(std::string::npos, said.find(killed + " (0.0 MB)")) << said;
    EXPECT_EQ(std::string::npos, said.find("now.avi")) << "a running recording is not named";
    EXPECT_EQ(std::string::npos, said.find("done.avi")) << "a finished one is not named";
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(running));

    // Named once: the next start says nothing; a finished recording leaves no entry behind.
    ReportUnfinishedMovies(config);
    EXPECT_EQ(1u, reporter.Texts().size());
    ForgetUnfinishedMovie(config, mine);
    EXPECT_FALSE(config.HasGroup("/Unfinished Movies"));

    // No keeps the files.
    config.Write("/Unfinished Movies/99999999-3", wxString::FromUTF8(running));
    reporter.ScriptAnswer(Platform::MessageAnswer::No);
    ReportUnfinishedMovies(config);
    EXPECT_EQ(2u, reporter.Texts().size());
    EXPECT_TRUE(fs::exists(running));
    fs::remove_all(folder);
}

// A copy of the program killed a moment ago may still be a zombie awaiting its parent, and a process number
// may have gone to another program since: neither is a copy that still records, so their movies are named.
TEST(UnfinishedMoviesTest, AKilledCopyOrANumberNowOfAnotherProgramIsNoRunningCopy)
{
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    const fs::path folder = fs::temp_directory_path() / ("tessorel-unfinished-z-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string zombieMovie = (folder / "zombie.avi.partial").string();
    const std::string otherMovie = (folder / "other.avi.partial").string();
    std::ofstream(zombieMovie, std::ios::binary) << "x";
    std::ofstream(otherMovie, std::ios::binary) << "x";
    // A child of this test that has ended and is not yet waited for is a zombie; a child that runs another
    // program (sleep) lives under another name.
    const pid_t zombie = ::fork();
    ASSERT_GE(zombie, 0);
    if (zombie == 0)
        ::_exit(0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0)
    {
        ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Until the first child has ended and the second runs sleep.
    for (int i = 0; i < 500; ++i)
    {
        std::ifstream stat("/proc/" + std::to_string(other) + "/stat");
        std::string line;
        std::getline(stat, line);
        std::ifstream zombieStat("/proc/" + std::to_string(zombie) + "/stat");
        std::string zombieLine;
        std::getline(zombieStat, zombieLine);
        if (line.find("(sleep)") != std::string::npos && zombieLine.find(") Z") != std::string::npos)
            break;
        ::usleep(10000);
    }
    wxStringInputStream empty(wxString{});
    wxFileConfig config(empty);
    config.Write("/Unfinished Movies/" + std::to_string(zombie) + "-1", wxString::FromUTF8(zombieMovie));
    config.Write("/Unfinished Movies/" + std::to_string(other) + "-1", wxString::FromUTF8(otherMovie));
    reporter.ScriptAnswer(Platform::MessageAnswer::No);
    ReportUnfinishedMovies(config);
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    ::waitpid(zombie, nullptr, 0);
    ASSERT_EQ(1u, reporter.Texts().size());
    EXPECT_NE(std::string::npos, reporter.Texts()[0].find(zombieMovie)) << reporter.Texts()[0];
    EXPECT_NE(std::string::npos, reporter.Texts()[0].find(otherMovie)) << reporter.Texts()[0];
    fs::remove_all(folder);
}

// A movie a killed copy left that another copy's recording has taken over since is that recording's: it is
// not named as unfinished nor removed, and the killed copy's entry goes.
TEST(UnfinishedMoviesTest, AMovieARunningRecordingHoldsIsLeftToIt)
{
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    const fs::path folder = fs::temp_directory_path() / ("tessorel-unfinished-l-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string taken = (folder / "three.avi.partial").string();
    Platform::CLockHolder holder;
    int reason = 0;
    const int descriptor = Platform::OpenLockedForWriting(taken, holder, reason);
    ASSERT_GE(descriptor, 0) << reason;
    wxStringInputStream empty(wxString{});
    wxFileConfig config(empty);
    config.Write("/Unfinished Movies/99999999-1", wxString::FromUTF8(taken));
    reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
    ReportUnfinishedMovies(config);
    EXPECT_TRUE(reporter.Texts().empty());
    EXPECT_TRUE(fs::exists(taken));
    EXPECT_FALSE(config.HasGroup("/Unfinished Movies"));
    Platform::CloseLockedFile(descriptor);
    fs::remove_all(folder);
}
