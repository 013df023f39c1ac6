// The loaders' messages of a whole tree run shown once: repeats dropped, named messages of one kind joined.

#include "trees/SummariseMessages.h"

#include <gtest/gtest.h>

TEST(SummariseMessagesTest, RepeatsAreDroppedAndNamesOfOneKindJoined)
{
    // A folder of three meshes without landmark files, loaded again for each of two edges.
    const std::string general = "The landmarks could not be read.\nThe file may be damaged.";
    std::vector<std::string> messages;
    for (int edge = 0; edge < 2; ++edge)
        for (const char* name : {"a.ply", "b.ply", "c.ply"})
        {
            messages.push_back(std::string("There are no landmarks on: ") + name);
            messages.push_back(general);
        }
    messages.push_back("GPA didn't work");
    EXPECT_EQ("There are no landmarks on: a.ply, b.ply, c.ply\n\n" + general + "\n\nGPA didn't work",
              SummariseMessages(messages));
    EXPECT_EQ("", SummariseMessages({}));
    EXPECT_EQ("Could not open file: x.ply", SummariseMessages({"Could not open file: x.ply"}));
}
