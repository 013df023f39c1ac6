// The time left a species average's strip shows, on a synthetic clock: the bar (CSpeciesAverageBar) fed as
// the project tree feeds it, every 20 ms of a run whose steps take a given work at a given rate of CPU
// seconds a second, and the strip's own estimate (CProgressStripState) set beside the time really left.

#include "fields/SpeciesAverageBar.h"
#include "views/CProgressStripState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// A stretch of a run: step (1 to 4) doing work CPU seconds at rate CPU seconds a second, its inner work
// reporting added of total (the fields added).
struct CStretch
{
    int step;
    double work;
    double rate;
    int added = 0, total = 1;
};

// What the strip showed at a moment of the run.
struct CMoment
{
    int step;
    double seconds; // since the run began
    double left;    // really left, in seconds
    double shown;   // the strip's time left in seconds, -1 when it shows none
    int position;   // the strip's bar
};

// The strip as the project tree feeds it, each position of the bar kept as a moment of a run that ends at
// end seconds.
struct CStripMoments
{
    double end;
    CProgressStripState strip;
    std::vector<CMoment> moments;

    void Show(int step, double seconds, int position)
    {
        const auto ms = static_cast<std::uint32_t>(1000 + 1000 * seconds);
        strip.Update(std::min(position, kSpeciesAverageBar - 1), kSpeciesAverageBar, ms);
        const int estimate = strip.GetDisplay().text.empty() ? -1 : strip.Estimate(ms);
        moments.push_back({step, seconds, end - seconds, estimate < 0 ? -1 : estimate / 1000.0,
                           strip.GetDisplay().position});
    }
};

constexpr double kReport = 0.02; // the inner work reports every 20 ms

// Runs the stretches through the bar and the strip, a report every 20 ms; the moments of every report.
std::vector<CMoment> RunOnTheStrip(CSpeciesAverageBar& bar, const std::vector<CStretch>& stretches)
{
    // The run's seconds as the reports below take them (a stretch ends on a report).
    double total = 0;
    for (const CStretch& stretch : stretches)
        for (double done = 0; done < stretch.work; done += kReport * stretch.rate)
            total += kReport;
    CStripMoments strip{total};
    double seconds = 0, cpu = 0;
    int step = 0;
    for (const CStretch& stretch : stretches)
    {
        if (stretch.step != step)
            strip.Show(step = stretch.step, seconds, bar.Step(stretch.step, seconds, cpu));
        for (double done = 0; done < stretch.work; done += kReport * stretch.rate)
        {
            seconds += kReport, cpu += kReport * stretch.rate;
            strip.Show(step, seconds, bar.Inner(stretch.added, stretch.total, seconds, cpu));
        }
    }
    return strip.moments;
}

// A report of a run as it came: at seconds, with the process's CPU seconds then, step began (inner < 0) or
// its inner work reported inner of total.
struct CReport
{
    double seconds, cpu;
    int step, inner, total;
};

// Replays reports through the bar and the strip, the run ending at the last: each inner report is repeated
// every 20 ms until the next (as the inner work's polls repeat it; once when the next comes at once), the CPU
// seconds going evenly between.
std::vector<CMoment> Replay(CSpeciesAverageBar& bar, const std::vector<CReport>& reports)
{
    CStripMoments strip{reports.back().seconds};
    for (std::size_t k = 0; k + 1 < reports.size(); ++k)
    {
        const CReport& r = reports[k];
        const CReport& next = reports[k + 1];
        if (r.inner < 0)
            strip.Show(r.step, r.seconds, bar.Step(r.step, r.seconds, r.cpu));
        else
            for (double t = r.seconds; t == r.seconds || t < next.seconds; t += kReport)
            {
                const double cpu = next.seconds > r.seconds ? r.cpu + (next.cpu - r.cpu) * (t - r.seconds) /
                                                                          (next.seconds - r.seconds)
                                                            : r.cpu;
                strip.Show(r.step, t, bar.Inner(r.inner, r.total, t, cpu));
            }
    }
    return strip.moments;
}

