// Settings files the parser cannot take: each is moved aside unchanged and a fresh configuration starts,
// with words for the user and no assertion of the toolkit on the way.

#include <wx/fileconf.h>

#include "frame/OpenConfigurationFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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
