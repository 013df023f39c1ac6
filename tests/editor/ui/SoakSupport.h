#pragma once

// Support of the project window's soak test: the ring of the last actions that a crash or a hang prints,
// the watchdog that notices a hang, the reporter and the timer that answer the program's questions and
// modal dialogs, and the summary of a specimen's landmarks that the test compares.
#include "landmarks/CLandmarkData.h"
#include "platform/Reporter.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/timer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
using Point = Toolbox::CPoint<float>;

// ---- The last actions, kept where a crash handler and a watchdog can print them ----

// A ring of the last action descriptions in fixed buffers, so that a signal handler can write them.
struct CActionRing
{
    static constexpr int kSize = 40;
    static constexpr int kLength = 240;
    std::array<std::array<char, kLength>, kSize> lines{};
    std::atomic<long> written{0};
    std::uint32_t seed = 0;

    void Add(const std::string& line)
    {
        const long slot = written.load() % kSize;
        std::snprintf(lines[static_cast<std::size_t>(slot)].data(), kLength, "%s", line.c_str());
        written.store(written.load() + 1);
    }

    // Writes the seed and the last actions to standard error (async-signal-safe: write only).
    void Dump() const
    {
        char head[96];
        const int n = std::snprintf(head, sizeof head, "soak seed %u, last actions (oldest first):\n", seed);
        [[maybe_unused]] ssize_t ignored = write(2, head, static_cast<std::size_t>(n));
        const long end = written.load();
        for (long i = std::max(0L, end - kSize); i < end; ++i)
        {
            const char* line = lines[static_cast<std::size_t>(i % kSize)].data();
            ignored = write(2, line, std::strlen(line));
            ignored = write(2, "\n", 1);
        }
    }
};

CActionRing g_ring;

