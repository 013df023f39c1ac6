// Cancel of a species average as the user meets it: ComputeSpeciesAverage over four models of the bench
// project (SpeciesAverageProject) at resolution TESSOREL_CANCEL_RESOLUTION (default 400, Very High), stopped
// at a series of moments after its start (TESSOREL_CANCEL_AT, seconds separated by commas; default
// 0.5,1,2,3,5,8,12,18,25; a moment past the end runs the whole average). Per stop: the last line the
// passes wrote before it (the phase it met), the seconds from the stop to the return, the CPU seconds the
// process spent in them, the largest gap between two questions of the work after the stop, and the
// threads left in the process after the return. Before the stop, every stretch of more than 0.1 s in which
// the work asked nothing is listed with the log lines around it: where a Cancel would go unheard that long.
// Run it under `taskset -c 0` beside a busy loop for the figures of one loaded core. Figures are printed,
// not asserted. TESSOREL_CANCEL_PROJECT names a folder to write the project into and leave it there.
// A run that ends before its stop shows the time left as the progress strip shows it (fed as the project
// tree feeds it, asked four times a second as the view asks it) beside the time that was really left, each
// second, with the start of each of the five steps (and the process's CPU seconds then): where the strip
// promised too little or too much.

#include "bench/SpeciesAverageProject.h"
#include "bench/SpeciesAverageStrip.h"
#include "fields/ComputeSpeciesAverage.h"
#include "fields/FieldsInOrder.h"
#include "project/CMeshList.h"
#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using SpeciesAverageStrip::Clock;
using SpeciesAverageStrip::Seconds;
constexpr int kMeshes = 4;

double CpuSeconds()
{
    return SpeciesAverageStrip::CRecorder::CpuSeconds();
}

int ThreadsOfProcess()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

std::vector<double> CancelMoments()
{
    const char* text = std::getenv("TESSOREL_CANCEL_AT");
    std::stringstream list(text ? text : "0.5,1,2,3,5,8,12,18,25");
    std::vector<double> moments;
    for (std::string item; std::getline(list, item, ',');)
        moments.push_back(std::atof(item.c_str()));
    return moments;
}

// A log that keeps its last complete line.
class CLastLine : public std::streambuf
{
public:
    std::string Last()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_last;
    }

protected:
    int overflow(int c) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (c == '\n' || c == '\r')
        {
            if (!m_line.empty())
                m_last.swap(m_line), m_line.clear();
        }
        else if (c != EOF)
            m_line.push_back(static_cast<char>(c));
        return c;
    }

private:
    std::mutex m_mutex;
    std::string m_line, m_last;
};

// What the run's progress answers: stop once the stop moment has come; and how often it was asked after.
struct CStopSwitch
{
    std::atomic<bool> stop{false};
    std::atomic<Clock::rep> stoppedAt{0};
    std::mutex mutex;
    Clock::time_point lastQuestion;
    double largestGap = 0; // seconds between two questions after the stop (or the stop and the first)

    // Before the stop: the stretches of more than kDeaf without a question, with the log's last line at
    // their start and end (where a stop would go unheard).
    static constexpr double kDeaf = 0.1;
    CLastLine* log = nullptr;
    std::vector<std::string> deaf;
    std::string lineAtLastQuestion;

    static bool Answer(int, int, void* data)
    {
        auto* self = static_cast<CStopSwitch*>(data);
        std::lock_guard<std::mutex> lock(self->mutex);
        const Clock::time_point now = Clock::now();
        const double gap = Seconds(now - self->lastQuestion);
        self->lastQuestion = now;
        if (!self->stop)
        {
            const std::string line = self->log ? self->log->Last() : std::string();
            if (gap > kDeaf && self->lastQuestion.time_since_epoch().count() != 0)
                self->deaf.push_back(std::to_string(gap).substr(0, 5) + " s from \"" +
                                     self->lineAtLastQuestion.substr(0, 50) + "\" to \"" + line.substr(0, 50) +
                                     "\"");
            self->lineAtLastQuestion = line;
            return true;
        }
        self->largestGap = std::max(self->largestGap, gap);
        return false;
    }
};

// The strip of a run (SpeciesAverageStrip), with the process's CPU seconds at each step's start.
class CTimeLeft
{
public:
    CTimeLeft(int resolution, Clock::time_point start)
        : m_resolution(resolution), m_strip(resolution, kMeshes, start)
    {
    }

    void Step(int step) { m_strip.Step(step); }
    void Inner(int inner, int total) { m_strip.Inner(inner, total); }
    void Tick() { m_strip.Tick(); }
    // Each second of the run: the bar, the time left shown and the time really left.
    void Print(double runSeconds) const
    {
        std::printf("  steps 1-5 began at");
        for (const double start : m_strip.StepStarts())
            std::printf(" %.1f", start);
        std::printf(" s (the process's CPU seconds then:");
        for (const double cpu : m_strip.StepCpu())
            std::printf(" %.1f", cpu - m_cpuStart);
        std::printf("); usual CPU s");
        for (const double work : SpeciesAverageWork(m_resolution, kMeshes, ResolveThreadCount(0)))
            std::printf(" %.1f", work);
        std::printf("\n  | s | bar | shown left s | really left s |\n");
        double next = 0;
        for (const SpeciesAverageStrip::CSample& sample : m_strip.Samples())
            if (sample.seconds >= next)
            {
                std::printf("  | %.1f | %d | %s | %.1f |\n", sample.seconds, sample.position,
                            sample.left < 0 ? "-" : std::to_string(sample.left / 1000.0).substr(0, 5).c_str(),
                            runSeconds - sample.seconds);
                next = std::floor(sample.seconds) + 1;
            }
    }

private:
    int m_resolution;
    SpeciesAverageStrip::CRecorder m_strip;
    double m_cpuStart = CpuSeconds();
};

