// When the project tree's commands are enabled, by selection, flags and pane contents.
#include "project/CModelDatabase.h"
#include "project/FirstFreeName.h"
#include "project/TreeCommandRules.h"

#include "ProjectTestSupport.h"

using namespace TreeCommandRules;

namespace
{
// An item is given by its id and its type; the root has zero for both. The other ids merely differ
// from one another, and no database stands behind them.
constexpr CSelectedItem aRoot{0, 0};
constexpr CSelectedItem aModel{1, CModelDatabase::kTypeModel};
constexpr CSelectedItem aPointSet{2, CModelDatabase::kTypePoints};
constexpr CSelectedItem aDocument{3, CModelDatabase::kTypeDocument};
constexpr CSelectedItem aGroup{4, CModelDatabase::kTypeGroup};
constexpr CSelectedItem aTree{5, CModelDatabase::kTypeTree};

// All that is not the selection keeps its default, so nothing is busy, loading or read-only unless
// a test sets it afterwards.
CState Selecting(std::vector<CSelectedItem> items)
{
    CState state;
    state.selection = std::move(items);
    return state;
}
} // namespace

TEST(TreeCommandRulesTest, SelectionRules)
{
    struct Case
    {
        int command;
        std::vector<CSelectedItem> selection;
        bool enabled;
    };
    // Several rows list aModel twice to stand for two models. The entries carry the same id, so
    // the rules have to go by the number and types of the entries. For most commands the rows come
    // in pairs, a selection that enables the command beside one that just misses: grouping, for
    // example, is refused for one item and offered for two.
    const Case cases[] = {
        {kDelete, {}, false},
        {kDelete, {aRoot}, true},
        {TreeCommandRules::kGroup, {aModel}, false},
        {TreeCommandRules::kGroup, {aModel, aPointSet}, true},
        {kUngroup, {aGroup}, true},
        {kUngroup, {aModel}, false},
        {kUngroup, {aGroup, aModel}, false},
        {kRename, {aModel}, true},
        {kRename, {aPointSet}, true},
        {kRename, {aGroup}, true},
        {kRename, {aTree}, true},
        {kRename, {aDocument}, false},
        {kRename, {aRoot}, false},
        {kLoadIntoA, {aModel}, true},
        {kLoadIntoB, {aPointSet}, true},
        {kLoadIntoA, {aGroup}, false},
        {kLoadIntoA, {aModel, aPointSet}, false},
        {kLoadIntoB, {aRoot}, false},
        {kPrimitiveGrouping, {aPointSet}, true},
        {kPrimitiveGrouping, {aGroup}, false},
        {kPrimitiveGrouping, {aModel, aModel}, false},
        {kOpenItem, {aModel}, true},
        {kOpenItem, {aDocument}, true},
        {kOpenItem, {aTree}, true},
        {kOpenItem, {aPointSet}, false},
        {kImport, {}, true},
        {kIntoProject, {aGroup, aModel}, true},
        {kExport, {aModel}, true},
        {kExport, {aRoot}, true},
        {kExport, {}, false},
        {kSpeciesAverage, {aModel, aModel}, true},
        {kSpeciesAverage, {aGroup, aModel, aPointSet, aModel}, true},
        // Too few models: enabled, so that choosing it says what to select.
        {kSpeciesAverage, {aModel, aPointSet}, true},
        {kSpeciesAverage, {aModel}, true},
        {kSpeciesAverage, {aRoot}, true},
        {kSpeciesAverage, {}, true},
        {kNewTree, {}, true},
        {kNewTree, {aModel, aGroup}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.enabled, IsEnabled(c.command, Selecting(c.selection)))
            << c.command << " with " << c.selection.size() << " selected";
}

TEST(TreeCommandRulesTest, BusyAndLoadingBlockWhatChangesTheProject)
{
    // The loop runs over pointers to the flags, so each is set alone in a fresh state. A rule that
    // looked at only one of the panes would fail for the other.
    for (const auto blocked : {&CState::busy, &CState::loadingA, &CState::loadingB})
    {
        // Two items, because grouping is off for a single one even when nothing is blocked, and
        // the check would then prove nothing.
        CState state = Selecting({aModel, aPointSet});
        state.*blocked = true;
        for (int command : {kDelete, TreeCommandRules::kGroup, kImport, kIntoProject})
            EXPECT_FALSE(IsEnabled(command, state)) << command;
        // Now a single model, since loading into a pane is refused for two items whether or not a
        // flag is set.
        state.selection = {aModel};
        for (int command : {kLoadIntoA, kLoadIntoB, kRename, kOpenItem, kExport, kPrimitiveGrouping})
            EXPECT_FALSE(IsEnabled(command, state)) << command;
        // The species average is offered for any selection in the table above, even an empty one,
        // so only the flag can turn it off here.
        state.selection = {aModel, aModel};
        EXPECT_FALSE(IsEnabled(kSpeciesAverage, state));
    }
    CState readOnly = Selecting({aModel});
    readOnly.readOnly = true;
    // The edits stay offered on a read-only project: each says why it cannot be stored.
    EXPECT_TRUE(IsEnabled(kDelete, readOnly));
    EXPECT_TRUE(IsEnabled(kRename, readOnly));
    EXPECT_TRUE(IsEnabled(kImport, readOnly));
    EXPECT_TRUE(IsEnabled(kLoadIntoA, readOnly));
    EXPECT_TRUE(IsEnabled(kExport, readOnly));
}

TEST(TreeCommandRulesTest, PaneCMeshesEnableImportFromC)
{
    CState state;
    EXPECT_FALSE(IsEnabled(kImportBlueSurface, state));
    // Blue vertices alone are enough to import the blue surface; importing both as one also needs
    // red ones, which follow below.
    state.blueVertices = 10;
    EXPECT_TRUE(IsEnabled(kImportBlueSurface, state));
    EXPECT_FALSE(IsEnabled(kImportBothAsOne, state));
    state.redVertices = 4;
    EXPECT_TRUE(IsEnabled(kImportBothAsOne, state));
    // Colours go to a mesh of exactly as many vertices.
    state.verticesA = 10;
    // Pane A matches the 10 blue vertices and pane B misses them by one. The 4 red vertices do not
    // enter into it: neither 4 nor the sum of 14 would fit pane A.
    state.verticesB = 9;
    EXPECT_TRUE(IsEnabled(kAppendMeshColorToA, state));
    EXPECT_FALSE(IsEnabled(kAppendMeshColorToB, state));
}

// Reflect A and B need a stored specimen in their pane, Retrodeform one in either; nothing while blocked.
TEST(TreeCommandRulesTest, PaneSourcesEnableReflectAndRetrodeform)
{
    struct Case
    {
        bool sourceA;
        bool sourceB;
        bool reflectA;
        bool reflectB;
        bool retrodeform;
    };
    // All four combinations of the two sources. Each reflect command follows its own pane, and
    // retrodeforming is on as soon as either pane has a source.
    const Case cases[] = {
        {false, false, false, false, false},
        {true, false, true, false, true},
        {false, true, false, true, true},
        {true, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        // The selection stays empty, so these commands are shown to depend on the panes and not on
        // what is chosen in the tree.
        CState state;
        state.sourceA = c.sourceA;
        state.sourceB = c.sourceB;
        EXPECT_EQ(c.reflectA, IsEnabled(kReflectA, state)) << c.sourceA << c.sourceB;
        EXPECT_EQ(c.reflectB, IsEnabled(kReflectB, state)) << c.sourceA << c.sourceB;
        EXPECT_EQ(c.retrodeform, IsEnabled(kRetrodeform, state)) << c.sourceA << c.sourceB;
        for (const auto blocked : {&CState::busy, &CState::loadingA, &CState::loadingB})
        {
            // A copy is taken for each flag, so that flags do not add up. The last row of the
            // table is the strictest here, as all three commands would be on without the flag.
            CState blockedState = state;
            blockedState.*blocked = true;
            for (int command : {kReflectA, kReflectB, kRetrodeform})
                EXPECT_FALSE(IsEnabled(command, blockedState)) << command;
        }
    }
}

TEST(FirstFreeNameTest, TakesTheFirstNumberNoItemCarries)
{
    ProjectTest::TempFolder folder;
    const std::string path = folder.File("names.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("names", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    int id = 0;
    // The lower-case name still takes number 1 from "Model%d", so names are compared without
    // regard to case.
    ASSERT_TRUE(database.AddGroup("model1", 0, id));
    // Number 3 is taken and 2 is left free, so the expected "Model2" shows that the first gap is
    // used, not the number after the highest.
    ASSERT_TRUE(database.AddGroup("Model3", 0, id));
    EXPECT_EQ("Model2", FirstFreeName(database, "Model%d", 9999));
    // The last argument is the highest number tried. With a limit of 1 the only candidate is
    // already taken, yet it is returned all the same, so a caller cannot assume that the name it
    // gets is free.
    EXPECT_EQ("Model1", FirstFreeName(database, "Model%d", 1));
}
