#pragma once

// The program's own message boxes in GUI tests: a reporter that shows them and notes each text and answer,
// and a timer that answers a box with the Return key, as a user would.
#include "platform/Reporter.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>
#include <string>
#include <vector>

// Forwards messages to the program's own message boxes, noting each text and answer.
class CWatchingReporter : public Platform::CReporterInterface
{
public:
    explicit CWatchingReporter(Platform::CReporterInterface& boxes) : m_boxes(boxes) {}
    Platform::MessageAnswer Show(const Platform::CMessage& message) override
    {
        texts.push_back(message.text);
        showing = true;
        const Platform::MessageAnswer answer = m_boxes.Show(message);
        showing = false;
        answers.push_back(answer);
        return answer;
    }
    bool NeedsUiThread() const override { return true; }

    std::vector<std::string> texts;
    std::vector<Platform::MessageAnswer> answers;
    bool showing = false;

private:
    Platform::CReporterInterface& m_boxes;
};

// While a message box is up, points at it and presses Return, once or on every box (without a window
// manager the key goes to the window under the pointer, over which the box is centred).
class CReturnPresser : public wxTimer
{
public:
    // everyBox: answers each box shown while it lives, not only the first.
    CReturnPresser(const CWatchingReporter& reporter, wxWindow& over, std::function<void()> look,
                   bool everyBox = false)
        : m_reporter(reporter), m_over(over), m_look(std::move(look)), m_everyBox(everyBox)
    {
        Start(100);
    }

    void Notify() override
    {
        if (!m_reporter.showing || ++m_ticks < 5)
            return;
        Stop();
        m_look();
        wxUIActionSimulator input;
        const wxRect frame = m_over.GetScreenRect();
        input.MouseMove(frame.GetPosition() + frame.GetSize() / 2);
        wxYield();
        input.Char(WXK_RETURN);
        if (m_everyBox)
        {
            m_ticks = 0;
            Start(100);
        }
    }

private:
    const CWatchingReporter& m_reporter;
    wxWindow& m_over;
    std::function<void()> m_look;
    bool m_everyBox;
    int m_ticks = 0;
};
