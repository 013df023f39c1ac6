// Items of a project: groups, ungrouping, moves, deletion with descendants, landmark children, copies,
// the queries over the tree and the lock each operation takes.

#include "ProjectTestSupport.h"

#include "toolbox/CCrossMutex.h"

#include <filesystem>
#include <functional>
#include <set>

using namespace ProjectTest;

namespace
{

// Checks, against project files in a temporary folder, how a CModelDatabase builds, changes and
// searches its tree of items. The fixture creates and opens a new file for each of its tests; many
// of them change the tree, then close and reopen the file, so that the later assertions see what
// reached the disk and not only what memory held. Items are named by id: parent 0 is the top
// level, and looking up an id that is gone yields an item whose own id is 0. Some tests lay out
// the file's bytes by hand to start from a state such as a taken largest id, and the lock test
// uses a subclass that notes the lock's owner during file access.
class CModelDatabaseItemsTest : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests may take an open, newly
    // created project for granted.
    void SetUp() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("items", path));
        ASSERT_TRUE(database.Open(path));
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. If adding
    // fails, the test is marked as failed and goes on with whatever id AddGroup left, 0 if it left
    // it alone.
    int Group(const std::string& name, int parent = 0)
    {
        int id = 0;
        EXPECT_TRUE(database.AddGroup(name, parent, id));
        return id;
    }
    // Ids held by a test stay usable across this call, but references and pointers to items should
    // be fetched again. An ASSERT that fails in here leaves only this helper, not the test that
    // called it.
    void Reopen()
    {
        ASSERT_TRUE(database.Close());
        std::string message;
        ASSERT_TRUE(database.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
        ASSERT_EQ("", message);
    }
    int Parent(int id) { return database.GetItem(id).GetParent(); }

    // Declaration order matters: path is initialised from folder, and database, declared last, is
    // destroyed first, while the folder object still exists.
    TempFolder folder;
    std::string path = folder.File("items.tess");
    CModelDatabase database;
};

// Records the owner of the lock whenever the file is written or read.
class CLockRecordingDatabase : public CModelDatabase
{
public:
    // The owner is noted before forwarding, so it is the one in force when the write starts.
    // GetLock() must therefore be valid during any access, including those made by Open.
    bool WriteUCharArray(const unsigned char* values, unsigned count) override
    {
        owners.insert(GetLock()->GetOwner());
        return CModelDatabase::WriteUCharArray(values, count);
    }
    bool WriteAt(long offset, const unsigned char* bytes, std::size_t count) override
    {
        owners.insert(GetLock()->GetOwner());
        return CModelDatabase::WriteAt(offset, bytes, count);
    }
    bool ReadInt(int* value) override
    {
        owners.insert(GetLock()->GetOwner());
        return CModelDatabase::ReadInt(value);
    }
    // A set, so repeated accesses under one name collapse to one entry. A second entry means that
    // some access ran under another owner.
    std::set<std::string> owners;
};

} // namespace

TEST_F(CModelDatabaseItemsTest, GroupingUsesTheCommonParentAndAFreeNumber)
{
    const int outer = Group("outer");
    const int a = Group("a", outer);
    const int b = Group("b", outer);
    const int c = Group("c");
    // Three numbers are taken in three spellings. The expected "Group 4" shows that the search for
    // a free number ignores case; an exact comparison would have stopped at "Group 2".
    Group("Group 1");
    Group("GROUP 2");
    Group("group 3");
    int group = 0;
    // The 0 among the ids is passed over: it neither fails the call nor pulls the common parent up
    // to the top level.
    ASSERT_TRUE(database.GroupItems({a, 0, b}, group));
    EXPECT_EQ("Group 4", database.GetItem(group).GetName());
    EXPECT_EQ(outer, Parent(group));
    EXPECT_EQ(group, Parent(a));
    EXPECT_EQ(group, Parent(b));
    int mixed = 0;
    // The two items have different parents, outer and 0, so the new group goes to the top level.
    // "Group 4" exists by now, which makes the next free name "Group 5".
    ASSERT_TRUE(database.GroupItems({group, c}, mixed));
    EXPECT_EQ(0, Parent(mixed));
    EXPECT_EQ("Group 5", database.GetItem(mixed).GetName());
    Reopen();
    EXPECT_EQ(group, Parent(a));
    EXPECT_EQ(mixed, Parent(group));
    EXPECT_EQ(mixed, Parent(c));
    // Starts at 7 so that the check below proves the call writes 0 to its output. Grouping nothing
    // counts as success but makes no group.
    int none = 7;
    EXPECT_TRUE(database.GroupItems({}, none));
    EXPECT_EQ(0, none);
}

