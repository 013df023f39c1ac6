// Type-ahead over a list of names: what a run of keys selects.

#include "editor/CTypeAhead.h"

#include <gtest/gtest.h>

namespace
{

// The expected indices below depend on this order. Names 1, 2, 3, 4 and 6 begin with "m" in either
// case, 3 and 4 differ only in case and last digit, and "Group 1" is itself the beginning of
// "Group 12".
const std::vector<std::string> kNames = {"Project", "M00001",  "M00002", "m07777",
                                         "M07778",  "Group 1", "mesh",   "Group 12"};

struct Key
{
    // May hold several characters at once, as "oup 12" does.
    std::string typed;
    long time;
    int expected; // index in kNames, -1 for none
};

struct Case
{
    const char* label;
    int current;
    std::vector<Key> keys;
};

} // namespace

TEST(CTypeAheadTest, SelectsTheNameBeginningWithWhatWasTyped)
{
    // In the row with "X" the prefix grows to "MX0"; were the failed key dropped, "M0" would
    // select index 1 again.
    const Case cases[] = {
        {"a whole name typed quickly",
         0,
         {{"M", 0, 1}, {"0", 50, 1}, {"7", 100, 3}, {"7", 150, 3}, {"7", 200, 3}, {"8", 250, 4}}},
        {"letter case is ignored", 0, {{"g", 0, 5}, {"R", 10, 5}}},
        {"a space belongs to the name", 0, {{"G", 0, 5}, {"r", 10, 5}, {"oup 12", 20, 7}}},
        {"a pause starts a new prefix", 0, {{"M", 0, 1}, {"g", 2000, 5}}},
        {"one key again steps through the names it begins",
         0,
         {{"m", 0, 1}, {"m", 10, 2}, {"m", 20, 3}, {"m", 30, 4}, {"m", 40, 6}, {"m", 50, 1}}},
        {"a single key moves on from the current name, wrapping round", 4, {{"m", 0, 6}, {"m", 10, 1}}},
        {"a prefix no name begins selects nothing and is kept",
         0,
         {{"M", 0, 1}, {"X", 10, -1}, {"0", 20, -1}}},
        {"a longer prefix may stay on the current name", 3, {{"m", 0, 4}, {"0", 10, 4}, {"7", 20, 4}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        CTypeAhead typeAhead;
        int current = c.current;
        for (const Key& key : c.keys)
        {
            const int found = typeAhead.Type(key.typed, key.time, kNames, current);
            EXPECT_EQ(key.expected, found) << "after \"" << typeAhead.GetPrefix() << "\"";
            // The selection moves only on a hit, so the next key searches from the last name
            // found, as repeated "m" needs.
            if (found >= 0)
                current = found;
        }
    }
}

// The keys a tree answers itself (space, "+", "-", "*") go to type-ahead only inside a name being typed;
// every other printable key starts or continues one.
TEST(CTypeAheadTest, TakesTheTreesOwnKeysOnlyWhileANameIsTyped)
{
    CTypeAhead idle;
    for (const char32_t key : {U' ', U'+', U'-', U'*', U'\r', U'\t', char32_t(0x7f)})
        EXPECT_FALSE(idle.TakesKey(key, 0)) << static_cast<unsigned>(key);
    for (const char32_t key : {U'M', U'0', U'_', U'.', U'\u00e9'})
        EXPECT_TRUE(idle.TakesKey(key, 0)) << static_cast<unsigned>(key);

    const std::vector<std::string> names = {"Project", "set-1", "set 2"};
    CTypeAhead typing;
    EXPECT_EQ(1, typing.Type("s", 100, names, 0));
    for (const char32_t key : {U' ', U'+', U'-', U'*'})
    {
        // At 200 the key comes 100 after the "s" and belongs to the name; one past kPause it does
        // not. Asking about the late time leaves the typed prefix alone, since the next key of the
        // loop is again taken at 200.
        EXPECT_TRUE(typing.TakesKey(key, 200)) << static_cast<unsigned>(key);
        EXPECT_FALSE(typing.TakesKey(key, 100 + CTypeAhead::kPause + 1)) << static_cast<unsigned>(key);
    }
    // Return is refused even while a name is being typed.
    EXPECT_FALSE(typing.TakesKey(U'\r', 200));
}
