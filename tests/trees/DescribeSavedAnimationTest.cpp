// The word after the animation is saved names the part file that holds the frames, with its size.

#include "trees/DescribeSavedAnimation.h"

#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(DescribeSavedAnimationTest, NamesEveryPartFileWithItsSize)
{
    StreamTest::TempFolder folder;
    const std::string path = folder.File("tree.blob");
    std::ofstream(path) << std::string(32, 'h');
    EXPECT_EQ("Animation saved to " + path + ".", DescribeSavedAnimation(path));
    std::ofstream(folder.File("00.tree.blob")) << std::string(2600000, 'f');
    std::ofstream(folder.File("01.tree.blob")) << std::string(700, 'f');
    EXPECT_EQ("Animation saved to " + path + "; its frames are in 00.tree.blob (3 MB), 01.tree.blob (700 bytes).",
              DescribeSavedAnimation(path));
}
