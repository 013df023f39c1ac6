/*
 * Replays scroll messages from tables through the selection slider's state and checks the band
 * that comes back from each. A case gets a fresh state and a starting band; every step passes in
 * the band the previous step returned, while the state itself carries the anchor of a shift
 * selection from step to step. The second test covers the range read from a band, or from the
 * thumb when the band is empty.
 */
#include "morphometrics/CSelectionSliderState.h"

#include <gtest/gtest.h>

namespace
{

using State = CSelectionSliderState;
using Band = State::CBand;

struct Step
{
    int code;
    int position;
    bool shift;
    // An empty pair of braces stands for the default band, meaning no selection.
    Band expected;
};

struct Case
{
    const char* name;
    Band start;
    std::vector<Step> steps;
};

constexpr int kLine = 1;
constexpr int kPage = 10;

} // namespace

TEST(CSelectionSliderStateTest, ScrollCodesWithAndWithoutShift)
{
    // On a shift step without an anchor, the old thumb position is worked out from the step: line
    // down to 11 gives 11 - 1 = 10 and the band 10 to 11, page up to 30 gives 30 + 10 = 40 and the
    // band 30 to 40. A page down to 1 afterwards still spans from the anchor 10.
    const Case cases[] = {
        {"PlainDragRemovesTheBand",
         {0, 180},
         {{State::kThumbTrack, 40, false, {}},
          {State::kThumbTrack, 45, false, {}},
          {State::kEndTrack, 45, false, {}}}},
        {"ShiftDragSpansFromWhereItBegan",
         {},
         {{State::kThumbTrack, 20, true, {20, 20}},
          {State::kThumbTrack, 60, true, {20, 60}},
          {State::kThumbTrack, 5, true, {5, 20}}}},
        {"ShiftLineAndPageStepsStartBeforeTheStep",
         {},
         {{State::kLineDown, 11, true, {10, 11}}, {State::kPageDown, 1, true, {1, 10}}}},
        {"ShiftPageUpStartsAboveTheThumb", {}, {{State::kPageUp, 30, true, {30, 40}}}},
        {"ReleaseWithShiftKeepsTheAnchor",
         {},
         {{State::kThumbTrack, 20, true, {20, 20}},
          {State::kThumbTrack, 50, true, {20, 50}},
          {State::kEndTrack, 50, true, {20, 50}},
          {State::kThumbTrack, 70, true, {20, 70}}}},
        {"ReleaseWithoutShiftDropsTheAnchor",
         {},
         {{State::kThumbTrack, 20, true, {20, 20}},
          {State::kEndTrack, 20, false, {20, 20}},
          {State::kThumbTrack, 30, true, {30, 30}}}},
        {"TopAndBottomChangeNothing",
         {3, 9},
         {{State::kTop, 0, true, {3, 9}}, {State::kBottom, 9, false, {3, 9}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        State state;
        Band band = c.start;
        for (const Step& step : c.steps)
        {
            band = state.OnScroll(step.code, step.position, kLine, kPage, step.shift, band);
            EXPECT_EQ(step.expected.minimum, band.minimum) << "code " << step.code << " at " << step.position;
            EXPECT_EQ(step.expected.maximum, band.maximum) << "code " << step.code << " at " << step.position;
        }
    }
}

TEST(CSelectionSliderStateTest, RangeIsTheBandOrTheThumbTwice)
{
    EXPECT_EQ((Band{45, 45}), State::RangeOf(Band{}, 45));
    // A band that is set wins over the thumb, even with the thumb at one of its ends.
    EXPECT_EQ((Band{-90, 90}), State::RangeOf(Band{-90, 90}, 90));
}
