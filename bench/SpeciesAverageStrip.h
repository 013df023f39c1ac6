#pragma once

// The progress strip of a species average as the project tree feeds it: every step and inner report moves
// the bar (CSpeciesAverageBar) and goes to the strip's state (CProgressStripState) as the view passes it on,
// and the view asks the strip for the time left four times a second (Tick). Each report and tick is kept
// with the bar, the step and the time left shown, to be set beside the time really left after the run.

#include "fields/SpeciesAverageBar.h"
#include "views/CProgressStripState.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace SpeciesAverageStrip
{
using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

struct CSample
{
    double seconds; // since the run's start
    int step;       // 1..5 of the run's steps
    int position;   // the strip's bar, of 1000
    int left;       // ms of time left shown, -1 when none is shown
    double cpu;     // the process's CPU seconds then
};

class CRecorder
{
public:
    CRecorder(int resolution, int specimens, Clock::time_point start)
        : m_bar(resolution, specimens), m_start(start)
    {
    }

    // The step's report (1..5 of 5), as the project tree's OnStep passes it on: the fifth ends the strip.
    void Step(int step)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_step = step;
        m_stepStarts.push_back(Seconds(Clock::now() - m_start));
        m_stepCpu.push_back(CpuSeconds());
        Show(step >= 5 ? -1 : m_bar.Step(step));
    }
    // The inner work's report, as OnWork passes it on.
    void Inner(int inner, int total)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Show(m_bar.Inner(inner, total));
    }
    // The view's timer.
    void Tick()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_strip.IsRunning())
        {
            m_strip.Tick(Now());
            Sample();
        }
    }
    // Taken after the run (no report comes in any more).
    const std::vector<CSample>& Samples() const { return m_samples; }
    const std::vector<double>& StepStarts() const { return m_stepStarts; }
    // The process's CPU seconds at each step's start.
    const std::vector<double>& StepCpu() const { return m_stepCpu; }

    static double CpuSeconds()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }

private:
    std::uint32_t Now() const
    {
        return 1 + static_cast<std::uint32_t>(
                       std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count());
    }
    // Position of kSpeciesAverageBar (-1: the end) to the strip, as the project tree reports it.
    void Show(int position)
    {
        if (position < 0)
            m_strip.Update(1, 1, Now());
        else
            m_strip.Update(std::min(position, kSpeciesAverageBar - 1), kSpeciesAverageBar, Now());
        Sample();
    }
    void Sample()
    {
        const CProgressStripState::CDisplay& display = m_strip.GetDisplay();
        m_samples.push_back(
            {Seconds(Clock::now() - m_start), m_step, display.position, ShownMs(display.text), CpuSeconds()});
    }
    // The milliseconds the strip's text shows (CProgressStripState::FormatRemaining), -1 for none.
    static int ShownMs(const std::string& text)
    {
        double value = 0;
        char unit[16] = {};
        if (std::sscanf(text.c_str(), " %lf %15s", &value, unit) != 2)
            return -1;
        const double scale = unit[0] == 'h' ? 3600e3 : unit[0] == 'm' ? 60e3 : 1e3;
        return static_cast<int>(value * scale);
    }

    CSpeciesAverageBar m_bar;
    Clock::time_point m_start;
    std::mutex m_mutex;
    CProgressStripState m_strip;
    int m_step = 0;
    std::vector<double> m_stepStarts;
    std::vector<double> m_stepCpu;
    std::vector<CSample> m_samples;
};
} // namespace SpeciesAverageStrip
