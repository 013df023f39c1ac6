#pragma once

// Chooses an entry of a popup menu inside the menu's own loop, with the keyboard as the user does.
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>

// The place of the command id among the menu's enabled entries, as the arrow keys count them (1 for the
// first), or 0 when the menu holds no enabled entry of that id.
inline int EnabledEntryOf(const wxMenu& menu, int id)
{
    int entry = 0;
    for (const wxMenuItem* item : menu.GetMenuItems())
    {
        if (item->IsSeparator() || !item->IsEnabled())
            continue;
        ++entry;
        if (item->GetId() == id)
            return entry;
    }
    return 0;
}

// Inside the popup menu's own loop: once the menu has opened, runs look (a screenshot) and presses the
// keys that choose its entry number `entry` (1 for the first enabled one).
class CMenuChooser : public wxTimer
{
public:
    CMenuChooser(const bool& opened, std::function<void()> look, int entry = 1)
        : CMenuChooser(opened, std::move(look), [entry] { return entry; })
    {
    }
    // entry is asked once the menu has opened (its enabled entries known then).
    CMenuChooser(const bool& opened, std::function<void()> look, std::function<int()> entry)
        : m_opened(opened), m_look(std::move(look)), m_entry(std::move(entry))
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
        const int entry = m_entry();
        for (int i = 0; i < entry; ++i)
            keys.Char(WXK_DOWN);
        keys.Char(WXK_RETURN);
    }

private:
    const bool& m_opened;
    std::function<void()> m_look;
    std::function<int()> m_entry;
    int m_ticks = 0;
};
