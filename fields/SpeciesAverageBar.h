#pragma once

#include <array>
#include <deque>
#include <mutex>

// The strip's bar of a species average runs to kSpeciesAverageBar.
constexpr int kSpeciesAverageBar = 1000;

// The total of the alignment's last report, which says how open the specimens are: inner is their
// OpenRimArea in square voxels (ComputeSpeciesAverage).
constexpr int kOpenRimReport = 1 << 30;
// A report of kSharedRimReport before it says their shared part: inner is the OpenRimAreas' shared.
constexpr int kSharedRimReport = kOpenRimReport + 1;

// The usual work of steps 1 to 5 of ComputeSpeciesAverage's progress, in CPU seconds of the whole process,
// for specimens at resolution with the passes on threads: the fields grow with the specimens and the
// lattice's layer, the surface with the lattice and the scans it is measured against; on several threads
// the same work takes more CPU seconds (threads share the memory). The alignment, the atlas frame and the
// write are small beside them.
using CSpeciesAverageWork = std::array<double, 5>;
CSpeciesAverageWork SpeciesAverageWork(int resolution, int specimens, int threads);

// The bar of a run as its reports move it, standing for the time left that the strip shows: the strip takes
// the time left as the time spent so far times the bar's part still to go over its part done, so the bar
// stands at spent / (spent + left). The time left is the work left (the step's usual work less the CPU
// seconds spent in it, at least a sliver of it, and the steps after it) over the CPU seconds the run got a
// second in its last seconds (Rate: a window of kWindow seconds or more, within the step in hand once it has
// run that long; the alignment, on one thread, is not counted): so it follows the threads the machine gives
// the run as its load changes, and a step on fewer threads than the fields shows its own pace; the surface's
// work left goes at a share of the fields' rate until it has run a second, then at its own since. The steps
// after the fields take their usual work times the fields' work over its usual (a machine that does less in a
// CPU second, larger specimens): once the fields are done, as they took before the count beyond the bands;
// while they run, as the fields added measure it (one thread), or as they took so far once they run past
// their usual work. On open scans (a count beyond the bands reported) the surface step takes what the
// count's work implies besides: its trim across the openings and its measures grow with the count, far past
// the surface's usual work, where every scan is open at the same rims (a report of kSharedRimReport says how
// much; a hole or a cut one scan has, the others' wall across it, makes the count long and the trim short).
// A report of kOpenRimReport at the alignment's end says how open the specimens are:
// until the count begins, its work is foreseen from that (the strip of wall between their rims, times the
// band), and the surface's with it. The fields' inner reports give the share of their work done (Progress):
// the work left in them is what that share implies at the pace so far, and never less than the share of the
// next report, not done yet, implies (so fields that run far past their usual work show the time their own
// progress says). Reports of kFarScanParts parts give the share done of the fields' last stretch (the count
// beyond the bands), measured from its own start: the fields' work left is what is left of it at its pace so
// far (on open specimens, that pace weighed by its share done against the count the open rims foresee).
// Before a rate is known (the alignment, and the first kFirstMeasure seconds of the fields) the bar stays at
// 0 and the strip shows no time. Never goes back, and stays below the end until step 5 (past it, the end).
// Thread-safe: the inner work reports from several threads.
class CSpeciesAverageBar
{
public:
    // Seconds of the fields before their CPU seconds a second are taken as the run's rate.
    static constexpr double kFirstMeasure = 0.5;
    // The run's rate is its CPU seconds a second over the last kWindowShare of the time since the fields
    // began, or the last kWindow seconds if longer: a change of the machine's load shows within it.
    static constexpr double kWindow = 8;
    static constexpr double kWindowShare = 0.25;
    // The surface's usual work runs on fewer threads than the fields most of its time: on four threads or
    // more its CPU seconds a second are this share of the fields' (0.59-0.68 on closed scans and the hole mix
    // at 150 and 300, bench/SpeciesAverageTimeLeftBench; the open scans' part, the trim on every thread, goes
    // at the fields' rate), until it has run kOwnRateAfter seconds (SurfaceRateShare).
    static constexpr double kSurfaceRateShare = 0.62;
    static constexpr double kOwnRateAfter = 1;
    // The clocks are kept at most this often (seconds).
    static constexpr double kSampleEvery = 0.1;
    // The least part of a step's usual work taken as left in it, while it runs longer than usual (of the
    // fields' work left at their last inner report, once their reports measure it).
    static constexpr double kLeastLeft = 0.05;
    // The part of the fields' work done when k of n fields computed one after another are added:
    // kFieldsAdded * (k + 1/2) / (n + 1/2) (the first also finds the lattice's box; the sums are normalised
    // and written after the last).
    static constexpr double kFieldsAdded = 0.92;
    // On several threads, the fields' inner reports tell the share done only when they count this many times
    // more parts than threads (fewer parts run all at once, and the first taken says little of the rest).
    static constexpr int kPartsPerThread = 4;

    // A run of specimens at resolution on the threads the process may use, or on threads.
    CSpeciesAverageBar(int resolution, int specimens);
    CSpeciesAverageBar(int resolution, int specimens, int threads);