TEST_F(CModelDatabaseItemsTest, UngroupMovesChildrenUpInOrderAndFreesTheGroup)
{
    const int outer = Group("outer");
    const int group = Group("inner", outer);
    // The group holds a document and a group, and the latter has a child of its own. Only direct
    // children may move up; grandchild has to stay under second.
    const int first = AddStoredDocument(database, "first.txt", "1", group);
    const int second = Group("second", group);
    const int grandchild = Group("grandchild", second);
    ASSERT_TRUE(database.Ungroup(group));
    EXPECT_EQ(0, database.GetItem(group).GetId());
    EXPECT_EQ((std::vector<int>{first, second}), database.GetChildren(outer));
    EXPECT_EQ(second, Parent(grandchild));
    // The freed group is expected as the last entry of the list, a hole without payload room,
    // since a group reserves none.
    const CModelDatabase::CDataItem& hole = *database.GetItems().back();
    EXPECT_EQ(CModelDatabase::kTypeHole, hole.GetType());
    EXPECT_EQ(0u, hole.GetReservedSize());
    // Ungrouping is refused for a document and for id 0. Unlike a delete of nothing, this reports
    // failure.
    EXPECT_FALSE(database.Ungroup(first));
    EXPECT_FALSE(database.Ungroup(0));
    Reopen();
    EXPECT_EQ((std::vector<int>{first, second}), database.GetChildren(outer));
    EXPECT_EQ("1", ReadPayload(database, first));
}

TEST_F(CModelDatabaseItemsTest, DeletingRemovesEveryDescendant)
{
    const int top = Group("top");
    const int model = AddModel(database, "skull", "ply", top);
    // Adding the model also made its landmark child, which is the third level that the delete of
    // top has to reach.
    const int child = database.GetCorrespondenceItem(model, false);
    const int sibling = AddStoredDocument(database, "keep.txt", "keep");
    ASSERT_NE(0, child);
    ASSERT_TRUE(database.DeleteItem(top));
    for (int id : {top, model, child})
        EXPECT_EQ(0, database.GetItem(id).GetId()) << id;
    Reopen();
    EXPECT_EQ((std::vector<int>{sibling}), database.GetChildren(0));
    EXPECT_EQ("keep", ReadPayload(database, sibling));
    // The three rooms lay together: they are one hole now.
    int holes = 0;
    for (const auto& item : database.GetItems())
        holes += item->GetType() == CModelDatabase::kTypeHole;
    EXPECT_EQ(1, holes);
    // Deleting id 0 or an id that does not exist succeeds, so callers may pass ids that an earlier
    // delete already removed.
    EXPECT_TRUE(database.DeleteItem(0));
    EXPECT_TRUE(database.DeleteItem(999));
}

