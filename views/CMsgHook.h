#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

namespace Toolbox
{

// Lets an object watch and answer the events of a window that another class owns. A hook is pushed onto
// the window's chain of event handlers, so it sees every event before the window does; several hooks on
// one window form a chain, the newest first (CMsgHookMap holds the newest). When the window is destroyed,
// every hook of it is removed. UI thread only.
class CMsgHook : public wxEvtHandler
{
public:
    CMsgHook() = default;
    // Removes the hook from its window when it is still installed.
    ~CMsgHook() override;
    CMsgHook(const CMsgHook&) = delete;
    CMsgHook& operator=(const CMsgHook&) = delete;

    // Installs the hook on the window as its newest hook, or, with null, removes it from the window it is
    // on. A hook already on a window is moved. Answers true.
    bool Install(wxWindow* window);

    wxWindow* GetWindow() const { return m_window; }
    // The hook installed before this one on the same window, or null for the oldest.
    CMsgHook* GetNext() const { return m_next; }

protected:
    // Sees an event of the window before the window and the older hooks do. Answers true to consume it
    // (nobody after this hook sees it); the base answers false and passes everything on.
    virtual bool WindowProc(wxEvent& event);

private:
    bool TryBefore(wxEvent& event) override;
    void Remove();
    // Removes every hook of the window, newest first, then lets the window see the destroy event.
    static void RemoveAllHooks(wxWindow* window, wxEvent& event);

    wxWindow* m_window = nullptr;
    CMsgHook* m_next = nullptr;
};

} // namespace Toolbox
