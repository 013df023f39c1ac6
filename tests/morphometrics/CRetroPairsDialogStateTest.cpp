/*
 * Checks the state behind a dialog without opening a window, by feeding it up to two panes of
 * landmark data and reading back its items, radio buttons, highlights and method. Dimensions
 * builds the data and empties chosen dimensions, which the state then leaves out, so item
 * positions and dimension numbers can differ. The panes hold pointers to local data, which must
 * outlive the calls that use the state.
 */
#include "landmarks/CLandmarkData.h"
#include "morphometrics/CRetroPairsDialogState.h"

#include <gtest/gtest.h>

namespace
{

using State = CRetroPairsDialogState;

// count dimensions between fresh points; the dimensions listed in incomplete are emptied.
CLandmarkData Dimensions(int count, std::vector<int> incomplete = {})
{
    // Dimension k joins points 2k and 2k + 1 at (0, k) and (1, k). No two points coincide, and the
    // numbering relies on the points getting consecutive indices.
    CLandmarkData data;
    for (int k = 0; k < count; ++k)
    {
        for (int side = 0; side < 2; ++side)
        {
            CLandmarkPoint point;
            point.position = Toolbox::CPoint<float>(float(side), float(k), 0);
            data.FindOrAddPoint(point, -1.0f);
        }
        data.AddDimension(2 * k, 2 * k + 1);
    }
    std::vector<int> orphans;
    for (int index : incomplete)
        data.ClearDimension(index, orphans);
    return data;
}

std::vector<int> DimensionsOf(const State& state)
{
    std::vector<int> dimensions;
    for (const State::CItem& item : state.GetItems())
        dimensions.push_back(item.dimension);
    return dimensions;
}

} // namespace

TEST(CRetroPairsDialogStateTest, ListsTheCheckedPanesCompleteDimensions)
{
    const CLandmarkData a = Dimensions(3, {1});
    const CLandmarkData b = Dimensions(6);
    const State::CPane paneA{&a, "skull.ply"};
    const State::CPane paneB{&b, "jaw.ply"};
    State state;
    state.Initialise(&paneA, &paneB);
    EXPECT_TRUE(state.IsPaneAChecked());
    EXPECT_EQ("A - skull.ply", state.GetRadioText(true));
    EXPECT_EQ("B - jaw.ply", state.GetRadioText(false));
    EXPECT_EQ((std::vector<int>{0, 2}), DimensionsOf(state)) << "incomplete dimension 1 is left out";
    EXPECT_EQ("Dim 3", state.GetItems()[1].text) << "numbered from 1, as the primitives dialog numbers them";
    EXPECT_EQ(State::kSingleAxis, state.GetMethodCode());
    EXPECT_FALSE(state.IsAdvancedEnabled());

    // Only pane B holds a mesh.
    state.Refresh(nullptr, &paneB);
    EXPECT_FALSE(state.IsRadioEnabled(true));
    EXPECT_TRUE(state.IsRadioEnabled(false));
    EXPECT_FALSE(state.IsPaneAChecked());
    EXPECT_EQ("A", state.GetRadioText(true));
    EXPECT_EQ(6u, state.GetItems().size());
    // Pane B reads as 1; -1 means that no pane is there, as in MethodRadios.
    EXPECT_EQ(1, state.GetCurrentPane());
}

TEST(CRetroPairsDialogStateTest, SelectionHighlightsAndEnablesOkFromFour)
{
    const CLandmarkData a = Dimensions(6, {0});
    const CLandmarkData b = Dimensions(5);
    const State::CPane paneA{&a, "a"};
    const State::CPane paneB{&b, "b"};
    State state;
    state.Initialise(&paneA, &paneB);
    // Selections are positions in the list, highlights are dimensions. With dimension 0 emptied,
    // items 0, 2 and 4 stand for dimensions 1, 3 and 5; three are one short of what OK needs.
    state.SelectItems({0, 2, 4});
    EXPECT_FALSE(state.IsOkEnabled());
    EXPECT_EQ((std::vector<int>{1, 3, 5}), state.GetHighlights(true));
    state.SelectItems({0, 1, 2, 4});
    EXPECT_TRUE(state.IsOkEnabled());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 5}), state.GetHighlights(true));
    EXPECT_TRUE(state.GetHighlights(false).empty());

    // Switching the pane clears both panes' highlights and the selection.
    state.ChoosePane(false);
    EXPECT_TRUE(state.GetHighlights(true).empty());
    EXPECT_FALSE(state.IsOkEnabled());
    // b has no emptied dimension, so positions equal dimensions here, and the highlights keep the
    // order of selection.
    state.SelectItems({4, 3, 2, 1});
    EXPECT_EQ((std::vector<int>{4, 3, 2, 1}), state.GetHighlights(false));
    state.Cancel();
    EXPECT_TRUE(state.GetHighlights(false).empty());
}

TEST(CRetroPairsDialogStateTest, MethodRadios)
{
    State state;
    state.Initialise(nullptr, nullptr);
    EXPECT_EQ(-1, state.GetCurrentPane());
    EXPECT_TRUE(state.GetItems().empty());
    const struct
    {
        int radio;
        int code;
        bool advanced;
    } cases[] = {{State::kMotani, 0, true}, {State::kClosedForm, 1, false}, {State::kSingleAxis, 2, false}};
    // One state runs through all cases, so the advanced flag must also turn off again after
    // kMotani turned it on.
    for (const auto& c : cases)
    {
        state.ChooseMethod(c.radio);
        EXPECT_EQ(c.code, state.GetMethodCode());
        EXPECT_EQ(c.advanced, state.IsAdvancedEnabled());
    }
}
