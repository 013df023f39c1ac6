/*
 * Passes messages to the installed reporter, or to one that writes to standard error when none is
 * installed. ShowMessage fills in a missing caption, then calls the reporter directly or through
 * SendToUiThread, as the reporter's NeedsUiThread demands. The reporter pointer is atomic and the
 * title has its own mutex, while each recording reporter guards its logs and scripted answers with
 * a mutex of its own.
 */
#include "platform/Reporter.h"

#include "platform/UiThread.h"

#include <atomic>
#include <cstdio>

namespace Platform
{
namespace
{

// Without a user interface: the text goes to standard error and a question is declined.
class CStandardErrorReporter : public CReporterInterface
{
public:
    MessageAnswer Show(const CMessage& message) override
    {
        std::fprintf(stderr, "%s: %s\n", message.caption.c_str(), message.text.c_str());
        switch (message.buttons)
        {
        case MessageButtons::Ok: return MessageAnswer::Ok;
        case MessageButtons::OkCancel: return MessageAnswer::Cancel;
        case MessageButtons::YesNo: return MessageAnswer::No;
        case MessageButtons::YesNoCancel: return MessageAnswer::Cancel;
        }
        // Reached only with a value outside the enumeration.
        return MessageAnswer::Cancel;
    }
};

CStandardErrorReporter g_standardErrorReporter;
std::atomic<CReporterInterface*> g_reporter{nullptr};
std::mutex g_titleMutex;
std::string g_applicationTitle = "Tessorel";

MessageAnswer DefaultAnswer(const CMessage& message)
{
    const MessageButtons buttons = message.buttons;
    // defaultNo counts only where there is a No button: YesNo then answers No, while OkCancel with
    // the same flag still answers Ok.
    if (message.defaultNo && (buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel))
        return MessageAnswer::No;
    return (buttons == MessageButtons::Ok || buttons == MessageButtons::OkCancel) ? MessageAnswer::Ok
                                                                                  : MessageAnswer::Yes;
}

} // namespace

void SetReporter(CReporterInterface* reporter)
{
    // Only the pointer is stored, so the reporter must outlive its installation and any Show still
    // running on another thread.
    g_reporter.store(reporter);
}

CReporterInterface* GetReporter()
{
    // Loaded once, so a reset to null by another thread cannot come between the test and the
    // return.
    CReporterInterface* reporter = g_reporter.load();
    return reporter ? reporter : &g_standardErrorReporter;
}

void SetApplicationTitle(const std::string& title)
{
    std::lock_guard<std::mutex> guard(g_titleMutex);
    g_applicationTitle = title;
}

std::string GetApplicationTitle()
{
    std::lock_guard<std::mutex> guard(g_titleMutex);
    return g_applicationTitle;
}

MessageAnswer ShowMessage(const CMessage& message)
{
    CMessage shown = message;
    if (shown.caption.empty())
        shown.caption = GetApplicationTitle();
    // The same pointer is asked about its thread and then shown on, even if another reporter is
    // installed meanwhile.
    CReporterInterface* reporter = GetReporter();
    if (!reporter->NeedsUiThread())
        return reporter->Show(shown);
    MessageAnswer answer = MessageAnswer::Cancel;
    // The lambda writes to this frame by reference, so this relies on SendToUiThread running it
    // before returning; Cancel stands if it is not run.
    SendToUiThread([&]() { answer = reporter->Show(shown); });
    return answer;
}

MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageButtons buttons,
                          MessageIcon icon)
{
    return ShowMessage(CMessage{text, caption, buttons, icon});
}

MessageAnswer CRecordingReporter::Show(const CMessage& message)
{
    // One lock covers both logs and the script, so the thread at index i belongs to the message at
    // index i.
    std::lock_guard<std::mutex> guard(m_mutex);
    m_messages.push_back(message);
    m_threads.push_back(std::this_thread::get_id());
    if (m_script.empty())
        return DefaultAnswer(message);
    // A scripted answer is given whatever the buttons are: a scripted Yes answers even a message
    // with only Ok.
    MessageAnswer answer = m_script.front();
    m_script.pop_front();
    return answer;
}

void CRecordingReporter::ScriptAnswer(MessageAnswer answer)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_script.push_back(answer);
}

std::vector<CMessage> CRecordingReporter::Messages() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_messages;
}

std::vector<std::thread::id> CRecordingReporter::Threads() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_threads;
}

std::vector<std::string> CRecordingReporter::Texts() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    std::vector<std::string> texts;
    for (const CMessage& message : m_messages)
        texts.push_back(message.text);
    return texts;
}

void CRecordingReporter::Clear()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_messages.clear();
    m_threads.clear();
    // Answers not yet used are dropped too, so the next message gets its default answer unless a
    // new script is given.
    m_script.clear();
}

} // namespace Platform