extern "C" void DumpOnSignal(int signal)
{
    g_ring.Dump();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Aborts the test program with the last actions printed when one action takes longer than the limit.
class CWatchdog
{
public:
    explicit CWatchdog(std::chrono::seconds limit) : m_limit(limit), m_thread([this] { Run(); }) {}
    ~CWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void Beat() { m_beats.fetch_add(1); }

private:
    void Run()
    {
        std::unique_lock lock(m_mutex);
        long last = -1;
        while (!m_wake.wait_for(lock, m_limit, [this] { return m_done; }))
        {
            const long now = m_beats.load();
            if (now == last)
            {
                const char text[] = "soak: an action has not ended (hang)\n";
                [[maybe_unused]] ssize_t ignored = write(2, text, sizeof text - 1);
                g_ring.Dump();
                std::signal(SIGABRT, SIG_DFL);
                std::abort();
            }
            last = now;
        }
    }

    std::chrono::seconds m_limit;
    std::atomic<long> m_beats{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

// ---- Answers to the program's questions ----

// Answers every message with the current action's choice among the message's buttons and keeps the texts.
class CSoakReporter : public Platform::CReporterInterface
{
public:
    Platform::MessageAnswer Show(const Platform::CMessage& message) override
    {
        using Platform::MessageAnswer;
        using Platform::MessageButtons;
        std::lock_guard lock(m_mutex);
        m_texts.push_back(message.text);
        const int choice = m_answer.load();
        switch (message.buttons)
        {
        case MessageButtons::Ok:
            return MessageAnswer::Ok;
        case MessageButtons::OkCancel:
            return choice % 2 == 0 ? MessageAnswer::Ok : MessageAnswer::Cancel;
        case MessageButtons::YesNo:
            return choice % 2 == 0 ? MessageAnswer::Yes : MessageAnswer::No;
        case MessageButtons::YesNoCancel:
            return choice % 3 == 0   ? MessageAnswer::Yes
                   : choice % 3 == 1 ? MessageAnswer::No
                                     : MessageAnswer::Cancel;
        }
        return MessageAnswer::Ok;
    }

    void SetAnswer(int answer) { m_answer = answer; }
    // The texts shown since the last call.
    std::vector<std::string> TakeTexts()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_texts, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
    std::atomic<int> m_answer{0};
};

// Ends every modal dialog that opens: Cancel, or OK for the dialogs where OK starts no long task when the
// action's answer is even. The titles of the dialogs are kept.
class CModalAnswerer : public wxTimer
{
public:
    CModalAnswerer() { Start(20); }
    void SetAnswer(int answer) { m_answer = answer; }
    std::vector<std::string> TakeTitles() { return std::exchange(m_titles, {}); }

    void Notify() override
    {
        for (wxWindow* window : wxTopLevelWindows)
        {
            wxDialog* dialog = wxDynamicCast(window, wxDialog);
            if (dialog == nullptr || !dialog->IsModal())
                continue;
            const std::string title = dialog->GetTitle().utf8_string();
            m_titles.push_back(title);
            static const char* const kOkIsSafe[] = {"Options", "About Tessorel", "Landmark Grouping"};
            const bool okSafe =
                std::any_of(std::begin(kOkIsSafe), std::end(kOkIsSafe),
                            [&](const char* t) { return title.find(t) != std::string::npos; });
            const int id = okSafe && m_answer % 2 == 0 && dialog->FindWindow(wxID_OK) ? wxID_OK : wxID_CANCEL;
            if (wxWindow* button = dialog->FindWindow(id); button != nullptr && button->IsEnabled())
            {
                wxCommandEvent press(wxEVT_BUTTON, id);
                press.SetEventObject(button);
                button->ProcessWindowEvent(press);
            }
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
            return;
        }
    }

private:
    int m_answer = 0;
    std::vector<std::string> m_titles;
};

// ---- Landmark data as compared ----

struct CLandmarkSummary
{
    std::vector<Point> points;
    // Unset cells of flexible patches: fitted again from the set cells whenever the patch is read.
    std::vector<bool> derived;
    // Complete single points, curves, patches, flexible patches and dimensions.
    std::array<int, 5> primitives{};

    static CLandmarkSummary Of(const CLandmarkData& data)
    {
        CLandmarkSummary summary;
        for (int i = 0; i < data.GetNumberOfPoints(); ++i)
        {
            summary.points.push_back(data.GetPoint(i).position);
            bool derived = false;
            for (int k = 0; k < data.GetNumberOfFlexiblePatches() && !derived; ++k)
            {
                bool set = false;
                bool control = false;
                derived = data.GetFlexiblePatch(k).FindPointCell(i, set, control) && !set && !control;
            }
            summary.derived.push_back(derived);
        }
        auto count = [](int n, auto get)
        {
            int complete = 0;
            for (int i = 0; i < n; ++i)
                complete += get(i).IsComplete() ? 1 : 0;
            return complete;
        };
        summary.primitives = {
            count(
                data.GetNumberOfSinglePoints(), [&](int i) -> auto& { return data.GetSinglePoint(i); }),
            count(
                data.GetNumberOfCurves(), [&](int i) -> auto& { return data.GetCurve(i); }),
            count(
                data.GetNumberOfPatches(), [&](int i) -> auto& { return data.GetPatch(i); }),
            count(
                data.GetNumberOfFlexiblePatches(), [&](int i) -> auto& { return data.GetFlexiblePatch(i); }),
            count(
                data.GetNumberOfDimensions(), [&](int i) -> auto& { return data.GetDimension(i); })};
        return summary;
    }

    // Empty when equal, else what differs.
    std::string Difference(const CLandmarkSummary& found) const
    {
        std::ostringstream text;
        if (points.size() != found.points.size())
            text << "points " << points.size() << " expected, " << found.points.size() << " found; ";
        for (std::size_t i = 0; i < std::min(points.size(), found.points.size()); ++i)
        {
            const auto d = points[i] - found.points[i];
            // A point the user placed keeps its position exactly; a fitted cell of a flexible patch lands
            // within a small fraction of the unit-sized specimen when the patch is fitted again.
            const float tolerance = derived[i] ? 1e-3f : 1e-5f;
            if (std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)}) > tolerance)
            {
                text << "point " << i << " moved from (" << points[i].x << "," << points[i].y << ","
                     << points[i].z << ") to (" << found.points[i].x << "," << found.points[i].y << ","
                     << found.points[i].z << "); ";
                break;
            }
        }
        static const char* const kNames[] = {"single points", "curves", "patches", "flexible patches",
                                             "dimensions"};
        for (std::size_t k = 0; k < primitives.size(); ++k)
            if (primitives[k] != found.primitives[k])
                text << kNames[k] << " " << primitives[k] << " expected, " << found.primitives[k]
                     << " found; ";
        return text.str();
    }

    std::string Brief() const
    {
        std::ostringstream text;
        text << points.size() << " points, primitives " << primitives[0] << "/" << primitives[1] << "/"
             << primitives[2] << "/" << primitives[3] << "/" << primitives[4];
        return text.str();
    }
};

} // namespace
