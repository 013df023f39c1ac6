/*
 * Checks that SetDifference replaces the output set's old contents with those elements of its
 * second argument that the first lacks.
 */
#include "toolbox/SetDifference.h"

#include <gtest/gtest.h>

TEST(SetDifferenceTest, SourceWithoutExcludedReplacesOutput)
{
    std::set<int> output = {42};
    SetDifference({2, 4, 9}, {1, 2, 3, 4, 5}, output);
    EXPECT_EQ((std::set<int>{1, 3, 5}), output);
    SetDifference({1, 2}, {1, 2}, output);
    EXPECT_TRUE(output.empty());
    SetDifference({}, {7}, output);
    EXPECT_EQ(std::set<int>{7}, output);
}
