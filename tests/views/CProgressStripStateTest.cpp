#include "views/CProgressStripState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{

TEST(CProgressStripStateTest, RunShowsPositionAndRemainingTimeThenEnds)
{
    CProgressStripState strip;
    strip.Update(0, 100, 1000);
    EXPECT_TRUE(strip.GetDisplay().cancelEnabled);
    EXPECT_EQ(0, strip.GetDisplay().position);
    EXPECT_TRUE(strip.IsRunning());
    strip.Update(50, 100, 3000); // two seconds later
    EXPECT_EQ(500, strip.GetDisplay().position);
    EXPECT_EQ("  2.0 sec(s) remaining", strip.GetDisplay().text);
    strip.Update(100, 100, 5000);
    EXPECT_EQ(0, strip.GetDisplay().position);
    EXPECT_EQ("", strip.GetDisplay().text);
    EXPECT_FALSE(strip.GetDisplay().cancelEnabled);
    EXPECT_FALSE(strip.IsRunning());
    EXPECT_TRUE(strip.IsCancelEventSet());
}

TEST(CProgressStripStateTest, TextChangesOnlyWhenTheEstimateCrossesHalfASecond)
{
    CProgressStripState strip;
    strip.Update(0, 1000, 1000);
    strip.Update(100, 1000, 1100); // 900 ms left
    EXPECT_EQ("  0.9 sec(s) remaining", strip.GetDisplay().text);
    strip.Update(125, 1000, 1125); // 875 ms: the same half second
    EXPECT_EQ(125, strip.GetDisplay().position);
    EXPECT_EQ("  0.9 sec(s) remaining", strip.GetDisplay().text);
    strip.Update(125, 1000, 1500); // the same step later, over 300 ms past due: the estimate rises
    EXPECT_EQ("  1.1 sec(s) remaining", strip.GetDisplay().text);
}

// A step that takes long (a mesh's field among few) raises the time left while it runs: reports of the same
// step never leave a figure far below what is left.
TEST(CProgressStripStateTest, TheTimeLeftMovesWhileAStepRuns)
{
    CProgressStripState strip;
    strip.Update(0, 4, 1000);
    strip.Update(3, 4, 4000); // 1 s a step so far: 1 s left
    EXPECT_EQ("  1.0 sec(s) remaining", strip.GetDisplay().text);
    strip.Update(3, 4, 13000); // the last step has taken 9 s already, 8 s longer than the others took
    EXPECT_EQ("  8.0 sec(s) remaining", strip.GetDisplay().text);
}

// Work that reports its start more than once before it moves on (a species average's first step and its
// inner work) is timed from the first report, and a Cancel pressed meanwhile stays pressed.
TEST(CProgressStripStateTest, AStartReportedAgainIsNoNewStart)
{
    CProgressStripState strip;
    strip.Update(0, 1000, 1000);
    strip.Cancel();
    strip.Update(0, 1000, 5000); // 4 s at the start
    EXPECT_FALSE(strip.IsCancelEventSet());
    EXPECT_FALSE(strip.GetDisplay().cancelEnabled);
    strip.Update(100, 1000, 6000); // 100 steps in 5 s: 45 s left, not 9
    EXPECT_EQ("  45.0 sec(s) remaining", strip.GetDisplay().text);
}

// A run of steps at the given durations (ms), reported as each ends, the strip ticked every 250 ms: the
// time shown at each tick against the time truly left.
struct CTickedRun
{
    std::vector<std::uint32_t> shown, left; // ms, at each tick once an estimate shows
    std::vector<std::string> texts;
    std::vector<std::size_t> steps; // the step running at each tick

    // The first and the last tick of step.
    std::pair<std::size_t, std::size_t> TicksOf(std::size_t step) const
    {
        const auto first = std::find(steps.begin(), steps.end(), step);
        const auto last = std::find(first, steps.end(), step + 1);
        return {static_cast<std::size_t>(first - steps.begin()), static_cast<std::size_t>(last - steps.begin()) - 1};
    }
    // Whether the text stayed the same over a second of ticks somewhere.
    bool StoodStill() const
    {
        for (std::size_t i = 4; i < texts.size(); ++i)
            if (std::all_of(texts.begin() + static_cast<std::ptrdiff_t>(i - 4), texts.begin() + static_cast<std::ptrdiff_t>(i + 1),
                            [&](const std::string& text) { return text == texts[i]; }))
                return true;
        return false;
    }
};

