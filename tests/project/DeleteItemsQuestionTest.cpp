// The question before a delete names what goes: the items themselves, or their count and the first names.

#include "project/DeleteItemsQuestion.h"

#include <gtest/gtest.h>

TEST(DeleteItemsQuestionTest, NamesTheItemsOrTheirCountAndTheFirstNames)
{
    struct Case
    {
        std::vector<std::string> names;
        bool group;
        const char* question;
    };
    const Case cases[] = {
        {{"MCZ-23 féminin"}, false, "Are you sure you want to delete \"MCZ-23 féminin\"?"},
        {{"a", "b"}, false, "Are you sure you want to delete these 2 items: \"a\" and \"b\"?"},
        {{"a", "b", "c"}, false, "Are you sure you want to delete these 3 items: \"a\", \"b\" and \"c\"?"},
        {{"a", "b", "c", "d", "e"},
         false,
         "Are you sure you want to delete these 5 items: \"a\", \"b\", \"c\" and 2 more?"},
        {{"Group 1"},
         true,
         "Are you sure you want to delete \"Group 1\"?\r\n\r\nA group is deleted with everything in it."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.question, DeleteItemsQuestion(c.names, c.group));
}