// The usual run at resolution of specimens on threads, each step's work times factor (the fields' times
// fieldsFactor more), the fields at rate CPU seconds a second and the surface at its share of it (the
// alignment and the rest on one thread). The fields are added one after another on one thread; on more they
// report parts done of parts at an even pace, or with no parts all the fields added at the end of their
// computing.
std::vector<CStretch> Usual(int resolution, int specimens, int threads, double factor, double rate,
                            double fieldsFactor = 1, int parts = 0)
{
    const CSpeciesAverageWork work = SpeciesAverageWork(resolution, specimens, threads);
    std::vector<CStretch> run = {{1, work[0] * factor, 1}};
    const double fields = work[1] * factor * fieldsFactor;
    if (threads > 1 && parts > 0)
        for (int done = 0; done < parts; ++done)
            run.push_back({2, fields / parts, rate, done, parts});
    // Computing field k + 1 while k are added, then the sums after the last is added.
    double done = 0;
    for (int added = threads == 1 ? 0 : specimens - 1; added <= specimens && (threads == 1 || parts == 0);
         ++added)
    {
        const double part =
            added < specimens ? CSpeciesAverageBar::kFieldsAdded * (added + 1.5) / (specimens + 0.5) : 1;
        const int reported = added == specimens || threads == 1 ? added : 0;
        run.push_back({2, (part - done) * fields, rate, reported, specimens});
        done = part;
    }
    run.insert(run.end(), {{3, work[2] * factor,
                            rate * CSpeciesAverageBar(resolution, specimens, threads).SurfaceRateShare()},
                           {4, work[3] * factor, 1}});
    return run;
}

// Runs of the usual shape on one core and on many, on an idle machine and a loaded one, with work a little
// off the usual (the specimens differ): nothing is shown while no rate is known (the alignment and the
// fields' first half second); from there, while more than a second is left, the time shown lies within a
// quarter of the time really left; the bar never goes back and stays below its end.
TEST(SpeciesAverageBarTest, TheTimeShownFollowsTheTimeLeftOnOneCoreAndOnMany)
{
    struct CCase
    {
        int resolution, specimens, threads;
        double factor, rate;
    };
    for (const CCase& c :
         {CCase{300, 4, 1, 1.0, 1.0}, CCase{150, 2, 1, 1.1, 0.8}, CCase{300, 2, 8, 0.95, 6.5},
          CCase{150, 4, 8, 1.1, 1.8}, CCase{400, 10, 64, 1.0, 40}})
    {
        SCOPED_TRACE(std::to_string(c.resolution) + " " + std::to_string(c.specimens) + " specimens on " +
                     std::to_string(c.threads) + " threads, work x" + std::to_string(c.factor) + " at " +
                     std::to_string(c.rate) + " CPU s/s");
        CSpeciesAverageBar bar(c.resolution, c.specimens, c.threads);
        const std::vector<CMoment> moments =
            RunOnTheStrip(bar, Usual(c.resolution, c.specimens, c.threads, c.factor, c.rate));
        double fieldsAt = -1;
        int previous = 0, outside = 0, shown = 0;
        std::string first; // the first time shown outside, with the time left then
        for (const CMoment& m : moments)
        {
            if (m.step == 2 && fieldsAt < 0)
                fieldsAt = m.seconds;
            EXPECT_GE(m.position, previous);
            EXPECT_LT(m.position, kSpeciesAverageBar);
            previous = m.position;
            if (m.step < 2 || m.seconds < fieldsAt + CSpeciesAverageBar::kFirstMeasure - 1e-9)
                EXPECT_EQ(-1, m.shown) << "at " << m.seconds << " s, before a rate is known";
            else if (m.left > 1)
            {
                ++shown;
                if ((m.shown < 0.75 * m.left || m.shown > 1.33 * m.left) && outside++ == 0)
                    first = std::to_string(m.shown) + " s shown with " + std::to_string(m.left) + " s left";
            }
        }
        EXPECT_GT(shown, 0);
        EXPECT_EQ(0, outside) << "of " << shown << " moments, first " << first;
    }
}

