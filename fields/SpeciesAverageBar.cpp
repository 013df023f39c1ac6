#include "fields/SpeciesAverageBar.h"

#include "fields/BlendAccumulators.h"
#include "fields/FieldsInOrder.h"
#include "platform/Ticks.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
// The CPU seconds of the steps on one thread, per specimen and per ten thousand nodes of a lattice's layer
// (resolution squared): the mean of seven runs each of generated spheres of 100,000 triangles and of the
// workflow's scans at resolutions 150 and 300 (bench/SpeciesAverageTimeLeftBench) on a shared machine, where
// the same run took up to 35% more or 20% fewer CPU seconds from one run to the next. The fields' were
// refitted after their work fell, most on several threads: before their count beyond the bands, closed
// scans, spheres and the hole mix at 300 took 0.36-0.52 on one thread and 0.35-0.50 a thread's worth on
// eight (the CPU seconds over the threads' extra).
constexpr double kFieldLayerSeconds = 0.43; // per specimen and layer
// The surface's, refitted to closed scans at 150 and 300 (0.75-0.94 and 2.4-3.3 CPU s on 8 threads of a
// loaded machine) and the hole mix at 300 (3.9 CPU s for four scans, two of them decimated: each scan is
// measured against, the smaller ones in less time).
constexpr double kSurfaceSeconds = 0.02;      // per specimen
constexpr double kSurfaceLayerSeconds = 0.12; // per specimen and layer: each scan is measured against
constexpr double kAlignSeconds = 0.15;        // per specimen
constexpr double kPlaceLayerSeconds = 0.002;
constexpr double kWriteLayerSeconds = 0.004;
// The same work on four threads or more takes this many times the CPU seconds of one thread (the fields, and
// the surface), and each specimen's field this much more besides.
constexpr double kManyThreadsFieldCpu = 1.05;
constexpr double kManyThreadsSurfaceCpu = 1.12;
constexpr double kManyThreadsFieldSeconds = 0.14;
// On open scans the surface step's work grows with the count beyond the bands: the openings' trim and the
// measures search the scans as far as the count does, over a surface of as many vertices as the lattice's
// layer. Its CPU seconds beyond its usual work per CPU second of the count at resolution 300, falling with
// the resolution to the power kOpenSurfacePower (fits: 0.52-0.67 at 300 and 0.16-0.38 at 150 on scans cut
// 18 and 30 voxels apart, bench/SpeciesAverageTimeLeftBench on a loaded machine).
constexpr double kOpenSurfaceAt300 = 0.55;
constexpr double kOpenSurfacePower = 1.3;
// The count beyond the bands' CPU seconds on four threads or more per square voxel of wall between the
// specimens' rims (OpenRimArea) at resolution 300, growing with the resolution (the band's nodes across
// the strip, each a search as far as the other rim): scans cut 18 and 30 voxels (of 150) apart at 150 and
// 300 (bench/SpeciesAverageTimeLeftBench), 7.1e-4 to 9.2e-4 (within an eighth of this). More scans than two
// stray from it both ways: the bench's hole mix of four (a hole in one, a cut in another) took 22-33 CPU s
// for 11830 square voxels at 300, two to three times this, and seven scans with a hole and a cut among them
// far less than six times it. On one thread the same count takes kManyThreadsFieldCpu times fewer CPU
// seconds.
constexpr double kCountPerOpenArea = 0.00082;
// The trim's work grows with the openings every scan shares, not with the count: a hole or a cut one scan
// has, the others' wall across it, makes the count long and the trim short (the bench's hole mix at 300:
// the count 29-30 CPU s, the surface 3.7-3.9, no opening shared). The open surface's work above is scaled
// by the open rims' shared part (OpenRimAreas) over that of scans cut apart, kSharedOfCutRims (0.32 and
// 0.35 of the rims' area on scans cut 18 and 30 voxels apart, at 150 and 300), at most 1.
constexpr double kSharedOfCutRims = 0.33;
// The steps after the fields take their usual work times the fields' work over theirs, within these.
constexpr double kLeastScale = 0.5;
constexpr double kMostScale = 2;
} // namespace

