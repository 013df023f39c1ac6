// Settings files the parser cannot take: each is moved aside unchanged and a fresh configuration starts,
// with words for the user and no assertion of the toolkit on the way. Files it can take are read and
// written back as several copies of the program and hand edits need: a repeated key warned of, only the
// changes written, a link's target written, a failed write said once.

#include <wx/fileconf.h>

#include "frame/OpenConfigurationFile.h"
#include "platform/Reporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

} // namespace

TEST(OpenConfigurationFileTest, FilesTheParserCannotTakeAreKeptAsideAndReplaced)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tessorel-conf-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "Tessorel.conf").string();
    const char* const cases[] = {
        "[Settings]\n=7777\n",         // an entry without a name
        "=\n",                         // the same before any group
        "[Settings\nMissingValue=1\n", // a group never closed
    };
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        std::filesystem::remove(path + ".unreadable");
        std::ofstream(path, std::ios::binary) << text;
        const COpenedConfiguration opened = OpenConfigurationFile(path);
        ASSERT_NE(nullptr, opened.config);
        EXPECT_NE(std::string::npos, opened.notice.find("could not be read")) << opened.notice;
        EXPECT_EQ(text, ReadFile(path + ".unreadable"));
        EXPECT_EQ(0u, opened.config->GetNumberOfEntries(true));
    }
    const std::string good = "[Settings]\nMissingValue=7777\n";
    std::ofstream(path, std::ios::binary) << good;
    const COpenedConfiguration opened = OpenConfigurationFile(path);
    EXPECT_EQ("", opened.notice);
    EXPECT_EQ("7777", opened.config->Read("/Settings/MissingValue", "").utf8_string());
    std::filesystem::remove_all(folder);
}

namespace
{

// A folder of the test's own, emptied.
std::filesystem::path FreshFolder(const std::string& name)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tessorel-conf-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string ReadFresh(const std::string& path, const char* key)
{
    const COpenedConfiguration opened = OpenConfigurationFile(path);
    return opened.config->Read(key, "").utf8_string();
}

} // namespace

// A key written twice (a hand edit, a merge) is no unreadable file: every value is read, the last of the
// repeated key holds, and the words warn of it. A stray line still sets the file aside.
TEST(OpenConfigurationFileTest, AKeyWrittenTwiceIsReadWithAWarning)
{
    const std::filesystem::path folder = FreshFolder("twice");
    const std::string path = (folder / "Tessorel.conf").string();
    std::ofstream(path, std::ios::binary) << "[Settings]\nUnits=1\nMissingValue=7777\nUnits=2\n";
    {
        const COpenedConfiguration opened = OpenConfigurationFile(path);
        EXPECT_NE(std::string::npos, opened.notice.find("gives a setting more than once")) << opened.notice;
        EXPECT_NE(std::string::npos, opened.notice.find("Units")) << opened.notice;
        EXPECT_EQ("2", opened.config->Read("/Settings/Units", "").utf8_string());
        EXPECT_EQ("7777", opened.config->Read("/Settings/MissingValue", "").utf8_string());
        EXPECT_FALSE(std::filesystem::exists(path + ".unreadable"));
        // A change writes a file without the repetition, the other values kept.
        opened.config->Write("/Settings/MissingValue", "-1");
        ASSERT_TRUE(opened.config->Flush());
    }
    const std::string written = ReadFile(path);
    EXPECT_EQ(written.find("Units="), written.rfind("Units=")) << written;
    EXPECT_EQ("2", ReadFresh(path, "/Settings/Units"));
    EXPECT_EQ("-1", ReadFresh(path, "/Settings/MissingValue"));

    std::ofstream(path, std::ios::binary) << "[Settings]\nUnits=1\nUnits=2\n=5\n";
    EXPECT_NE(std::string::npos, OpenConfigurationFile(path).notice.find("could not be read"));
    std::filesystem::remove_all(folder);
}

// Two copies of the program share the file: each write carries only what that copy changed, so neither
// undoes the other's change, at a change or at exit.
TEST(OpenConfigurationFileTest, TwoCopiesDoNotUndoEachOthersChanges)
{
    const std::filesystem::path folder = FreshFolder("copies");
    const std::string path = (folder / "Tessorel.conf").string();
    std::ofstream(path, std::ios::binary)
        << "[Settings]\nUnits=1\nMissingValue=7777\n[Recent File List]\nfile1=/a.ply\n";
    {
        COpenedConfiguration first = OpenConfigurationFile(path);
        COpenedConfiguration second = OpenConfigurationFile(path);
        second.config->Write("/Settings/MissingValue", "-999");
        ASSERT_TRUE(second.config->Flush());
        // The first copy writes every setting (as the program does), one of them changed.
        first.config->Write("/Settings/MissingValue", "7777");
        first.config->Write("/Settings/Units", "3");
        ASSERT_TRUE(first.config->Flush());
        EXPECT_EQ("3", ReadFresh(path, "/Settings/Units"));
        EXPECT_EQ("-999", ReadFresh(path, "/Settings/MissingValue"));
        second.config->DeleteEntry("/Recent File List/file1");
    } // both exit: the second's removal is written, nothing else changes
    EXPECT_EQ("3", ReadFresh(path, "/Settings/Units"));
    EXPECT_EQ("-999", ReadFresh(path, "/Settings/MissingValue"));
    EXPECT_EQ("", ReadFresh(path, "/Recent File List/file1"));
    std::filesystem::remove_all(folder);
}