// A delete of many items stopped part-way: the items dealt with before the stop are gone (a group with
// what is in it, a child listed after its parent passed over), the others stay, and the file says so.
TEST_F(CModelDatabaseItemsTest, DeletingManyStopsBetweenItemsAndTheFileHoldsWhatWasDone)
{
    const int top = Group("top");
    const int inner = AddStoredDocument(database, "inner.txt", "in", top);
    // A group, its own child and an id of nothing come first, then six documents: nine entries.
    // Entry k + 3 is document k, so the last one, doc5.txt, holds "5", which is total - 4.
    std::vector<int> ids = {top, inner, 0};
    for (int k = 0; k < 6; ++k)
        ids.push_back(AddStoredDocument(database, "doc" + std::to_string(k) + ".txt", std::to_string(k)));
    const int total = static_cast<int>(ids.size());
    ASSERT_TRUE(database.Close());
    // The stops cover nothing done, a stop after the group and its child, a stop among the
    // documents and a full run. Each works on its own copy of the closed file, so one run cannot
    // affect the next.
    for (const int stop : {0, 2, 5, total})
    {
        SCOPED_TRACE("stop before " + std::to_string(stop));
        const std::string copy = folder.File("copy" + std::to_string(stop) + ".tess");
        std::filesystem::copy_file(path, copy);
        CModelDatabase other;
        ASSERT_TRUE(other.Open(copy));
        std::vector<int> asked;
        int done = -1;
        // The callback is asked before each entry with that entry's index, and false ends the run.
        // Stopping this way is still success; done tells how far it got.
        ASSERT_TRUE(other.DeleteItems(
            ids,
            [&](int step, int count)
            {
                EXPECT_EQ(total, count);
                asked.push_back(step);
                return step < stop;
            },
            done));
        // Entries passed over count as done too: with stop 5, the child already gone with its
        // group and the 0 are among the five.
        EXPECT_EQ(stop, done);
        // The refusal is a call as well: stop 2 asks for 0, 1 and 2, three calls. A full run has
        // no refusal, so it asks nine times, not ten.
        EXPECT_EQ(std::min(stop + 1, total), static_cast<int>(asked.size()));
        ASSERT_TRUE(other.Close());
        ASSERT_TRUE(other.Open(copy));
        for (int k = 0; k < total; ++k)
            if (ids[static_cast<std::size_t>(k)] != 0)
                EXPECT_EQ(k < stop || (k == 1 && stop > 0),
                          other.GetItem(ids[static_cast<std::size_t>(k)]).GetId() == 0)
                    << "item " << k;
        if (stop < total)
            EXPECT_EQ(std::to_string(total - 4), ReadPayload(other, ids.back()));
    }
}