CSpeciesAverageWork SpeciesAverageWork(int resolution, int specimens, int threads)
{
    const double count = std::max(specimens, 1), layer = std::pow(std::clamp(resolution, 2, 2048) / 100.0, 2);
    const double many = std::clamp((threads - 1) / 3.0, 0.0, 1.0);
    const double fieldCpu = 1 + (kManyThreadsFieldCpu - 1) * many,
                 surfaceCpu = 1 + (kManyThreadsSurfaceCpu - 1) * many;
    return {kAlignSeconds * count,
            (kFieldLayerSeconds * layer * fieldCpu + kManyThreadsFieldSeconds * many) * count,
            (kSurfaceSeconds + kSurfaceLayerSeconds * layer) * surfaceCpu * count, kPlaceLayerSeconds * layer,
            kWriteLayerSeconds * layer};
}

CSpeciesAverageBar::CSpeciesAverageBar(int resolution, int specimens)
    : CSpeciesAverageBar(resolution, specimens, ResolveThreadCount(0))
{
}

CSpeciesAverageBar::CSpeciesAverageBar(int resolution, int specimens, int threads)
    : m_work(SpeciesAverageWork(resolution, specimens, threads)),
      m_openSurface(kOpenSurfaceAt300 * std::pow(std::clamp(resolution, 2, 2048) / 300.0, kOpenSurfacePower)),
      m_openCountPerArea(kCountPerOpenArea * std::clamp(resolution, 2, 2048) /
                         300.0 *
                         (1 + (kManyThreadsFieldCpu - 1) * std::clamp((threads - 1) / 3.0, 0.0, 1.0)) /
                         kManyThreadsFieldCpu),
      m_fieldsInTurn(threads == 1),
      m_surfaceRateShare(1 - (1 - kSurfaceRateShare) * std::clamp((threads - 1) / 3.0, 0.0, 1.0)),
      m_threads(std::max(threads, 1))
{
}

std::array<double, 2> CSpeciesAverageBar::Now()
{
    const std::array<double, 2> now = {
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
        Platform::ProcessCpuSeconds()};
    if (!m_started)
        m_started = true, m_start = now;
    return {now[0] - m_start[0], now[1] - m_start[1]};
}

int CSpeciesAverageBar::Step(int step)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::array<double, 2> now = Now();
    return Begin(step, now[0], now[1]);
}

int CSpeciesAverageBar::Inner(int inner, int innerTotal)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::array<double, 2> now = Now();
    return Report(inner, innerTotal, now[0], now[1]);
}

int CSpeciesAverageBar::Step(int step, double seconds, double cpuSeconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Begin(step, seconds, cpuSeconds);
}

int CSpeciesAverageBar::Begin(int step, double seconds, double cpuSeconds)
{
    if (step > m_step)
    {
        // The fields' work scales the steps after them.
        if (m_step == 2)
        {
            m_scale =
                std::clamp(FieldsScaleWork(cpuSeconds - m_stepCpu) / m_work[1], kLeastScale, kMostScale);
            m_surfaceParts = SurfaceParts(m_scale);
        }
        if (step >= 2 && m_step < 2)
            m_passesAt = seconds, m_clocks.assign(1, {seconds, cpuSeconds});
        m_step = step, m_stepAt = seconds, m_stepCpu = cpuSeconds;
    }
    return Show(seconds, cpuSeconds);
}

int CSpeciesAverageBar::Inner(int inner, int innerTotal, double seconds, double cpuSeconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Report(inner, innerTotal, seconds, cpuSeconds);
}

