// The question before a delete names what goes: the items themselves, or their count and the first names,
// and what a group takes along.

#include "ProjectTestSupport.h"

#include "project/DeleteItemsQuestion.h"

using namespace ProjectTest;

// Builds a small project of groups and models and compares the whole question text for different
// lists of ids. A table covers single items, several items, an empty group and a filled one; two
// later checks cover the singular wording and a group of mixed contents. Asking deletes nothing,
// so one database serves every case.
TEST(DeleteItemsQuestionTest, NamesTheItemsAndWhatAGroupTakesAlong)
{
    TempFolder folder;
    const std::string path = folder.File("delete.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("delete", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    int group = 0, empty = 0, inner = 0, document = 0;
    ASSERT_TRUE(database.AddGroup("Group 1", 0, group));
    ASSERT_TRUE(database.AddGroup("Group 2", 0, empty));
    // Group 1 holds a and b, while c and d lie outside it, so they can be listed without a group.
    const int a = AddModel(database, "MCZ-23 féminin", "ply", group);
    const int b = AddModel(database, "b", "ply", group);
    const int c = AddModel(database, "c", "ply");
    const int d = AddModel(database, "d", "ply");
    // One check for four ids: the product is 0 as soon as one of them is 0.
    ASSERT_NE(0, a * b * c * d);
    // Expected only where a listed group has contents; plain models and the empty Group 2 are
    // asked about without it.
    const std::string written =
        "\r\n\r\nThe delete is written into the project at once and cannot be undone.";
    struct Case
    {
        std::vector<int> ids;
        std::string question;
    };
    // Up to three names are quoted: four ids give three names and "1 more", two ids give both.
    const std::vector<Case> cases = {
        {{a}, "Are you sure you want to delete \"MCZ-23 féminin\"?"},
        {{c, d}, "Are you sure you want to delete these 2 items: \"c\" and \"d\"?"},
        {{a, b, c, d},
         "Are you sure you want to delete these 4 items: \"MCZ-23 féminin\", \"b\", \"c\" and 1 more?"},
        {{empty}, "Are you sure you want to delete \"Group 2\"?"},
        {{group},
         "Are you sure you want to delete \"Group 1\" and the 2 specimens in it, with their landmarks?" +
             written},
        {{c, group},
         "Are you sure you want to delete these 2 items: \"c\" and \"Group 1\"?\r\n\r\nA group is deleted "
         "with "
         "everything in it:\r\n\"Group 1\" and the 2 specimens in it, with their landmarks" +
             written},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.question, DeleteItemsQuestion(database, test.ids));

    // With one model inside, the wording drops the count and turns singular.
    int single = 0;
    ASSERT_TRUE(database.AddGroup("Group 3", 0, single));
    ASSERT_NE(0, AddModel(database, "e", "ply", single));
    EXPECT_EQ("Are you sure you want to delete \"Group 3\" and the specimen in it, with its landmarks?" +
                  written,
              DeleteItemsQuestion(database, {single}));
    // Added only after the table has run, since its cases expect Group 1 to hold just two
    // specimens. The landmark children of the models are not counted as other items.
    ASSERT_TRUE(database.AddGroup("Inner", group, inner));
    ASSERT_TRUE(database.AddDocument("notes.txt", group, 100, document));
    EXPECT_EQ(
        "Are you sure you want to delete \"Group 1\" and the 2 specimens, 1 group and 1 other item in it, "
        "with their landmarks?" +
            written,
        DeleteItemsQuestion(database, {group}));
}
