/*
 * Checks that a 30 ms sleep moves the tick count on by at least 30.
 */
#include "platform/Ticks.h"

#include <gtest/gtest.h>

TEST(TicksTest, TickCountAdvancesWithTime)
{
    std::uint32_t start = Platform::GetTickCountMs();
    Platform::SleepMs(30);
    // Unsigned subtraction gives the right distance even if the count wraps between the readings.
    std::uint32_t elapsed = Platform::GetTickCountMs() - start;
    EXPECT_GE(elapsed, 30u);
    EXPECT_LT(elapsed, 10000u);
}
