// The grouping dialogs' logic: the landmark grouping dialog, the select-group dialog and the collection
// of a group's primitives.

#include "FakeLandmarkPane.h"
#include "LandmarkTestSupport.h"

#include "landmarks/CLandmarkGroupingLogic.h"
#include "landmarks/CSelectGroupLogic.h"
#include "landmarks/CollectGroupPrimitives.h"

using namespace LandmarkTest;
using Rows = std::vector<std::string>;
using Ints = std::vector<int>;

namespace
{

// Three single points, two curves, one patch and one flexible patch, the second single point emptied.
CLandmarkData GroupingSet()
{
    // The indices handed out below run from 0 to 26, so no two primitives share a point, and the
    // last three points belong to none.
    CLandmarkData set = SetWithPoints(30);
    for (int i = 0; i < 3; ++i)
        set.AddSinglePoint(i);
    set.AddCurve(3, 4, 5);
    set.AddCurve(6, 7, 8);
    set.AddPatch({9, 10, 11, 12, 13, 14, 15, 16, 17});
    set.AddFlexiblePatch({18, 19, 20, 21, 22, 23, 24, 25, 26});
    std::vector<int> orphans;
    // Clearing empties the primitive but keeps its slot. The third single point is therefore still
    // "s3" with index 2, and "s2" is what the lists must leave out. The orphans output is not
    // needed here.
    set.ClearSinglePoint(1, orphans);
    return set;
}

// Each test starts with a set that has primitives but no groups. The logic works on the fixture's
// own set through a pointer, so tests check an edit both in the dialog's rows and in the set
// itself.
class GroupingLogicTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The set must be filled before Initialize, because the first primitive rows and the
        // automatic first group are made from what it holds at that moment.
        set = GroupingSet();
        logic.Initialize(&set, &preview);
    }

    CLandmarkData set;
    FakeLandmarkPane preview;
    CLandmarkGroupingLogic logic;
};

} // namespace

