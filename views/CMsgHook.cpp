/*
 * Links hooks into a window's event handlers and keeps a matching chain through m_next, whose
 * newest hook is in CMsgHookMap. Install and Remove must change both together.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "views/CMsgHook.h"

#include "views/CMsgHookMap.h"

namespace Toolbox
{

CMsgHook::~CMsgHook()
{
    Remove();
}

bool CMsgHook::Install(wxWindow* window)
{
    Remove();
    if (window)
    {
        CMsgHookMap& map = CMsgHookMap::Get();
        // Read before SetAt replaces it, or the older hooks would be lost.
        m_next = map.Lookup(window);
        map.SetAt(window, this);
        window->PushEventHandler(this);
    }
    m_window = window;
    return true;
}

void CMsgHook::Remove()
{
    if (!m_window)
        return;
    CMsgHookMap& map = CMsgHookMap::Get();
    CMsgHook* newest = map.Lookup(m_window);
    if (newest == this)
    {
        if (m_next)
            map.SetAt(m_window, m_next);
        else
            map.RemoveKey(m_window);
    }
    else
    {
        // A hook that is not the newest is cut out by joining its neighbours.
        for (CMsgHook* hook = newest; hook; hook = hook->m_next)
            if (hook->m_next == this)
            {
                hook->m_next = m_next;
                break;
            }
    }
    m_window->RemoveEventHandler(this);
    m_window = nullptr;
    m_next = nullptr;
}

bool CMsgHook::WindowProc(wxEvent& /*event*/)
{
    return false;
}

bool CMsgHook::TryBefore(wxEvent& event)
{
    // Destroy events also travel up from child windows, so the event's object is checked.
    if (event.GetEventType() == wxEVT_DESTROY && m_window && event.GetEventObject() == m_window)
    {
        RemoveAllHooks(m_window, event);
        return true;
    }
    if (WindowProc(event))
        return true;
    return wxEvtHandler::TryBefore(event);
}

void CMsgHook::RemoveAllHooks(wxWindow* window, wxEvent& event)
{
    // Each Remove puts the next older hook in the map, until none is left.
    while (CMsgHook* newest = CMsgHookMap::Get().Lookup(window))
        newest->Remove();
    window->ProcessWindowEventLocally(event);
}

} // namespace Toolbox
