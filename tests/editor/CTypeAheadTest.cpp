// Type-ahead over a list of names: what a run of keys selects.

#include "editor/CTypeAhead.h"

#include <gtest/gtest.h>

namespace
{

const std::vector<std::string> kNames = {"Project", "M00001",  "M00002", "m07777",
                                         "M07778",  "Group 1", "mesh",   "Group 12"};

struct Key
{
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
            if (found >= 0)
                current = found;
        }
    }
}
