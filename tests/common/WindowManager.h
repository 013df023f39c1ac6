#pragma once

// A window manager on the test's display for as long as the object lives: openbox, started unless another
// one runs there already. Modality, focus and close boxes behave as on a desktop only under one.
#include "common/GuiTest.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class CWindowManager
{
public:
    // Starts openbox and waits until it has taken the display (it runs its startup command then), at most
    // 10 s. Running() tells whether a window manager runs afterwards.
    CWindowManager()
    {
        const std::filesystem::path ready = std::filesystem::temp_directory_path() /
                                            ("wm-ready-" + std::to_string(getpid()));
        std::filesystem::remove(ready);
        const std::string startup = "touch " + ready.string();
        const char* argv[] = {"openbox", "--sm-disable", "--startup", startup.c_str(), nullptr};
        if (posix_spawnp(&m_pid, "openbox", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        {
            m_pid = 0;
            return;
        }
        // An openbox that ends at once found another window manager on the display.
        bool ended = false;
        PumpUiEvents(
            [&]
            {
                int status = 0;
                ended = waitpid(m_pid, &status, WNOHANG) == m_pid;
                return ended || std::filesystem::exists(ready);
            },
            10000);
        m_running = ended || std::filesystem::exists(ready);
        if (ended)
            m_pid = 0;
        std::filesystem::remove(ready);
    }
    ~CWindowManager()
    {
        if (m_pid == 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    CWindowManager(const CWindowManager&) = delete;
    CWindowManager& operator=(const CWindowManager&) = delete;

    bool Running() const { return m_running; }

private:
    pid_t m_pid = 0;
    bool m_running = false;
};
