#include "views/CProgressStripState.h"

#include <gtest/gtest.h>

namespace
{

TEST(CProgressStripStateTest, RunShowsPositionAndRemainingTimeThenEnds)
{
    CProgressStripState strip;
    strip.Update(0, 100, 1000);
    EXPECT_TRUE(strip.GetDisplay().cancelEnabled);
    EXPECT_EQ(0, strip.GetDisplay().position);
    EXPECT_TRUE(strip.IsRunning());
    strip.Update(50, 100, 3000); // two seconds later
    EXPECT_EQ(500, strip.GetDisplay().position);
    EXPECT_EQ("  2.0 sec(s) remaining", strip.GetDisplay().text);
    strip.Update(100, 100, 5000);
    EXPECT_EQ(0, strip.GetDisplay().position);
    EXPECT_EQ("", strip.GetDisplay().text);
    EXPECT_FALSE(strip.GetDisplay().cancelEnabled);
    EXPECT_FALSE(strip.IsRunning());
    EXPECT_TRUE(strip.IsCancelEventSet());
}

TEST(CProgressStripStateTest, TextChangesOnlyWhenTheEstimateCrossesHalfASecond)
{
    CProgressStripState strip;
    strip.Update(0, 1000, 1000);
    strip.Update(100, 1000, 1100); // 900 ms left
    EXPECT_EQ("  0.9 sec(s) remaining", strip.GetDisplay().text);
    strip.Update(125, 1000, 1125); // 875 ms: the same half second
    EXPECT_EQ(125, strip.GetDisplay().position);
    EXPECT_EQ("  0.9 sec(s) remaining", strip.GetDisplay().text);
    strip.Update(125, 1000, 1500); // the bar shows this position already: nothing changes
    EXPECT_EQ("  0.9 sec(s) remaining", strip.GetDisplay().text);
}

TEST(CProgressStripStateTest, RemainingTimeFormats)
{
    EXPECT_EQ("  59.0 sec(s) remaining", CProgressStripState::FormatRemaining(59000));
    EXPECT_EQ("  1.5 min(s) remaining", CProgressStripState::FormatRemaining(90000));
    EXPECT_EQ("  2.0 hour(s) remaining", CProgressStripState::FormatRemaining(7200000));
}

TEST(CProgressStripStateTest, CancelResetsTheEventAndAZeroTotalEndsTheRun)
{
    CProgressStripState strip;
    strip.Update(0, 10, 5);
    strip.Cancel();
    EXPECT_FALSE(strip.IsCancelEventSet());
    EXPECT_FALSE(strip.GetDisplay().cancelEnabled);
    strip.Update(0, 0, 6);
    EXPECT_TRUE(strip.IsCancelEventSet());
    EXPECT_FALSE(strip.IsRunning());
    EXPECT_EQ(0, strip.GetDisplay().position);
}

} // namespace
