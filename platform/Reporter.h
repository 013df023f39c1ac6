#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Message boxes and modal questions from any thread. The program installs a reporter that shows real
// boxes on the UI thread; tests install a CRecordingReporter that logs each text and gives scripted
// answers. Model code does not report: it returns its messages, and the user-interface caller shows them.
namespace Platform
{

enum class MessageButtons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel
};

enum class MessageIcon
{
    None,
    Information,
    Warning,
    Error,
    Question
};

enum class MessageAnswer
{
    Ok,
    Cancel,
    Yes,
    No
};

struct CMessage
{
    std::string text;
    std::string caption; // empty: the application title
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::Information;
    // For Yes/No questions whose Yes destroys data: No is the default button, so Return answers No.
    bool defaultNo = false;
};

class CReporterInterface
{
public:
    virtual ~CReporterInterface() = default;

    // Shows the message and answers the button chosen.
    virtual MessageAnswer Show(const CMessage& message) = 0;

    // True when Show must run on the UI thread; ShowMessage then sends it there from a worker.
    virtual bool NeedsUiThread() const { return false; }
};

// Installs the reporter (null restores the default, which writes to standard error and answers Ok, or
// No/Cancel to a question); the caller keeps ownership.
void SetReporter(CReporterInterface* reporter);
CReporterInterface* GetReporter();

// The caption used when a message gives none.
void SetApplicationTitle(const std::string& title);
std::string GetApplicationTitle();

// Shows a message from any thread through the installed reporter and waits for the answer.
MessageAnswer ShowMessage(const CMessage& message);
MessageAnswer ShowMessage(const std::string& text, const std::string& caption = {},
                          MessageButtons buttons = MessageButtons::Ok,
                          MessageIcon icon = MessageIcon::Information);

// The test reporter: logs every message with the thread it was shown on, and answers from a script
// (first in, first out); when the script is empty it answers the default button (Ok, Yes; No when the
// message makes No the default).
class CRecordingReporter : public CReporterInterface
{
public:
    explicit CRecordingReporter(bool needsUiThread = false) : m_needsUiThread(needsUiThread) {}

    MessageAnswer Show(const CMessage& message) override;
    bool NeedsUiThread() const override { return m_needsUiThread; }

    void ScriptAnswer(MessageAnswer answer);
    std::vector<CMessage> Messages() const;
    std::vector<std::thread::id> Threads() const;
    std::vector<std::string> Texts() const;
    void Clear();

private:
    bool m_needsUiThread;
    mutable std::mutex m_mutex;
    std::deque<MessageAnswer> m_script;
    std::vector<CMessage> m_messages;
    std::vector<std::thread::id> m_threads;
};

// Installs a reporter for the lifetime of the guard and restores the previous one.
class CScopedReporter
{
public:
    explicit CScopedReporter(CReporterInterface* reporter) : m_previous(GetReporter()) { SetReporter(reporter); }
    ~CScopedReporter() { SetReporter(m_previous); }
    CScopedReporter(const CScopedReporter&) = delete;
    CScopedReporter& operator=(const CScopedReporter&) = delete;

private:
    CReporterInterface* m_previous;
};

} // namespace Platform
