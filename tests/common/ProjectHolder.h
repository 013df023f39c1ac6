#pragma once

// Another process that holds a project open as a second copy of the program would (the HoldProject helper,
// found through TESSOREL_HOLD_PROJECT): started on a project file, it reports how it opened it and stores
// landmark data on request; it closes the project when it is told to end, or dies when killed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class CProjectHolder
{
public:
    // Starts the helper on path and reads its first line ("update ..." or "read-only <message>").
    explicit CProjectHolder(const std::string& path)
    {
        int toChild[2] = {-1, -1};
        int fromChild[2] = {-1, -1};
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        std::string program = TESSOREL_HOLD_PROJECT;
        char* arguments[] = {program.data(), const_cast<char*>(path.c_str()), nullptr};
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, arguments, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        m_input = ::fdopen(toChild[1], "w");
        m_output = ::fdopen(fromChild[0], "r");
        m_opened = ReadLine();
    }

    ~CProjectHolder()
    {
        End();
        if (m_output != nullptr)
            std::fclose(m_output);
    }

    CProjectHolder(const CProjectHolder&) = delete;
    CProjectHolder& operator=(const CProjectHolder&) = delete;

    // How the helper opened the project: "update ..." or "read-only <message>".
    const std::string& Opened() const { return m_opened; }
    bool HasUpdateAccess() const { return m_opened.rfind("update", 0) == 0; }

    // Stores one landmark point at (x, 0, 0) for the model; the helper's answer ("stored", "failed ...").
    std::string Store(const std::string& model, float x)
    {
        if (m_input == nullptr)
            return "no helper";
        std::fprintf(m_input, "store %s %g\n", model.c_str(), static_cast<double>(x));
        std::fflush(m_input);
        return ReadLine();
    }

    // Sends one command line ("import <file>", "delete <name>", "rename <old> <new>"); the helper's answer
    // ("done", "failed ...").
    std::string Command(const std::string& line)
    {
        if (m_input == nullptr)
            return "no helper";
        std::fprintf(m_input, "%s\n", line.c_str());
        std::fflush(m_input);
        return ReadLine();
    }
    // Ends the helper's input: it closes the project and ends; waits for it. Answers its exit status.
    int End()
    {
        if (m_input != nullptr)
            std::fclose(m_input);
        m_input = nullptr;
        return Wait();
    }

    // Kills the helper as a crash would (SIGKILL) and waits for it.
    void Kill()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGKILL);
        Wait();
    }

private:
    std::string ReadLine()
    {
        std::string line;
        if (m_output == nullptr)
            return line;
        for (int c = std::fgetc(m_output); c != EOF && c != '\n'; c = std::fgetc(m_output))
            line += static_cast<char>(c);
        return line;
    }

    int Wait()
    {
        int status = -1;
        if (m_pid > 0)
            ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return status;
    }

    pid_t m_pid = -1;
    std::FILE* m_input = nullptr;
    std::FILE* m_output = nullptr;
    std::string m_opened;
};