// A machine whose load halves the run's rate in the middle of the fields: the time shown rises with it and
// is back within a quarter of the time left before the fields end; one core doing a fifth less in a CPU
// second than usual (a busy machine) shows the time left within a quarter once its first field is added; a
// run whose fields take twice their usual work keeps its bar where it was while they run long (never back,
// never at its end), and the time shown then grows again with the surface it foresees.
TEST(SpeciesAverageBarTest, TheTimeShownFollowsALoadThatChangesAndAStepThatRunsLong)
{
    {
        // The bar stands still until the time shown has caught up with the first field's measure.
        CSpeciesAverageBar bar(300, 4, 1);
        const std::vector<CMoment> moments = RunOnTheStrip(bar, Usual(300, 4, 1, 1.25, 1));
        int outside = 0, checked = 0;
        for (const CMoment& m : moments)
            if (m.seconds > 0.4 * moments.back().seconds && m.left > 1 && ++checked &&
                (m.shown < 0.75 * m.left || m.shown > 1.33 * m.left) && outside++ == 0)
                ADD_FAILURE() << m.shown << " s shown with " << m.left << " s left";
        EXPECT_GT(checked, 0);
        EXPECT_EQ(0, outside);
    }
    const CSpeciesAverageWork work = SpeciesAverageWork(300, 4, 8);
    {
        CSpeciesAverageBar bar(300, 4, 8);
        const std::vector<CMoment> moments = RunOnTheStrip(
            bar,
            {{1, work[0], 1}, {2, work[1] / 2, 6}, {2, work[1] / 2, 3}, {3, work[2], 3}, {4, work[3], 1}});
        const auto last =
            std::find_if(moments.rbegin(), moments.rend(), [](const CMoment& m) { return m.step == 2; });
        ASSERT_NE(moments.rend(), last);
        EXPECT_GT(last->shown, 0.75 * last->left);
        EXPECT_LT(last->shown, 1.33 * last->left);
    }
    const CSpeciesAverageWork one = SpeciesAverageWork(300, 4, 1);
    CSpeciesAverageBar bar(300, 4, 1);
    const std::vector<CMoment> moments =
        RunOnTheStrip(bar, {{1, one[0], 1}, {2, 2 * one[1], 1}, {3, one[2], 1}});
    int previous = 0;
    double shownAtUsualEnd = -1;
    for (const CMoment& m : moments)
    {
        EXPECT_GE(m.position, previous);
        EXPECT_LT(m.position, kSpeciesAverageBar);
        previous = m.position;
        if (m.step == 2 && shownAtUsualEnd < 0 && m.seconds > one[0] + one[1])
            shownAtUsualEnd = m.shown;
        if (m.step == 2 && m.seconds > one[0] + 1.9 * one[1])
        {
            EXPECT_GT(m.shown, shownAtUsualEnd) << "at " << m.seconds << " s";
        }
    }
    EXPECT_GT(shownAtUsualEnd, 0);
    EXPECT_EQ(kSpeciesAverageBar, bar.Step(6, 1e6, 1e6));
}

// Fields that take ten times their usual work on a contended machine (every step takes twice its usual CPU
// seconds, the fields five times that: open scans whose sides take line tests), their inner reports coming
// at an even pace: fields added one after another on one core, parts of the
// fields done on many (a loaded machine's rate). Once three tenths of the fields have run (a bar that never
// goes back holds where the usual work put it until the first field added catches it up: ten fields added
// in turn, the first says how long they take at an eighth of their work), the time shown
// lies within a quarter of the time really left all through them, however far past their usual work they
// run; the bar never goes back and stays below its end.
TEST(SpeciesAverageBarTest, FieldsFarPastTheirUsualWorkShowTheTimeTheirProgressSays)
{
    struct CCase
    {
        int resolution, specimens, threads, parts;
        double rate;
    };
    for (const CCase& c : {CCase{150, 10, 1, 0, 1.0}, CCase{300, 6, 1, 0, 0.7}, CCase{300, 2, 8, 64, 2.6},
                           CCase{150, 4, 8, 200, 6.5}})
    {
        SCOPED_TRACE(std::to_string(c.resolution) + " " + std::to_string(c.specimens) + " specimens on " +
                     std::to_string(c.threads) + " threads, " + std::to_string(c.parts) + " parts at " +
                     std::to_string(c.rate) + " CPU s/s");
        CSpeciesAverageBar bar(c.resolution, c.specimens, c.threads);
        const std::vector<CStretch> run = Usual(c.resolution, c.specimens, c.threads, 2, c.rate, 5, c.parts);
        double fieldsSeconds = 0;
        for (const CStretch& stretch : run)
            fieldsSeconds += stretch.step == 2 ? stretch.work / stretch.rate : 0;
        const std::vector<CMoment> moments = RunOnTheStrip(bar, run);
        double fieldsAt = -1;
        int previous = 0, outside = 0, checked = 0;
        for (const CMoment& m : moments)
        {
            EXPECT_GE(m.position, previous);
            EXPECT_LT(m.position, kSpeciesAverageBar);
            previous = m.position;
            if (m.step == 2 && fieldsAt < 0)
                fieldsAt = m.seconds;
            if (m.step == 2 && m.seconds > fieldsAt + 0.3 * fieldsSeconds && ++checked &&
                (m.shown < 0.75 * m.left || m.shown > 1.33 * m.left) && outside++ == 0)
                ADD_FAILURE() << m.shown << " s shown with " << m.left << " s left at " << m.seconds << " s";
        }
        EXPECT_GT(checked, 0);
        EXPECT_EQ(0, outside) << "of " << checked << " moments";
    }
}