    // The share of the fields' CPU seconds a second that the surface's usual work gets on the run's threads:
    // kSurfaceRateShare on four or more, all of them on one.
    double SurfaceRateShare() const { return m_surfaceRateShare; }

    // Step (1 to 5) of ComputeSpeciesAverage's progress began: the bar's position.
    int Step(int step);
    // The inner work's report inner of innerTotal within the current step: the bar's position. On one thread
    // the fields are computed one after another, and the fields pass reports those added: each one measures
    // the fields' work anew (kFieldsAdded).
    int Inner(int inner, int innerTotal);
    // The same at seconds since the run's first report, with the process's CPU seconds then (Step and Inner
    // take the steady clock's and the process's own).
    int Step(int step, double seconds, double cpuSeconds);
    int Inner(int inner, int innerTotal, double seconds, double cpuSeconds);

private:
    int Begin(int step, double seconds, double cpuSeconds);
    int Report(int inner, int innerTotal, double seconds, double cpuSeconds);
    int Show(double seconds, double cpuSeconds);
    // The share of the fields' work done when inner of innerTotal is reported (0: it says nothing).
    double Progress(int inner, int innerTotal) const;
    // The least CPU seconds left in the fields at cpu seconds into them: the share of the next inner report
    // is not done yet, and what is left of it goes at the pace so far (0 when no report says a share). In
    // the last stretch, the pace is its own, and the next report may end a part on every thread.
    double FieldsLeastLeft(double cpu) const;
    // The fields' work that scales the steps after them, at cpu seconds into the fields: all of it, or what
    // came before their last stretch (the count beyond the bands grows with open scans, not with the
    // surface).
    double FieldsScaleWork(double cpu) const;
    // The count beyond the bands' work: as its reports measure it once it began, else as the open rims
    // foresee it (0 on closed specimens).
    double CountWork() const;
    // The surface step's work: the sum of its parts; once it runs, as foreseen when it began.
    double SurfaceWork(double scale) const;
    // Its usual work times scale, and what the count's work implies besides on open scans (a count beyond
    // the bands measured) as far as their openings are shared.
    std::array<double, 2> SurfaceParts(double scale) const;
    // The surface's CPU seconds a second, the fields' work over their usual being scale: a share of the
    // fields' last rate until it has run a while, then its own since it began.
    double SurfaceRate(double scale, double seconds, double cpuSeconds) const;
    // The CPU seconds a second over the window ending at seconds (kWindow), reading the clocks then.
    double Rate(double seconds, double cpuSeconds);
    // The seconds and CPU seconds since the first report.
    std::array<double, 2> Now();

    const CSpeciesAverageWork m_work;
    const double m_openSurface;      // the surface's work on open scans per CPU second of the count
    const double m_openCountPerArea; // the count's work per square voxel between the rims
    const bool m_fieldsInTurn;       // one thread: the fields are computed one after another
    const double m_surfaceRateShare; // SurfaceRateShare
    const int m_threads;
    std::mutex m_mutex;
    int m_step = 0;        // guarded by m_mutex
    int m_shown = 0;       // guarded by m_mutex
    double m_stepCpu = 0;  // the CPU seconds when the step began; guarded by m_mutex
    double m_passesAt = 0; // when the fields began, in seconds; guarded by m_mutex
    double m_stepAt = 0;   // when the step began, in seconds; guarded by m_mutex
    // The clocks (seconds, CPU seconds) as read since the window's start, kSampleEvery apart; guarded by
    // m_mutex
    std::deque<std::array<double, 2>> m_clocks;
    double m_scale = 1;     // the fields' CPU seconds over their usual work; guarded by m_mutex
    int m_added = 0;        // the fields' last inner report; guarded by m_mutex
    double m_fields = 0;    // the fields' work as their reports measure it (0: none); guarded by m_mutex
    double m_reportCpu = 0; // the CPU seconds into the fields at that report; guarded by m_mutex
    int m_innerTotal = 0;   // the fields' inner reports' total (0: none yet); guarded by m_mutex
    int m_stretchTotal =
        0; // the total of the fields' last stretch's reports (0: not begun); guarded by m_mutex
    int m_stretchDone = 0;   // its last report; guarded by m_mutex
    double m_stretchCpu = 0; // the CPU seconds into the fields when it began; guarded by m_mutex
    double m_countWork = 0;  // the count beyond the bands' work as its reports measure it; guarded by m_mutex
    double m_openCount = 0;  // the count's work foreseen from the open rims; guarded by m_mutex
    std::array<double, 2> m_surfaceParts{}; // the surface's work foreseen when it began; guarded by m_mutex
    double m_openArea = 0;           // the open rims' area between them (kOpenRimReport); guarded by m_mutex
    double m_sharedArea = -1;        // its part every scan shares (-1: unsaid); guarded by m_mutex
    double m_fieldsRate = 0;         // the run's rate when last shown in the fields; guarded by m_mutex
    bool m_started = false;          // guarded by m_mutex
    std::array<double, 2> m_start{}; // the first report's clocks; guarded by m_mutex
};
