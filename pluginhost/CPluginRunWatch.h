#pragma once

#include <atomic>
#include <string>
#include <utility>

// What the program knows of one running plug-in operation while the plug-in has the worker: which
// operation it is, whether the user asked it to stop and whether it has ended. The plug-in runs in the
// program's process and cannot be stopped from outside, so a close or exit that meets a running one says
// what it waits for instead of waiting unseen. Shared between the worker and the user interface.
class CPluginRunWatch
{
public:
    // operation: the operation as DescribeOperation gives it ("\"Op\" of the plug-in \"X\"").
    explicit CPluginRunWatch(std::string operation) : m_operation(std::move(operation)) {}

    // The user asked the operation to stop (any thread).
    void AskStop() { m_stopAsked = true; }
    bool IsStopAsked() const { return m_stopAsked; }
    // The worker has left the plug-in (any thread).
    void SetFinished() { m_finished = true; }
    bool IsFinished() const { return m_finished; }

    // "Running <operation>...": the progress words while the plug-in has the worker.
    static std::string DescribeRunning(const std::string& operation);
    // The strip's words after a stop the plug-in has not answered by ending.
    std::string DescribeStopNotAnswered() const;
    // The question a close or exit asks while the operation runs: Yes waits (nothing closes), No leaves
    // the program without the operation's result, after the project's own edits are stored.
    std::string DescribeCloseQuestion() const;

private:
    std::string m_operation;
    std::atomic<bool> m_stopAsked = false;
    std::atomic<bool> m_finished = false;
};