// Open scans whose count beyond the bands takes ten times the fields' usual work, after every field is
// added (the fields at their usual work and pace), its parts reported at an even pace (kFarScanParts of
// them), on one core and on many. The bar, which never goes back, holds where the fields put it while the
// count's parts say more is left than that; once it moves on, before the count ends, the time shown lies
// within a quarter of the time really left all through the rest of the count.
TEST(SpeciesAverageBarTest, ALongCountAfterTheFieldsShowsTheTimeItsPartsSay)
{
    constexpr int kParts = 256; // kFarScanParts
    for (const int threads : {1, 8})
    {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const double rate = threads == 1 ? 1 : 5.5;
        const CSpeciesAverageWork work = SpeciesAverageWork(150, 2, threads);
        std::vector<CStretch> run = Usual(150, 2, threads, 1, rate);
        run.erase(run.end() - 2, run.end()); // the surface and the rest come after the count
        run.back().added = run.back().total = 2;
        const double count = 10 * work[1];
        for (int done = 0; done < kParts; ++done)
            run.push_back({2, count / kParts, rate, done, kParts});
        CSpeciesAverageBar bar(150, 2, threads);
        run.insert(run.end(), {{3, work[2], rate * bar.SurfaceRateShare()}, {4, work[3], 1}});
        bar.Inner(0, kSharedRimReport, 0, 0); // no opening shared: the surface takes its usual work
        const std::vector<CMoment> moments = RunOnTheStrip(bar, run);
        const auto surface =
            std::find_if(moments.begin(), moments.end(), [](const CMoment& m) { return m.step == 3; });
        ASSERT_NE(moments.end(), surface);
        const double countAt = surface->seconds - count / rate;
        int held = -1, checked = 0, outside = 0;
        for (const CMoment& m : moments)
        {
            if (m.step != 2 || m.seconds < countAt)
                continue;
            if (held < 0)
                held = m.position;
            if (m.position > held && ++checked && (m.shown < 0.75 * m.left || m.shown > 1.33 * m.left) &&
                outside++ == 0)
                ADD_FAILURE() << m.shown << " s shown with " << m.left << " s left at " << m.seconds << " s";
        }
        EXPECT_GT(checked, 0) << "the bar moves on during the count";
        EXPECT_EQ(0, outside) << "of " << checked << " moments";
    }
}

// The reports of a species average at 300 of two scans cut 30 voxels apart (the atlas of average-cut-levels
// and its decimated copy, bench/SpeciesAverageTimeLeftBench) on eight threads of a loaded machine, as they
// came (the count's and the surface's thinned): the alignment's last report says how open the scans are
// (42747 square voxels between their rims), then the fields computed and added (9.4 CPU s, below their usual
// work), the count beyond the bands (38.4 CPU s, its first parts faster than the rest) and the surface, whose
// openings' trim took most of its 23 CPU s.
const std::vector<CReport> kCutScansAt300 = {
    {0.00, 0.00, 1, -1, 0},        {0.22, 0.25, 1, 42747, kOpenRimReport},
    {0.22, 0.25, 2, -1, 0},        {0.25, 0.28, 2, 0, 2},
    {3.95, 9.51, 2, 1, 2},         {4.02, 9.66, 2, 2, 2},
    {4.03, 9.70, 2, 0, 256},       {4.86, 12.68, 2, 32, 256},
    {6.64, 17.59, 2, 64, 256},     {9.34, 23.80, 2, 96, 256},
    {12.20, 29.08, 2, 128, 256},   {14.27, 34.16, 2, 160, 256},
    {16.24, 39.41, 2, 192, 256},   {18.08, 44.65, 2, 224, 256},
    {19.57, 48.07, 2, 256, 256},   {19.58, 48.07, 2, 2, 2},
    {19.82, 48.30, 3, -1, 0},      {19.82, 48.30, 3, 0, 1000},
    {21.34, 51.05, 3, 276, 1000},  {22.98, 56.13, 3, 291, 1000},
    {24.53, 62.44, 3, 299, 1000},  {26.05, 67.97, 3, 305, 1000},
    {27.29, 71.47, 3, 1000, 1000}, {27.33, 71.52, 3, 1, 1},
    {27.34, 71.52, 4, -1, 0},      {27.34, 71.52, 5, -1, 0}};