int CSpeciesAverageBar::Report(int inner, int innerTotal, double seconds, double cpuSeconds)
{
    if (innerTotal == kOpenRimReport)
    {
        m_openArea = std::max(inner, 0), m_openCount = m_openCountPerArea * m_openArea;
        return Show(seconds, cpuSeconds);
    }
    if (innerTotal == kSharedRimReport)
    {
        m_sharedArea = std::max(inner, 0);
        return Show(seconds, cpuSeconds);
    }
    if (m_step == 2 && innerTotal > 0 && inner <= innerTotal)
    {
        const double cpu = cpuSeconds - m_stepCpu;
        // A report of kFarScanParts parts is the share done of the fields' last stretch (the count beyond
        // the bands, which comes before the last field's report of added): the fields' work is what they
        // took before it and what its share implies for the rest of it at its own pace.
        if (m_stretchTotal == 0 && innerTotal == kFarScanParts && innerTotal != m_innerTotal)
            m_stretchTotal = innerTotal, m_stretchCpu = cpu, m_stretchDone = 0;
        if (m_stretchTotal != 0 && innerTotal == m_stretchTotal)
        {
            if (inner > m_stretchDone)
            {
                // Its first parts go faster than the rest: the work its pace so far implies weighs in as
                // its share done, the work the open rims foresee for the rest.
                const double share = static_cast<double>(inner) / innerTotal,
                             paced = (cpu - m_stretchCpu) / share;
                m_stretchDone = inner, m_reportCpu = cpu;
                m_countWork = m_openCount > 0
                                  ? std::max(share * paced + (1 - share) * m_openCount, cpu - m_stretchCpu)
                                  : paced;
                m_fields = m_stretchCpu + m_countWork;
            }
            return Show(seconds, cpuSeconds);
        }
        m_stretchTotal = 0;
        m_innerTotal = innerTotal;
        const double done = Progress(inner, innerTotal);
        if (inner > m_added && done > 0)
            m_added = inner, m_reportCpu = cpuSeconds - m_stepCpu, m_fields = m_reportCpu / done;
    }
    return Show(seconds, cpuSeconds);
}

double CSpeciesAverageBar::Progress(int inner, int innerTotal) const
{
    if (inner <= 0)
        return 0;
    if (m_fieldsInTurn)
        return kFieldsAdded * (inner + 0.5) / (innerTotal + 0.5);
    return innerTotal >= kPartsPerThread * m_threads ? static_cast<double>(inner) / innerTotal : 0;
}

double CSpeciesAverageBar::FieldsScaleWork(double cpu) const
{
    return m_countWork > 0 ? m_stretchCpu : cpu;
}

double CSpeciesAverageBar::CountWork() const
{
    return m_countWork > 0 ? m_countWork : m_openCount;
}

std::array<double, 2> CSpeciesAverageBar::SurfaceParts(double scale) const
{
    if (m_step > 2)
        return m_surfaceParts;
    // Unsaid, the open rims are taken as shared as those of scans cut apart.
    const double shared = m_sharedArea < 0  ? 1
                          : m_openArea <= 0 ? 0
                                            : std::min(1.0, m_sharedArea / m_openArea / kSharedOfCutRims);
    return {m_work[2] * scale, m_openSurface * CountWork() * shared};
}

double CSpeciesAverageBar::SurfaceWork(double scale) const
{
    const std::array<double, 2> parts = SurfaceParts(scale);
    return parts[0] + parts[1];
}

double CSpeciesAverageBar::FieldsLeastLeft(double cpu) const
{
    if (m_stretchTotal != 0)
    {
        // The parts running (one a thread) are the most that can end before the next report.
        const double next = static_cast<double>(m_stretchDone + m_threads) / m_stretchTotal;
        return next < 1 ? (cpu - m_stretchCpu) * (1 - next) / next : 0;
    }
    if (m_innerTotal == 0 || m_added >= m_innerTotal)
        return 0;
    const double next = Progress(m_added + 1, m_innerTotal);
    return next > 0 && next < 1 ? cpu * (1 - next) / next : 0;
}

