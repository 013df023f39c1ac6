/*
 * Feeds a table of parameter lists to the parser and compares the plugin path and bundle folder it
 * reports with the expected strings.
 */
#include "frame/CTessorelCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct CommandLineCase
{
    const char* name;
    std::vector<std::string> parameters;
    std::string pluginPath;
    std::string bundleFolder;
};

// A keyword must match whole, in any letter case, after at most one slash or dash; the parameter
// that follows is its value, kept unchanged. A value is still read as a keyword itself: in
// KeywordAsValue "bundleplugin" becomes the plugin path and also takes "folder".
const CommandLineCase kCases[] = {
    {"Nothing", {}, "", ""},
    {"PlainKeyword", {"debugplugin", "/opt/p/lib.so"}, "/opt/p/lib.so", ""},
    {"SlashAndMixedCase", {"/DebugPlugin", "lib.so"}, "lib.so", ""},
    {"DashUpperCase", {"-DEBUGPLUGIN", "-lib.so"}, "-lib.so", ""},
    {"AbsolutePathKeepsItsSlash", {"-debugplugin", "/home/me/My Plugin.so"}, "/home/me/My Plugin.so", ""},
    {"KeywordLast", {"debugplugin"}, "", ""},
    {"BundleFolder", {"bundleplugin", "/work/project"}, "", "/work/project"},
    {"BothKeywords", {"-bundleplugin", "folder", "/debugplugin", "x.so"}, "x.so", "folder"},
    {"FileNamesHaveNoEffect", {"skull.ply", "project.tess"}, "", ""},
    {"KeywordMustMatchWhole", {"debugplugins", "x.so", "xdebugplugin", "y.so"}, "", ""},
    {"DoubleSwitchIsNotAKeyword", {"--debugplugin", "x.so"}, "", ""},
    {"KeywordAsValue", {"debugplugin", "bundleplugin", "folder"}, "bundleplugin", "folder"},
    {"LaterValueWins", {"debugplugin", "a.so", "debugplugin", "b.so"}, "b.so", ""},
};

} // namespace

TEST(CTessorelCommandLineTest, KeywordsAndTheirValues)
{
    for (const CommandLineCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A new object for each row, so values left from an earlier row cannot affect this one.
        CTessorelCommandLine commandLine;
        commandLine.Parse(c.parameters);
        EXPECT_EQ(c.pluginPath, commandLine.GetDebugPluginPath());
        EXPECT_EQ(c.bundleFolder, commandLine.GetBundleFolder());
    }
}