CTickedRun RunTicked(const std::vector<std::uint32_t>& durations)
{
    CTickedRun run;
    CProgressStripState strip;
    const int total = static_cast<int>(durations.size());
    std::uint32_t end = 1000;
    for (const std::uint32_t d : durations)
        end += d;
    std::uint32_t now = 1000;
    strip.Update(0, total, now);
    for (int step = 0; step < total; ++step)
    {
        const std::uint32_t stepEnd = now + durations[static_cast<std::size_t>(step)];
        for (now += 250; now < stepEnd; now += 250)
        {
            strip.Tick(now);
            if (strip.Estimate(now) < 0)
                continue;
            run.shown.push_back(static_cast<std::uint32_t>(strip.Estimate(now)));
            run.left.push_back(end - now);
            run.texts.push_back(strip.GetDisplay().text);
            run.steps.push_back(static_cast<std::size_t>(step));
        }
        now = stepEnd;
        strip.Update(step + 1, total, now);
    }
    EXPECT_EQ("", strip.GetDisplay().text) << "the run ended";
    return run;
}

// Between reports the time left counts down with the clock: steps of even length are shown close to the
// time left all along, and the text changes at least once a second.
TEST(CProgressStripStateTest, TimeLeftCountsDownBetweenReports)
{
    const CTickedRun run = RunTicked(std::vector<std::uint32_t>(8, 4000));
    ASSERT_FALSE(run.shown.empty());
    for (std::size_t i = 0; i < run.shown.size(); ++i)
        EXPECT_NEAR(run.left[i], run.shown[i], 300.0) << "tick " << i;
    EXPECT_FALSE(run.StoodStill());
}

// A step far longer than those before (the distance fields after the alignment) raises the time left
// while it runs, and once it ended the estimate is not far below what is left. The text never stands
// still for a second.
TEST(CProgressStripStateTest, TimeLeftRisesWhileAStepRunsLong)
{
    struct CCase
    {
        const char* name;
        std::vector<std::uint32_t> durations;
        std::size_t longStep;
    };
    for (const CCase& c : {CCase{"a long middle step", {1000, 1000, 30000, 5000, 1000}, 2},
                           CCase{"a long last step", {2000, 2000, 2000, 33000}, 3}})
    {
        SCOPED_TRACE(c.name);
        const CTickedRun run = RunTicked(c.durations);
        const auto [first, last] = run.TicksOf(c.longStep);
        ASSERT_LT(first + 8, last);
        const std::size_t middle = (first + last) / 2;
        EXPECT_GT(run.shown[last], run.shown[middle] + 5000)
            << "the time left rises during the second half of the long step";
        EXPECT_FALSE(run.StoodStill());
        for (std::size_t i = last + 1; i < run.shown.size(); ++i)
            EXPECT_GT(run.shown[i] + 1000, run.left[i] / 2) << "far below what is left at tick " << i;
    }
}

TEST(CProgressStripStateTest, RemainingTimeFormats)
{
    EXPECT_EQ("  59.0 sec(s) remaining", CProgressStripState::FormatRemaining(59000));
    EXPECT_EQ("  1.5 min(s) remaining", CProgressStripState::FormatRemaining(90000));
    EXPECT_EQ("  2.0 hour(s) remaining", CProgressStripState::FormatRemaining(7200000));
}

TEST(CProgressStripStateTest, CancelResetsTheEventAndAZeroTotalEndsTheRun)
{
    CProgressStripState strip;
    strip.Update(0, 10, 5);
    strip.Cancel();
    EXPECT_FALSE(strip.IsCancelEventSet());
    EXPECT_FALSE(strip.GetDisplay().cancelEnabled);
    strip.Update(0, 0, 6);
    EXPECT_TRUE(strip.IsCancelEventSet());
    EXPECT_FALSE(strip.IsRunning());
    EXPECT_EQ(0, strip.GetDisplay().position);
}

