/*
 * Checks that a compiled-in resource is found by its exact type and id, with the expected size and
 * first bytes, and that a near miss gives an invalid one.
 */
#include "platform/Resources.h"

#include <gtest/gtest.h>

TEST(ResourcesTest, FindsACompiledInResourceByTypeAndId)
{
    Platform::CResource orientation = Platform::FindResource("ORIENTATION", 151);
    ASSERT_TRUE(orientation.IsValid());
    ASSERT_EQ(148u, orientation.size);
    // The record begins with the little-endian byte-order mark.
    EXPECT_EQ(1, orientation.data[0]);
    EXPECT_EQ(2, orientation.data[1]);
    EXPECT_EQ(3, orientation.data[2]);
    EXPECT_EQ(4, orientation.data[3]);
}

TEST(ResourcesTest, UnknownTypeOrIdFindsNothing)
{
    // Each lookup varies one part of the existing pair: the id, the letter case of the type, then
    // the type itself.
    EXPECT_FALSE(Platform::FindResource("ORIENTATION", 152).IsValid());
    EXPECT_FALSE(Platform::FindResource("orientation", 151).IsValid());
    EXPECT_FALSE(Platform::FindResource("TXFFONT", 151).IsValid());
}