double CSpeciesAverageBar::Rate(double seconds, double cpuSeconds)
{
    // The window reaches back a share of the time since the fields began, at least kWindow, and once the
    // step in hand has run kWindow not before its start (its own threads); never shorter than the gap since
    // the clocks were last read (the sample at or before its start, else the first).
    const double window = std::max(kWindow, kWindowShare * (seconds - m_passesAt));
    const double from =
        m_stepAt > seconds - kWindow ? seconds - window : std::max(seconds - window, m_stepAt);
    while (m_clocks.size() > 1 && m_clocks[1][0] <= from)
        m_clocks.pop_front();
    const std::array<double, 2> start = m_clocks.front();
    if (seconds >= m_clocks.back()[0] + kSampleEvery)
        m_clocks.push_back({seconds, cpuSeconds});
    return seconds > start[0] ? (cpuSeconds - start[1]) / (seconds - start[0]) : 0;
}

double CSpeciesAverageBar::SurfaceRate(double scale, double seconds, double cpuSeconds) const
{
    const double own = seconds - m_stepAt;
    if (m_step == 3 && own >= kOwnRateAfter)
        return (cpuSeconds - m_stepCpu) / own;
    // Its usual part goes at a share of the fields' rate, the open scans' part at theirs.
    const std::array<double, 2> parts = SurfaceParts(scale);
    const double share = parts[0] + parts[1] > 0
                             ? (parts[0] + parts[1]) / (parts[0] / m_surfaceRateShare + parts[1])
                             : m_surfaceRateShare;
    return share * m_fieldsRate;
}

int CSpeciesAverageBar::Show(double seconds, double cpuSeconds)
{
    if (m_step > 5)
        return m_shown = kSpeciesAverageBar;
    if (m_step < 2)
        return m_shown;
    const double passes = seconds - m_passesAt, cpu = cpuSeconds - m_stepCpu;
    if (passes < kFirstMeasure || seconds <= 0)
        return m_shown; // no rate known yet
    const double rate = Rate(seconds, cpuSeconds);
    if (m_step < 3)
        m_fieldsRate = rate;
    // While the fields run, the steps after them follow the fields' work as their inner reports measure it,
    // or grow with the fields while they run past their usual work.
    const double fields = m_fields > 0 ? m_fields : m_work[1];
    const double scale =
        m_step != 2           ? m_scale
        : m_stretchTotal != 0 ? std::clamp(FieldsScaleWork(cpu) / m_work[1], kLeastScale, kMostScale)
        : m_fields > 0        ? std::clamp(std::max(cpu, m_fields) / m_work[1], kLeastScale, kMostScale)
                              : std::clamp(cpu / m_work[1], 1.0, kMostScale);
    const auto usual = [&](int step)
    {
        return step == 2   ? fields
               : step == 3 ? SurfaceWork(scale)
                           : m_work[static_cast<std::size_t>(step - 1)] * (step > 2 ? scale : 1);
    };
    // Once the fields' reports measure them, the least left is a part of what was left at the last report.
    const double least = kLeastLeft * (m_step == 2 && m_fields > 0 ? m_fields - m_reportCpu : usual(m_step));
    // The surface's work left goes at its own rate, the rest at the run's.
    const double inHand = std::max({usual(m_step) - cpu, least, m_step == 2 ? FieldsLeastLeft(cpu) : 0});
    double work = m_step == 3 ? 0 : inHand, surface = m_step == 3 ? inHand : 0;
    // The count beyond the bands, not measured yet, comes after the fields' work as the open rims foresee it.
    if (m_step == 2 && m_countWork == 0)
        work += std::max(0.0, m_openCount - (m_stretchTotal != 0 ? cpu - m_stretchCpu : 0));
    for (int step = m_step + 1; step <= 5; ++step)
        (step == 3 ? surface : work) += usual(step);
    // A rate of almost nothing (a stopped process) still leaves a finite time.
    const double left =
        work / std::max(rate, 0.01) + surface / std::max(SurfaceRate(scale, seconds, cpuSeconds), 0.01);
    const int position = static_cast<int>(kSpeciesAverageBar * seconds / (seconds + left));
    m_shown = std::max(m_shown, std::min(position, kSpeciesAverageBar - 1));
    return m_shown;
}
