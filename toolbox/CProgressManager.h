#pragma once

// How a long operation reports progress and status texts and learns whether to go on. A view fills it
// with two plain callbacks and their user data; a manager without callbacks reports nothing and always
// answers true. Copies share the callbacks; the manager owns nothing and may be called from any thread.
class CProgressManager
{
public:
    // Answers true to go on. step runs up to total; step == total marks the end.
    using ProgressCallback = bool (*)(int step, int total, void* userData);
    // Answers true to go on.
    using MessageCallback = bool (*)(const char* text, void* userData);

    CProgressManager() = default;
    virtual ~CProgressManager() = default;
    CProgressManager(const CProgressManager&) = default;
    CProgressManager& operator=(const CProgressManager&) = default;

    void SetProgressCallback(ProgressCallback callback, void* userData)
    {
        m_progressCallback = callback;
        m_progressUserData = userData;
    }
    void SetMessageCallback(MessageCallback callback, void* userData)
    {
        m_messageCallback = callback;
        m_messageUserData = userData;
    }

    // Calls the progress callback; true (go on) when there is none.
    bool SetProgress(int step, int total) const;

    // Calls the message callback with the text; true (go on) when there is none.
    bool SetText(const char* text) const;

private:
    ProgressCallback m_progressCallback = nullptr;
    MessageCallback m_messageCallback = nullptr;
    void* m_progressUserData = nullptr;
    void* m_messageUserData = nullptr;
};
