#include "platform/ProgramArguments.h"

#include <gtest/gtest.h>

// The command line is kept as the system gave it: a plug-in path that is not UTF-8 stays whole.
TEST(ProgramArgumentsTest, KeepsEveryWordByteForByte)
{
    const char* words[] = {"Tessorel", "/debugplugin", "/plugins/n\xE9_plugin.so", ""};
    Platform::KeepProgramArguments(4, words);
    EXPECT_EQ((std::vector<std::string>{"Tessorel", "/debugplugin", "/plugins/n\xE9_plugin.so", ""}),
              Platform::GetProgramArguments());
    Platform::KeepProgramArguments(0, nullptr);
    EXPECT_TRUE(Platform::GetProgramArguments().empty());
}