// A settings file that is a symbolic link (a dotfiles folder) keeps its link: the target is written.
TEST(OpenConfigurationFileTest, ALinkedFileHasItsTargetWritten)
{
    const std::filesystem::path folder = FreshFolder("link");
    std::filesystem::create_directories(folder / "dotfiles");
    const std::filesystem::path target = folder / "dotfiles" / "Tessorel.conf";
    std::ofstream(target, std::ios::binary) << "[Settings]\nUnits=1\n";
    const std::filesystem::path link = folder / "Tessorel.conf";
    std::filesystem::create_symlink(std::filesystem::path("dotfiles") / "Tessorel.conf", link);
    {
        const COpenedConfiguration opened = OpenConfigurationFile(link.string());
        EXPECT_EQ("1", opened.config->Read("/Settings/Units", "").utf8_string());
        opened.config->Write("/Settings/Units", "2");
        ASSERT_TRUE(opened.config->Flush());
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ("2", ReadFresh(target.string(), "/Settings/Units"));
    std::filesystem::remove_all(folder);
}

// A write that fails (a size limit stands in for a full disk) says so once, however many changes follow,
// leaves the file as it was, and the next write that can succeed carries every change.
TEST(OpenConfigurationFileTest, AFailedWriteIsSaidOnce)
{
    const std::filesystem::path folder = FreshFolder("full");
    const std::string path = (folder / "Tessorel.conf").string();
    const std::string before = "[Settings]\nUnits=1\n";
    std::ofstream(path, std::ios::binary) << before;
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    COpenedConfiguration opened = OpenConfigurationFile(path);
    rlimit limit{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &limit));
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = limit;
    small.rlim_cur = 8;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    opened.config->Write("/Settings/Units", "2");
    const bool first = opened.config->Flush();
    opened.config->Write("/Settings/MissingValue", "5");
    const bool second = opened.config->Flush();
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    ASSERT_EQ(1u, reporter.Texts().size());
    EXPECT_NE(std::string::npos, reporter.Texts()[0].find("could not be saved")) << reporter.Texts()[0];
    EXPECT_NE(std::string::npos, reporter.Texts()[0].find("File too large")) << reporter.Texts()[0];
    EXPECT_EQ(before, ReadFile(path));
    EXPECT_TRUE(opened.config->Flush());
    EXPECT_EQ("2", ReadFresh(path, "/Settings/Units"));
    EXPECT_EQ("5", ReadFresh(path, "/Settings/MissingValue"));
    std::filesystem::remove_all(folder);
}

// A settings file edited by hand keeps the user's lines when the program writes a setting: comments ("#",
// ";"), blank lines, keys the program does not know, in their order; only the changed entry's line
// changes, and a setting new to the file joins its group.
TEST(OpenConfigurationFileTest, AHandEditedFileKeepsTheUsersLines)
{
    const std::filesystem::path folder = FreshFolder("hand");
    const std::string path = (folder / "Tessorel.conf").string();
    const std::string edited = "# Tessorel settings of the imaging lab\n"
                               "; Units: 2 is millimetres\n"
                               "\n"
                               "[Settings]\n"
                               "Units=1\n"
                               "# the export default we agreed on\n"
                               "ExportPrimitives=7\n"
                               "LabPrinter=room 2.14\n"
                               "\n"
                               "[Recent File List]\n"
                               "file1=/data/a.ply\n";
    std::ofstream(path, std::ios::binary) << edited;
    {
        const COpenedConfiguration opened = OpenConfigurationFile(path);
        EXPECT_EQ("", opened.notice);
        opened.config->Write("/Settings/Units", "2");
        opened.config->Write("/Settings/MissingValue", "-999");
        ASSERT_TRUE(opened.config->Flush());
    }
    EXPECT_EQ("# Tessorel settings of the imaging lab\n"
              "; Units: 2 is millimetres\n"
              "\n"
              "[Settings]\n"
              "Units=2\n"
              "# the export default we agreed on\n"
              "ExportPrimitives=7\n"
              "LabPrinter=room 2.14\n"
              "MissingValue=-999\n"
              "\n"
              "[Recent File List]\n"
              "file1=/data/a.ply\n",
              ReadFile(path));
    EXPECT_EQ("room 2.14", ReadFresh(path, "/Settings/LabPrinter"));
    std::filesystem::remove_all(folder);
}
