/*
 * Checks how ten typed search limits become integers and how limits are put into words. The limits
 * travel as one array of minimum and maximum pairs in the order I, J, K, A, B, so variable v has
 * its pair at 2v and 2v + 1. Parsing is tried one edited field at a time; the describing functions
 * are then given integer limits directly, and the last of them also the values a search ended at.
 */
#include "morphometrics/RetroLimits.h"

#include <gtest/gtest.h>

namespace
{
using Texts = std::array<std::string, 10>;
using Limits = std::array<std::int32_t, 10>;

// Each parse case replaces one of these texts. K, A and B start with equal limits, so raising the
// minimum of K alone to 10 already puts it above its maximum of 0.
const Texts kDefaults = {"0", "180", "-90", "90", "0", "0", "121", "121", "100", "100"};
} // namespace

TEST(RetroLimitsTest, TypedLimitsAreTakenOrRefusedWithTheField)
{
    struct Case
    {
        const char* name;
        // Index into the ten texts: 7 is the maximum of A, 4 the minimum of K.
        int field;
        const char* text;
        const char* error; // empty: taken
    };
    const Case cases[] = {
        {"a wider stretch", 7, "250", ""},
        {"blanks around", 6, " 110 ", ""},
        {"lowest angle", 4, "-180", ""},
        {"not a number", 6, "12a",
         "The minimum of A must be a whole number from 100 to 300; \"12a\" is not."},
        {"empty", 1, "", "The maximum of I must be a whole number from -180 to 180; \"\" is not."},
        {"a fraction", 2, "-4.5", "The minimum of J must be a whole number"},
        {"below the range", 8, "99", "The minimum of B must be a whole number from 100 to 300"},
        {"above the range", 5, "181", "The maximum of K must be a whole number from -180 to 180"},
        {"minimum above maximum", 4, "10", "The minimum of K (10) is above its maximum (0)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texts texts = kDefaults;
        texts[c.field] = c.text;
        Limits limits{};
        // The first default is 0, so a 7 still there after a refusal shows that it was not
        // written.
        limits.fill(7);
        std::string error;
        const bool taken = ParseRetroLimits(texts, limits, error);
        EXPECT_EQ(std::string(c.error).empty(), taken);
        if (taken)
        {
            // stoi skips the leading blank and stops at the trailing one, so " 110 " compares as
            // 110.
            EXPECT_EQ(std::stoi(c.text), limits[c.field]);
            EXPECT_EQ(180, limits[1]);
        }
        else
        {
            // Position 0 makes the expected text a required beginning, which lets a case leave out
            // the end of a long message.
            EXPECT_EQ(0u, error.find(c.error)) << error;
            EXPECT_EQ(7, limits[0]) << "a refusal changes no limit";
        }
    }
}

// The held variables are named with their values; the advice to hold one offers only K, A or B left free.
TEST(RetroLimitsTest, HeldVariablesAreNamedWithTheirValues)
{
    EXPECT_EQ("A", DescribeFreeRetroStretchVariables({0, 180, -90, 90, 0, 0, 100, 300, 100, 100}));
    EXPECT_EQ("K, A or B", DescribeFreeRetroStretchVariables({0, 0, 0, 0, -30, 30, 100, 200, 100, 300}));
    EXPECT_EQ("", DescribeFreeRetroStretchVariables({0, 180, -90, 90, 0, 0, 121, 121, 100, 100}));
    // Held means equal limits: 0 and 0 for K, 121 and 121 for A, 100 and 100 for B.
    EXPECT_EQ("K (0), A (121) and B (100)",
              DescribeHeldRetroVariables({0, 180, -90, 90, 0, 0, 121, 121, 100, 100}));
    EXPECT_EQ("I (45)", DescribeHeldRetroVariables({45, 45, -90, 90, -30, 30, 100, 200, 100, 300}));
    EXPECT_EQ("", DescribeHeldRetroVariables({0, 180, -90, 90, -30, 30, 100, 200, 100, 300}));
}

TEST(RetroLimitsTest, VariablesStoppedAtALimitThatCouldBeWidenedAreNamed)
{
    struct Case
    {
        const char* name;
        Limits limits;
        std::array<float, 5> values;
        const char* named;
    };
    // The value 10.004 counts as stopped at a minimum of 10, so the comparison needs a tolerance,
    // and the words give the limit rather than the value reached.
    const Case cases[] = {
        {"inside", {0, 60, -30, 30, 0, 0, 100, 200, 100, 200}, {20, 0, 0, 150, 120}, ""},
        {"stretches at their maxima",
         {0, 60, -30, 30, 0, 0, 100, 150, 100, 150},
         {20, 0, 0, 150, 150},
         "A (150) and B (150)"},
        {"angle at its minimum",
         {10, 60, -30, 30, 0, 0, 100, 200, 100, 200},
         {10.004f, 0, 0, 150, 120},
         "I (10)"},
        // Half a turn or more covers every direction; 100% is no stretch at all; a held variable is said
        // apart. 300% is the most the search may try: the answer may lie beyond it.
        {"not limits", {0, 180, -90, 90, 5, 5, 100, 300, 121, 121}, {0, 90, 5, 100, 121}, ""},
        {"stretch at 300%", {0, 180, -90, 90, 5, 5, 100, 300, 121, 121}, {0, 90, 5, 300, 121}, "A (300)"},
        {"stretch at 100%", {0, 60, -30, 30, 0, 0, 100, 200, 100, 200}, {20, 0, 0, 100, 100}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.named, DescribeRetroVariablesAtLimits(c.limits, c.values)) << c.name;
}