// A run that starts half-way (the files before took no time) and a phase that counts from its own start
// are timed by the steps they make, not by the steps before them: no estimate until the bar moved.
TEST(CProgressStripStateTest, EstimateFollowsTheStepsMadeSinceTheStart)
{
    CProgressStripState strip;
    strip.Update(1000, 2000, 1000);
    EXPECT_EQ("", strip.GetDisplay().text);
    strip.Update(1100, 2000, 2000); // 100 steps a second, 900 to go
    EXPECT_EQ("  9.0 sec(s) remaining", strip.GetDisplay().text);
    strip.Update(1900, 2000, 10000);
    EXPECT_EQ("  1.0 sec(s) remaining", strip.GetDisplay().text);
    strip.Update(50, 2000, 11000); // a phase of its own: nothing known of it yet
    EXPECT_EQ("", strip.GetDisplay().text);
    strip.Update(150, 2000, 12000);
    EXPECT_EQ("  18.5 sec(s) remaining", strip.GetDisplay().text);
}

// While the work waits for an answer to its own question, Cancel is disabled; afterwards it is offered
// again unless it was pressed or the run ended meanwhile.
TEST(CProgressStripStateTest, CancelHeldWhileAQuestionIsOpen)
{
    CProgressStripState strip;
    strip.Update(0, 10, 5);
    strip.HoldCancel(true);
    EXPECT_FALSE(strip.GetDisplay().cancelEnabled);
    strip.Update(3, 10, 6);
    EXPECT_FALSE(strip.GetDisplay().cancelEnabled);
    strip.HoldCancel(false);
    EXPECT_TRUE(strip.GetDisplay().cancelEnabled);
    EXPECT_TRUE(strip.IsCancelEventSet());
    strip.HoldCancel(true);
    strip.Update(10, 10, 7);
    strip.HoldCancel(false);
    EXPECT_FALSE(strip.GetDisplay().cancelEnabled) << "the run ended";
}

// The time a question stood open is not work: while it is open no estimate shows, and afterwards the
// estimate follows the steps made since. A run at 100 steps a second waits 10 s for an answer at step 500.
TEST(CProgressStripStateTest, TimeAQuestionStoodOpenIsNotCounted)
{
    struct CCase
    {
        const char* name;
        bool reportWhileHeld; // the work reports a step while its question is open
        bool nestedHold;      // a second question opens and closes inside the first
    };
    for (const CCase& c : {CCase{"quiet", false, false}, CCase{"reporting", true, false},
                           CCase{"nested", false, true}})
    {
        SCOPED_TRACE(c.name);
        CProgressStripState strip;
        strip.Update(0, 1000, 1000);
        strip.Update(500, 1000, 6000);
        EXPECT_EQ("  5.0 sec(s) remaining", strip.GetDisplay().text);
        strip.HoldCancel(true);
        EXPECT_EQ("", strip.GetDisplay().text);
        if (c.nestedHold)
        {
            strip.HoldCancel(true);
            strip.HoldCancel(false);
            EXPECT_FALSE(strip.GetDisplay().cancelEnabled) << "the outer question is still open";
        }
        if (c.reportWhileHeld)
        {
            strip.Update(510, 1000, 11000);
            EXPECT_GT(strip.GetDisplay().position, 500) << "the bar moves on";
            EXPECT_EQ("", strip.GetDisplay().text);
        }
        strip.HoldCancel(false);
        EXPECT_TRUE(strip.GetDisplay().cancelEnabled);
        strip.Update(520, 1000, 16000); // the answer came at 16 s: a new measure starts here
        EXPECT_EQ("", strip.GetDisplay().text);
        strip.Update(650, 1000, 17300);
        EXPECT_EQ("  3.5 sec(s) remaining", strip.GetDisplay().text);
    }
}

} // namespace