// A delete of many items spread over the file - more freed room than one batch of writes takes, groups
// with what is in them, a child listed after its group, ids of nothing - leaves the project a delete of
// each item in turn leaves, and zero bytes where the deleted items' data lay.
TEST_F(CModelDatabaseItemsTest, DeletingManyLeavesWhatDeletingEachLeavesAndWipesTheirRooms)
{
    std::vector<int> ids;
    for (int k = 0; k < 12; ++k)
    {
        // Rooms of a megabyte each, with data at their start, between small items that stay.
        int big = 0;
        ASSERT_TRUE(database.AddDocument("big" + std::to_string(k) + ".bin", 0, 1u << 20, big));
        Toolbox::CMemoryFile data;
        FillStream(data, "data of big " + std::to_string(k));
        ASSERT_TRUE(database.SetFileData(big, data));
        const int small =
            AddStoredDocument(database, "small" + std::to_string(k) + ".txt", std::to_string(k));
        // Picks 8 of the 12 big items, leaving out k = 2, 5, 8 and 11, and below 3 of the small
        // ones, k = 1, 5 and 9. Freed rooms thus lie both next to each other and between items
        // that stay.
        if (k % 3 != 2)
            ids.push_back(big);
        if (k % 4 == 1)
            ids.push_back(small);
    }
    const int top = Group("top");
    const int inner = Group("inner", top);
    const int model = AddModel(database, "skull", "ply skull", inner);
    // After three entries the list holds big0, big1 and small1, so the group lands between
    // documents. The model inside it is added near the end and is already gone when its turn
    // comes.
    ids.insert(ids.begin() + 3, top);
    ids.push_back(model);
    ids.push_back(0);
    ids.push_back(99999);
    // Where the data of every item that goes lay.
    std::vector<std::pair<long, unsigned>> rooms;
    for (const int id : ids)
    {
        if (id == 0 || database.GetItem(id).GetId() == 0)
            continue;
        std::vector<int> going{id};
        database.GetDescendants(id, going);
        for (const int gone : going)
            rooms.emplace_back(database.GetItem(gone).GetPayloadOffset(),
                               database.GetItem(gone).GetReservedSize());
    }
    ASSERT_TRUE(database.Close());
    // Copied while the project is closed, so both ways of deleting start from the same bytes.
    const std::string each = folder.File("each.tess");
    std::filesystem::copy_file(path, each);

    ASSERT_TRUE(database.Open(path));
    int done = 0;
    // An empty callback is allowed and means that the run is never stopped.
    ASSERT_TRUE(database.DeleteItems(ids, {}, done));
    EXPECT_EQ(static_cast<int>(ids.size()), done);
    ASSERT_TRUE(database.Close());
    CModelDatabase oneByOne;
    ASSERT_TRUE(oneByOne.Open(each));
    for (const int id : ids)
        ASSERT_TRUE(oneByOne.DeleteItem(id));

    // The same items, names, parents and data, and the same free room.
    Reopen();
    const auto describe = [](CModelDatabase& project)
    {
        std::vector<std::string> items;
        // Holes are compared by place and size only, so their ids and list order do not count.
        // Remaining items go into a vector, where order does count.
        std::set<std::pair<long, unsigned>> holes;
        for (const auto& item : project.GetItems())
        {
            if (item->GetType() == CModelDatabase::kTypeHole)
                holes.emplace(item->GetPayloadOffset(), item->GetReservedSize());
            else
                items.push_back(std::to_string(item->GetId()) + " " + item->GetName() + " in " +
                                std::to_string(item->GetParent()) + ": " +
                                ReadPayload(project, item->GetId()));
        }
        return std::make_pair(items, holes);
    };
    const auto [items, holes] = describe(database);
    EXPECT_EQ(describe(oneByOne), std::make_pair(items, holes));
    // Of 12 big items 8 go and of 12 small ones 3 go, leaving 4 + 9 = 13. The groups and the model
    // with its child are gone as well.
    EXPECT_EQ(12u - 8u + 12u - 3u, items.size());
    EXPECT_EQ(std::filesystem::file_size(each), std::filesystem::file_size(path));
    ASSERT_TRUE(oneByOne.Close());

    const Bytes file = ReadRawFile(path);
    for (const auto& [offset, size] : rooms)
    {
        // Counts over the whole reserved room, not just the data at its start, and reports once
        // per room instead of once per byte.
        std::size_t nonZero = 0;
        for (unsigned i = 0; i < size; ++i)
            nonZero += file[static_cast<std::size_t>(offset) + i] != 0;
        EXPECT_EQ(0u, nonZero) << "room at " << offset;
    }
}

TEST_F(CModelDatabaseItemsTest, ParentsNeverFormALoop)
{
    const int a = Group("a");
    const int b = Group("b", a);
    const int c = Group("c", b);
    // c lies below a through b, so this move would close the loop a, b, c. The next calls refuse
    // an item as its own parent and an unknown id on either side.
    EXPECT_FALSE(database.SetParent(a, c));
    EXPECT_FALSE(database.SetParent(a, a));
    EXPECT_FALSE(database.SetParent(a, 99));
    EXPECT_FALSE(database.SetParent(99, a));
    EXPECT_EQ(0, Parent(a));
    // Once c is at the top level it no longer lies below a, so the move refused above is now
    // allowed and gives c, a, b from top to bottom.
    ASSERT_TRUE(database.SetParent(c, 0));
    ASSERT_TRUE(database.SetParent(a, c));
    Reopen();
    EXPECT_EQ(c, Parent(a));
    EXPECT_EQ(0, Parent(c));
}

