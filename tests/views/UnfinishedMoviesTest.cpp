// Movies a program left unfinished (killed while recording) are named at the next start and removed when
// the user agrees; the movie another running copy is recording is left alone.

#include "views/UnfinishedMovies.h"

#include "platform/Reporter.h"

#include <wx/fileconf.h>
#include <wx/sstream.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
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
