#pragma once

// Chooses an entry of a popup menu inside the menu's own loop, with the keyboard as the user does.
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>

// Inside the popup menu's own loop: once the menu has opened, runs look (a screenshot) and presses the
// keys that choose its entry number `entry` (1 for the first enabled one).
class CMenuChooser : public wxTimer
{
public:
    CMenuChooser(const bool& opened, std::function<void()> look, int entry = 1)
        : m_opened(opened), m_look(std::move(look)), m_entry(entry)
    {
        Start(50);
    }

    void Notify() override
    {
        if (!m_opened || ++m_ticks < 3)
            return;
        Stop();
        m_look();
        wxUIActionSimulator keys;
        for (int i = 0; i < m_entry; ++i)
            keys.Char(WXK_DOWN);
        keys.Char(WXK_RETURN);
    }

private:
    const bool& m_opened;
    std::function<void()> m_look;
    int m_entry;
    int m_ticks = 0;
};