TEST_F(CModelDatabaseItemsTest, LandmarkChildIsFoundByItsFileName)
{
    FileBytes file;
    file.Header("legacy", 2)
        .Item(1, CModelDatabase::kTypeModel, "old", 0, 0)
        .Item(2, CModelDatabase::kTypeDocument, "", 1, 40)
        .FilePayload("old.ply.CORR", "", 40);
    std::string message;
    ASSERT_TRUE(OpenBytes(database, path, file.Get(), message));
    EXPECT_EQ(2, database.GetCorrespondenceItem(1, true));
    EXPECT_TRUE(database.IsHiddenItem(2));

    const int model = AddModel(database, "fresh", "ply");
    const int imported = database.GetCorrespondenceItem(model, false);
    ASSERT_TRUE(database.DeleteItem(imported));
    // With false the lookup only searches and gives 0. With true, below, it makes the child if the
    // model lacks one.
    EXPECT_EQ(0, database.GetCorrespondenceItem(model, false));
    const int made = database.GetCorrespondenceItem(model, true);
    ASSERT_NE(0, made);
    EXPECT_EQ("Correspondences", database.GetItem(made).GetName());
    EXPECT_EQ(".corr", database.GetItem(made).GetFileName());
    EXPECT_EQ(1024u, database.GetItem(made).GetReservedSize());
    // Asking for creation does not help when the model itself does not exist: the result is 0.
    EXPECT_EQ(0, database.GetCorrespondenceItem(12345, true));
    Reopen();
    EXPECT_EQ(made, database.GetCorrespondenceItem(model, false));
}

TEST_F(CModelDatabaseItemsTest, QueriesOverTheTree)
{
    const int top = Group("Top");
    const int a = Group("A", top);
    const int b = Group("B", top);
    const int a1 = Group("shared", a);
    const int b1 = Group("b1", b);
    const int elsewhere = Group("other");
    const int model = AddModel(database, "shared", "ply", elsewhere);
    std::vector<int> below;
    database.GetDescendants(top, below);
    // The order is level by level: both children of top come before either grandchild. A
    // depth-first walk would give a, a1, b, b1.
    EXPECT_EQ((std::vector<int>{a, b, a1, b1}), below);
    EXPECT_EQ(a1, database.FindItem("SHARED", top, true));
    // With true the search stays below the given item, and b holds nothing of that name. With
    // false it also finds a match elsewhere, here a1, ahead of the model that shares its name.
    EXPECT_EQ(0, database.FindItem("shared", b, true));
    EXPECT_EQ(a1, database.FindItem("shared", b, false));
    EXPECT_EQ(a1, database.FindItem("shared", 0, false));
    EXPECT_EQ(elsewhere, database.FindEnclosingGroup(model));
    // A group counts as its own enclosing group; other items give the group above them.
    EXPECT_EQ(b1, database.FindEnclosingGroup(b1));
    EXPECT_EQ(0, database.FindEnclosingGroup(0));
    EXPECT_EQ(".ply", database.GetItemExtension(model));
    EXPECT_EQ("", database.GetItemExtension(top));
}

TEST_F(CModelDatabaseItemsTest, LowResolutionChildAndHiddenItems)
{
    const int model = AddModel(database, "skull", "ply");
    // A model under a model without the "LowRes_" name. It must be neither taken for the low
    // resolution child nor hidden, although it comes first among the two.
    const int detail = AddModel(database, "detail", "ply", model);
    const int low = AddModel(database, "LowRes_skull", "ply", model);
    const int colors = AddStoredDocument(database, "x.color", "c", model);
    // Only the item's name is changed; hiding this document is expected although its file name is
    // still "x.color".
    database.GetItem(colors).SetName("MeshColors");
    EXPECT_EQ(low, database.FindLowResModel(model));
    EXPECT_EQ(0, database.FindLowResModel(detail));
    struct Case
    {
        int id;
        bool hidden;
    };
    for (const Case& c : {Case{model, false}, Case{detail, false}, Case{low, true}, Case{colors, true},
                          Case{database.GetCorrespondenceItem(model, false), true}, Case{0, false}})
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.hidden, database.IsHiddenItem(c.id));
    }
}