TEST(CollectGroupPrimitivesTest, GroupsAndAllPrimitivesAsATable)
{
    CLandmarkData set = GroupingSet();
    const int g1 = set.AddGroup();
    const int g2 = set.AddGroup();
    // Labels count from 1 and the collected indices from 0: "s1" is single point 0 and "c2" is
    // curve 1. The flexible patch joins the group only to show that collecting passes over it.
    set.AssignGroup({"s1", "f1", "c2"}, g1);
    set.AssignGroup({"p1", "s3"}, g2);
    struct Case
    {
        const char* name;
        Ints ids;
        Ints singles, curves, patches;
    };
    // An id of -1 stands for all complete primitives and ends the walk. For {g2, -1, g1}, g2 gives
    // single 2 and patch 0, then -1 appends singles 0 and 2, curves 0 and 1 and patch 0 again.
    // Repeats are kept, and g1 is not reached, or a further 0 and 1 would follow.
    const Case cases[] = {{"no ids", {}, {}, {}, {}},
                          {"one group, flexible patch skipped", {g1}, {0}, {1}, {}},
                          {"two groups in order", {g2, g1}, {2, 0}, {1}, {0}},
                          {"all complete primitives", {-1}, {0, 2}, {0, 1}, {0}},
                          {"stop at the first -1", {g2, -1, g1}, {2, 0, 2}, {0, 1}, {0, 0}},
                          {"unknown group", {77}, {}, {}, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPrimitiveSelection selection;
        // A leftover entry is planted so that the last check proves the list is emptied, not
        // merely left alone.
        selection.flexiblePatches = {5};
        // The result is true even for no ids or an unknown group, so callers have to look at the
        // lists to learn that nothing was found.
        EXPECT_TRUE(CollectGroupPrimitives(set, c.ids, selection));
        EXPECT_EQ(c.singles, selection.singlePoints);
        EXPECT_EQ(c.curves, selection.curves);
        EXPECT_EQ(c.patches, selection.patches);
        EXPECT_TRUE(selection.flexiblePatches.empty());
    }
}

TEST_F(GroupingLogicTest, SpecimenWithoutGroupsGetsItsFirstGroupAtOnce)
{
    ASSERT_EQ(1u, logic.GetGroups().size());
    EXPECT_EQ(1, logic.GetGroups()[0].id);
    EXPECT_EQ("Group 1", logic.GetGroups()[0].name);
    EXPECT_EQ(0, logic.GetGroupSelection());
    EXPECT_EQ("Group 1", logic.GetEditText());
    EXPECT_TRUE(logic.IsEditTextSelected());
    // Rows run through single points, curves, patches and flexible patches in that order, without
    // the emptied s2. Row numbers thus differ from primitive indices: s3 is row 1 but single point
    // 2.
    EXPECT_EQ((Rows{"s1", "s3", "c1", "c2", "p1", "f1"}), logic.GetPrimitiveRows());
    EXPECT_TRUE(logic.GetMemberRows().empty());
    EXPECT_FALSE(logic.IsAddEnabled());
    EXPECT_FALSE(logic.IsRemoveEnabled());
}

TEST_F(GroupingLogicTest, ArrowsMoveSelectedPrimitivesInAndOutOfTheGroup)
{
    logic.SelectPrimitives({3, 5}); // c2, f1
    EXPECT_TRUE(logic.IsAddEnabled());
    // The preview receives indices within a primitive kind, not row numbers: row 3 becomes curve
    // 1.
    EXPECT_EQ(Ints{1}, preview.curveList) << "c2 highlights the second curve";
    EXPECT_TRUE(preview.singleList.empty());
    logic.AddToGroup();
    EXPECT_EQ((Rows{"s1", "s3", "c1", "p1"}), logic.GetPrimitiveRows());
    EXPECT_EQ((Rows{"c2", "f1"}), logic.GetMemberRows());
    // The primitives just moved are selected in their new list, so the opposite arrow could take
    // them straight back.
    EXPECT_EQ((std::set<int>{0, 1}), logic.GetMemberSelection());
    EXPECT_EQ(1, set.GetCurve(1).GetGroupId());
    EXPECT_EQ(Ints{1}, preview.curveList) << "the selected members are highlighted";

    // Selecting in one list clears the other and its button.
    logic.SelectMembers({0});
    EXPECT_TRUE(logic.IsRemoveEnabled());
    logic.SelectPrimitives({0});
    EXPECT_TRUE(logic.GetMemberSelection().empty());
    EXPECT_FALSE(logic.IsRemoveEnabled());
    EXPECT_EQ(Ints{0}, preview.singleList);
    logic.SelectMembers({1});
    EXPECT_TRUE(logic.GetPrimitiveSelection().empty());
    EXPECT_FALSE(logic.IsAddEnabled());

    // Member row 1 is f1, so c2 stays behind and the flexible patch returns to -1, the value for
    // no group.
    logic.RemoveFromGroup();
    EXPECT_EQ((Rows{"c2"}), logic.GetMemberRows());
    EXPECT_EQ(-1, set.GetFlexiblePatch(0).GetGroupId());
}

TEST_F(GroupingLogicTest, RenameIsCaseSensitiveAndDeletingTheOnlyGroupMakesANewOne)
{
    logic.RenameGroup("Group 1");
    EXPECT_EQ("Group 1", set.GetGroupName(1));
    // A name that differs only in case counts as a new name and is stored.
    logic.RenameGroup("group 1");
    EXPECT_EQ("group 1", set.GetGroupName(1));
    EXPECT_EQ("group 1", logic.GetGroups()[0].name);
    logic.RenameGroup("Skull base");
    EXPECT_EQ("Skull base", set.GetGroupName(1));

    logic.NewGroup();
    ASSERT_EQ(2u, logic.GetGroups().size());
    // The selection is a position in the group list, while the id is the number stored in the
    // primitives: the new group has position 1 and id 2.
    EXPECT_EQ(1, logic.GetGroupSelection());
    EXPECT_EQ(2, logic.GetGroups()[1].id);
    logic.SelectPrimitives({0});
    logic.AddToGroup();
    // The new group is still the selected one, so it is deleted, and its member s1 falls back to
    // no group instead of keeping a dead id.
    logic.DeleteGroup();
    EXPECT_EQ(1, set.GetNumberOfGroups());
    EXPECT_EQ(-1, set.GetSinglePoint(0).GetGroupId());

    // This deletes "Skull base", the last group. The replacement starts again at id 1 with the
    // default name, so the dialog always has a group to show here.
    logic.DeleteGroup();
    ASSERT_EQ(1u, logic.GetGroups().size()) << "a fresh group takes the place of the last one";
    EXPECT_EQ(1, logic.GetGroups()[0].id);
    EXPECT_EQ("Group 1", logic.GetGroups()[0].name);
}

TEST(SelectGroupLogicTest, AllPrimitivesFirstAndOkFollowsTheSelection)
{
    CLandmarkData set = GroupingSet();
    const int g1 = set.AddGroup();
    set.SetGroupName(g1, "Face");
    set.AssignGroup({"s1", "f1"}, g1);
    FakeLandmarkPane preview;
    CSelectGroupLogic logic;
    // The last argument holds the ids to preselect; -1 picks row 0, the entry for all primitives.
    logic.Initialize(set, &preview, {-1});
    ASSERT_EQ(2u, logic.GetEntries().size());
    EXPECT_EQ("All Landmark Primitives", logic.GetEntries()[0].name);
    EXPECT_EQ("Face", logic.GetEntries()[1].name);
    EXPECT_EQ(std::set<int>{0}, logic.GetSelectedRows());
    EXPECT_TRUE(logic.IsOkEnabled());
    EXPECT_EQ((Ints{0, 2}), preview.singleList);

    logic.SetSelection({});
    EXPECT_FALSE(logic.IsOkEnabled());
    EXPECT_TRUE(logic.GetGroupIds().empty());
    EXPECT_TRUE(logic.GetSelection().singlePoints.empty());
    EXPECT_TRUE(preview.singleList.empty());

    // Row 0 is taken by the entry for all primitives, so the first group is row 1. Its member f1
    // is left out of the selection.
    logic.SetSelection({1});
    EXPECT_EQ(Ints{g1}, logic.GetGroupIds());
    EXPECT_EQ(Ints{0}, logic.GetSelection().singlePoints);
    EXPECT_TRUE(logic.GetSelection().flexiblePatches.empty());

    // Row 0 absorbs the other rows: the ids shrink to -1 alone, and single point 0 is not listed a
    // second time for "Face".
    logic.SetSelection({0, 1});
    EXPECT_EQ(Ints{-1}, logic.GetGroupIds());
    EXPECT_EQ((Ints{0, 2}), logic.GetSelection().singlePoints);
    EXPECT_EQ((Ints{0, 1}), logic.GetSelection().curves);

    CSelectGroupLogic chosen;
    // The dialog logic also runs without a preview, and a group id is turned back into its row.
    chosen.Initialize(set, nullptr, {g1});
    EXPECT_EQ(std::set<int>{1}, chosen.GetSelectedRows());
}