// The shares of the moments of step (from the first time shown) whose time shown lies within a quarter of
// the time really left, and whose time shown lies below half of it; the bar never goes back and stays below
// its end.
std::pair<double, double> WithinAndShort(const std::vector<CMoment>& moments, int step)
{
    int previous = 0, shown = 0, within = 0, shortOf = 0;
    for (const CMoment& m : moments)
    {
        EXPECT_GE(m.position, previous);
        EXPECT_LT(m.position, kSpeciesAverageBar);
        previous = m.position;
        if (m.step != step || m.shown < 0)
            continue;
        ++shown;
        within += m.shown >= 0.75 * m.left && m.shown <= 1.33 * m.left;
        shortOf += m.shown < 0.5 * m.left;
    }
    EXPECT_GT(shown, 0);
    return {static_cast<double>(within) / std::max(shown, 1),
            static_cast<double>(shortOf) / std::max(shown, 1)};
}

// The run of specimens at 300 on eight threads replayed through a bar, without its reports of total unsaid.
std::vector<CMoment> ReplayAt300(std::vector<CReport> run, int specimens, int unsaid = 0)
{
    std::erase_if(run, [unsaid](const CReport& r) { return unsaid != 0 && r.total == unsaid; });
    CSpeciesAverageBar bar(300, specimens, 8);
    return Replay(bar, run);
}

// The cut scans' run replayed, as it came and without the report of the open rims. Through the fields and
// the count (two thirds of the run) the time shown lies within a quarter of the time really left most of the
// time and never below half of it, and through the surface never below half of it either (here it shows
// too much: the trim took fewer CPU seconds per CPU second of the count than the fit foresees). Without the
// report, nothing says the scans are open until the count begins: the time shown lies below half the time
// left for much of the fields' step.
TEST(SpeciesAverageBarTest, OpenScansShowTheTimeLeftFromTheFieldsOn)
{
    const std::vector<CMoment> moments = ReplayAt300(kCutScansAt300, 2);
    const auto [fieldsWithin, fieldsShort] = WithinAndShort(moments, 2);
    const double surfaceShort = WithinAndShort(moments, 3).second;
    EXPECT_GE(fieldsWithin, 0.6);
    EXPECT_EQ(0, fieldsShort);
    EXPECT_EQ(0, surfaceShort);
    const auto [blindWithin, blindShort] = WithinAndShort(ReplayAt300(kCutScansAt300, 2, kOpenRimReport), 2);
    EXPECT_LT(blindWithin, 0.3);
    EXPECT_GT(blindShort, 0.4);
}

// The reports of a species average at 300 of four scans (bench/SpeciesAverageTimeLeftBench's hole mix: the
// atlas and the moved scan closed, the decimated copy with a hole 10 voxels across at 150, and
// a copy cut 16 voxels above the base) on eight threads of a loaded machine, as they came (the count's and
// the surface's thinned): the open rims lie far apart (11830 square voxels between them) and no opening is
// shared, then the fields (15 CPU s), the count beyond the bands (29 CPU s: every other scan is counted
// across the hole and the cut) and the surface, whose trim had next to nothing to do (3.9 CPU s).
const std::vector<CReport> kHoleMixAt300 = {{0.00, 0.00, 1, -1, 0},
                                            {0.70, 0.73, 1, 0, kSharedRimReport},
                                            {0.70, 0.73, 1, 11830, kOpenRimReport},
                                            {0.71, 0.74, 2, -1, 0},
                                            {0.74, 0.78, 2, 0, 4},
                                            {4.28, 10.40, 2, 1, 4},
                                            {4.41, 10.76, 2, 2, 4},
                                            {5.12, 12.82, 2, 3, 4},
                                            {6.41, 15.54, 2, 4, 4},
                                            {6.42, 15.55, 2, 0, 256},
                                            {7.74, 18.90, 2, 32, 256},
                                            {9.65, 24.05, 2, 64, 256},
                                            {11.27, 28.55, 2, 96, 256},
                                            {16.04, 40.33, 2, 192, 256},
                                            {16.98, 42.88, 2, 224, 256},
                                            {17.70, 44.80, 2, 256, 256},
                                            {17.72, 44.84, 2, 4, 4},
                                            {18.05, 45.17, 3, -1, 0},
                                            {18.05, 45.17, 3, 0, 1000},
                                            {18.07, 45.19, 3, 20, 1000},
                                            {18.89, 46.78, 3, 80, 1000},
                                            {19.35, 47.40, 3, 117, 1000},
                                            {19.42, 47.50, 3, 200, 1000},
                                            {19.69, 47.96, 3, 291, 1000},
                                            {19.89, 48.18, 3, 320, 1000},
                                            {20.10, 48.46, 3, 446, 1000},
                                            {20.16, 48.62, 3, 667, 1000},
                                            {20.27, 48.84, 3, 893, 1000},
                                            {20.32, 48.93, 3, 1000, 1000},
                                            {20.49, 49.09, 3, 1, 1},
                                            {20.51, 49.10, 4, -1, 0},
                                            {20.51, 49.11, 5, -1, 0}};