// What the run's two progress managers report to: the stop switch and the strip.
struct CRunReports
{
    CStopSwitch* stop;
    CTimeLeft* timeLeft;

    static bool OnStep(int step, int total, void* data)
    {
        auto* self = static_cast<CRunReports*>(data);
        self->timeLeft->Step(step);
        return CStopSwitch::Answer(step, total, self->stop);
    }
    static bool OnWork(int inner, int total, void* data)
    {
        auto* self = static_cast<CRunReports*>(data);
        self->timeLeft->Inner(inner, total);
        return CStopSwitch::Answer(inner, total, self->stop);
    }
    static bool OnText(const char*, void* data)
    {
        return CStopSwitch::Answer(0, 1, static_cast<CRunReports*>(data)->stop);
    }
};

void SpeciesAverageCancel(benchmark::State& state)
{
    const char* resolutionText = std::getenv("TESSOREL_CANCEL_RESOLUTION");
    const int resolution = resolutionText ? std::atoi(resolutionText) : 400;
    // TESSOREL_CANCEL_PROJECT: a folder where the project is written and left, to average it in the program.
    const char* keep = std::getenv("TESSOREL_CANCEL_PROJECT");
    const auto folder = keep ? std::filesystem::path(keep)
                             : std::filesystem::temp_directory_path() /
                                   ("tessorel-cancel-bench-" + std::to_string(getpid()));
    if (!keep)
        std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string projectPath = SpeciesAverageProject::Make(folder, kMeshes);
    std::printf("resolution %d, %d models, threads in the process before: %d\n", resolution, kMeshes,
                ThreadsOfProcess());
    std::printf("  | stop at s | phase met | return after stop s | CPU after stop s | largest gap s | "
                "threads after |\n");
    for (auto _ : state)
    {
        for (const double moment : CancelMoments())
        {
            CModelDatabase database;
            database.Open(projectPath);
            CMeshBlend::CMeshList list;
            for (const int id : SpeciesAverageProject::ModelIds(database, kMeshes))
                list.Add(CMeshBlend::CMeshDatabase::Create(id, &database));
            const CSpeciesAverageInput input = SpeciesAverageProject::Input(list, folder, resolution);
            CStopSwitch stop;
            CTimeLeft timeLeft(resolution, Clock::now());
            CRunReports reports{&stop, &timeLeft};
            CProgressManager steps, inner;
            steps.SetProgressCallback(&CRunReports::OnStep, &reports);
            inner.SetProgressCallback(&CRunReports::OnWork, &reports);
            inner.SetMessageCallback(&CRunReports::OnText, &reports);
            CLastLine lastLine;
            std::ostream log(&lastLine);
            stop.log = &lastLine;
            stop.lastQuestion = Clock::now();
            CMesh average;
            std::string written;
            std::string phase = "(ended before the stop)";
            double cpuAtStop = 0;
            std::atomic<bool> finished{false};
            std::thread stopper(
                [&]
                {
                    const Clock::time_point at = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                                    std::chrono::duration<double>(moment));
                    // The view asks the strip for the time left four times a second.
                    Clock::time_point tick = Clock::now();
                    while (!finished && Clock::now() < at)
                    {
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        if (Clock::now() >= tick)
                            timeLeft.Tick(), tick += std::chrono::milliseconds(250);
                    }
                    if (finished)
                        return;
                    phase = lastLine.Last();
                    cpuAtStop = CpuSeconds();
                    {
                        std::lock_guard<std::mutex> lock(stop.mutex);
                        stop.lastQuestion = Clock::now();
                    }
                    stop.stoppedAt = Clock::now().time_since_epoch().count();
                    stop.stop = true;
                });
            const Clock::time_point started = Clock::now();
            const CSpeciesAverageResult result =
                ComputeSpeciesAverage(input, steps, inner, average, written, CAlignmentOptions(), &log);
            const Clock::time_point end = Clock::now();
            const double cpuAtEnd = CpuSeconds();
            finished = true;
            stopper.join();
            for (const std::string& stretch : stop.deaf)
                std::printf("    no question for %s\n", stretch.c_str());
            if (!stop.stop)
            {
                std::printf("  | %.1f | %s in %.1f s | - | - | - | %d |\n", moment, phase.c_str(),
                            Seconds(end - started), ThreadsOfProcess());
                timeLeft.Print(Seconds(end - started));
                continue;
            }
            const double returned =
                Seconds(end - Clock::time_point(Clock::duration(stop.stoppedAt.load())));
            std::printf("  | %.1f | %s | %.3f | %.3f | %.3f | %d |%s\n", moment, phase.substr(0, 50).c_str(),
                        returned, cpuAtEnd - cpuAtStop, stop.largestGap, ThreadsOfProcess(),
                        result == CSpeciesAverageResult::Cancelled ? "" : " (not cancelled)");
            std::fflush(stdout);
        }
    }
    if (!keep)
        std::filesystem::remove_all(folder);
}

BENCHMARK(SpeciesAverageCancel)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