TEST_F(CModelDatabaseItemsTest, CopiesComeFromAnotherProject)
{
    TempFolder other;
    const std::string sourcePath = other.File("source.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("source", sourcePath));
    CModelDatabase source;
    ASSERT_TRUE(source.Open(sourcePath));
    const int group = [&]
    {
        int id = 0;
        source.AddGroup("g", 0, id);
        return id;
    }();
    const int model = AddModel(source, "skull", "ply bytes of the skull", group, "landmark bytes");
    const int child = source.GetCorrespondenceItem(model, false);
    // Takes an id in the destination first, so that copied items are less likely to receive the
    // same ids as in the source, which could hide a missing parent mapping.
    Group("already here");
    int copiedGroup = 0;
    int copiedModel = 0;
    int copiedChild = 0;
    ASSERT_TRUE(database.AddCopy(source.GetItem(group), source, copiedGroup));
    ASSERT_TRUE(database.AddCopy(source.GetItem(model), source, copiedModel));
    ASSERT_TRUE(database.AddCopy(source.GetItem(child), source, copiedChild));
    // Parents are the source's ids until the caller maps them.
    EXPECT_EQ(group, Parent(copiedModel));
    // The mapping has to be done before the landmark child can be found through the copied model,
    // since that lookup goes by parent.
    ASSERT_TRUE(database.SetParent(copiedModel, copiedGroup));
    ASSERT_TRUE(database.SetParent(copiedChild, copiedModel));
    Reopen();
    EXPECT_EQ("skull", database.GetItem(copiedModel).GetName());
    EXPECT_EQ("skull.ply", database.GetItem(copiedModel).GetFileName());
    EXPECT_EQ("ply bytes of the skull", ReadPayload(database, copiedModel));
    EXPECT_EQ("landmark bytes", ReadPayload(database, database.GetCorrespondenceItem(copiedModel, false)));
    EXPECT_EQ(source.GetItem(child).GetReservedSize(), database.GetItem(copiedChild).GetReservedSize());
    // A copy within the same project does not wait for its own lock.
    int again = 0;
    ASSERT_TRUE(database.AddCopy(database.GetItem(copiedModel), database, again));
    EXPECT_EQ("ply bytes of the skull", ReadPayload(database, again));
}

TEST(CModelDatabaseLockTest, EveryOperationHoldsTheLockUnderItsName)
{
    TempFolder folder;
    const std::string path = folder.File("locks.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("locks", path));
    CLockRecordingDatabase database;
    ASSERT_TRUE(database.Open(path));
    // Filled by the first case and read by the last: the lambdas capture by reference, so each
    // sees the value at the time it runs.
    int group = 0;
    const int model = AddModel(database, "skull", "ply");
    struct Case
    {
        const char* label;
        std::function<void()> run;
    };
    // The order matters. GroupItems puts the model into a new "Group 1", SetParent then has a real
    // move to make, and Ungroup finds that group by name. Each label is the owner expected for the
    // whole operation, including any steps it hands to other methods.
    const Case cases[] = {
        {"CModelDatabase::AddGroup", [&] { database.AddGroup("g", 0, group); }},
        // A new name is what the write-back has to write (with nothing to write it writes nothing).
        {"CModelDatabase::UpdateFile",
         [&]
         {
             database.SetName("renamed");
             database.UpdateFile();
         }},
        {"CModelDatabase::GetFileData",
         [&]
         {
             Toolbox::CMemoryFile data;
             database.GetFileData(model, data);
         }},
        {"CModelDatabase::SetFileData",
         [&]
         {
             Toolbox::CMemoryFile data;
             FillStream(data, "new mesh");
             database.SetFileData(model, data);
         }},
        {"CModelDatabase::GroupItems",
         [&]
         {
             int id = 0;
             database.GroupItems({model}, id);
         }},
        {"CModelDatabase::SetParent", [&] { database.SetParent(model, 0); }},
        {"CModelDatabase::Ungroup", [&] { database.Ungroup(database.FindItem("Group 1", 0, false)); }},
        {"CModelDatabase::ImportModel", [&] { AddModel(database, "jaw", "ply"); }},
        {"CModelDatabase::DeleteItem", [&] { database.DeleteItem(group); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Drops what Open, the first import and the earlier cases recorded.
        database.owners.clear();
        c.run();
        // Equality with a one-entry set checks two things: the operation did touch the file
        // through a recorded method, and no such access ran under another name.
        EXPECT_EQ(std::set<std::string>{c.label}, database.owners);
        EXPECT_FALSE(database.GetLock()->IsLocked());
    }
}

// A project whose largest item id is taken makes no new item and moves none; deleting still works.
TEST(CModelDatabaseIdTest, LargestIdTaken)
{
    FileBytes file;
    // The room is exactly as long as the payload of "a.txt" with one byte of data, so there is no
    // slack for larger data later.
    const auto room = static_cast<int>(FileBytes::PayloadLength("a.txt", "a"));
    // 0x7FFFFFFF is the largest 32-bit int, so one more than the highest id in use cannot be
    // represented.
    file.Header("ids", 2)
        .Item(0x7FFFFFFF, CModelDatabase::kTypeDocument, "a.txt", 0, room)
        .FilePayload("a.txt", "a", room)
        .Item(3, CModelDatabase::kTypeGroup, "g", 0, 0);
    TempFolder folder;
    const std::string path = folder.File("ids.tess");
    CModelDatabase database;
    std::string message;
    ASSERT_TRUE(OpenBytes(database, path, file.Get(), message));
    int id = 0;
    EXPECT_FALSE(database.AddGroup("new", 0, id));
    EXPECT_NE(std::string::npos, database.GetLastError().find("no item ids left"));
    Toolbox::CMemoryFile source;
    // 500 bytes do not fit the document's room, so the data would have to move. The call has to
    // fail and leave the old payload, which is read back after reopening.
    FillStream(source, std::string(500, 'x'));
    EXPECT_FALSE(database.SetFileData(0x7FFFFFFF, source));
    EXPECT_TRUE(database.DeleteItem(3));
    database.Close();
    ASSERT_TRUE(database.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
    EXPECT_EQ("", message);
    EXPECT_EQ("a", ReadPayload(database, 0x7FFFFFFF));
    // The deleted group's room kept its id, as a hole.
    EXPECT_EQ(CModelDatabase::kTypeHole, database.GetItem(3).GetType());
    EXPECT_EQ(std::vector<int>{0x7FFFFFFF}, database.GetChildren(0));
}

// A tree far deeper than any stack: every walk over it is iterative, and deleting its root is linear.
TEST(CModelDatabaseDepthTest, HundredThousandNestedGroups)
{
    constexpr int kDepth = 100000;
    FileBytes file;
    file.Header("deep", kDepth);
    // Each group's parent is the id before it, so group 1 is at the top level and group 100000 is
    // the deepest.
    for (int id = 1; id <= kDepth; ++id)
        file.Item(id, CModelDatabase::kTypeGroup, "g" + std::to_string(id), id - 1, 0);
    TempFolder folder;
    const std::string path = folder.File("deep.tess");
    CModelDatabase database;
    std::string message;
    ASSERT_TRUE(OpenBytes(database, path, file.Get(), message));
    std::vector<int> below;
    database.GetDescendants(1, below);
    EXPECT_EQ(static_cast<std::size_t>(kDepth - 1), below.size());
    EXPECT_EQ(kDepth, database.FindEnclosingGroup(kDepth));
    EXPECT_EQ(kDepth, database.FindItem("G100000", 1, true));
    // Group 100000 lies below group 1, so the loop check has to cover the full depth of the chain
    // before it can refuse.
    EXPECT_FALSE(database.SetParent(1, kDepth));
    // Takes groups 2 to 100000 with it. What remains is group 1 and a single hole, both in memory
    // and after reopening.
    ASSERT_TRUE(database.DeleteItem(2));
    EXPECT_EQ(2u, database.GetItems().size());
    database.Close();
    ASSERT_TRUE(database.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message));
    EXPECT_EQ("", message);
    ASSERT_EQ(2u, database.GetItems().size());
    // The 99999 deleted groups, each without payload, give up 116 bytes apiece, and 116 of these
    // stay in use for the hole's own entry: 11599884 - 116 = 11599768 bytes of room.
    EXPECT_EQ(static_cast<unsigned>((kDepth - 1) * 116 - 116), database.GetItems()[1]->GetReservedSize());
}