// The hole mix's run replayed, as it came and without the report of the shared rims. The open rims foresee
// a third of the count's work here (it counts each scan across the others' openings; seven scans with a
// hole and a cut among them took far less than their number implies, so the fit stays that of two), and the
// count's parts weigh in as their share grows: through the fields and the count the time shown lies short of
// the time left, never below half of it. Through the surface it
// lies within a quarter too (a second of it on a loaded machine). Without the report, the open rims are
// taken for cuts, whose trim grows with the count: the surface is foreseen at several times its work, and
// the time shown through it lies above the time left by far.
TEST(SpeciesAverageBarTest, AHoleAndACutNoOtherScanSharesForeseeNoLongTrim)
{
    const std::vector<CMoment> moments = ReplayAt300(kHoleMixAt300, 4);
    EXPECT_EQ(0, WithinAndShort(moments, 2).second);
    EXPECT_GE(WithinAndShort(moments, 3).first, 0.7);
    EXPECT_LT(WithinAndShort(ReplayAt300(kHoleMixAt300, 4, kSharedRimReport), 3).first, 0.1);
}

// The cut scans' run on a machine whose load changes at the count's start or in its middle: its reports
// come at one rate of CPU seconds a second until then and at half or twice that after it, with the same CPU
// seconds. A window after the change (the rate the bar divides by is that of the last kWindow seconds, or of
// kWindowShare of the run if longer), the time shown lies within a quarter of the time really left through
// the rest of the count and the surface. A rate taken since the fields began would still be most of the one
// before the change: where the load eases, it shows twice the time left to the end.
TEST(SpeciesAverageBarTest, TheTimeShownFollowsTheRateOfTheLastSecondsWhenTheLoadChanges)
{
    struct CCase
    {
        double before, after, changeCpu; // 9.70: the count's start; 29.08: its report of 128 of 256
    };
    for (const CCase& c :
         {CCase{2.5, 1.25, 29.08}, CCase{1.25, 2.5, 29.08}, CCase{2.5, 1.25, 9.70}, CCase{1.25, 2.5, 9.70}})
    {
        SCOPED_TRACE(std::to_string(c.before) + " to " + std::to_string(c.after) + " CPU s/s at " +
                     std::to_string(c.changeCpu) + " CPU s");
        std::vector<CReport> run = kCutScansAt300;
        for (CReport& r : run)
            r.seconds =
                std::min(r.cpu, c.changeCpu) / c.before + std::max(0.0, r.cpu - c.changeCpu) / c.after;
        CSpeciesAverageBar bar(300, 2, 8);
        const std::vector<CMoment> moments = Replay(bar, run);
        const double change = c.changeCpu / c.before;
        const double settled =
            change + std::max(CSpeciesAverageBar::kWindow, CSpeciesAverageBar::kWindowShare * change) + 1;
        int checked = 0, within = 0;
        std::string first; // the first moment outside
        for (const CMoment& m : moments)
        {
            if (m.seconds < settled || m.step > 3 || m.left < 1)
                continue;
            ++checked;
            if (m.shown >= 0.75 * m.left && m.shown <= 1.33 * m.left)
                ++within;
            else if (first.empty())
                first = std::to_string(m.shown) + " s shown with " + std::to_string(m.left) + " s left at " +
                        std::to_string(m.seconds) + " s";
        }
        ASSERT_GT(checked, 0);
        EXPECT_GE(within, 0.85 * checked) << "of " << checked << " moments, first outside: " << first;
    }
}
} // namespace
