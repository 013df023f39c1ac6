/*
 * Decides whether a menu or toolbar item is enabled by looking for a handler of its command id.
 * GateCommand picks out the update events that concern commands, GetCommandRoutingChain collects
 * the handlers, and HandlesCommand searches the static event tables and then the bound handlers of
 * each without running any of them. The chain is rebuilt for each query, so the answer follows the
 * current view and the handlers pushed at that moment.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>
#include <wx/toolbar.h>

#include "frame/GateCommand.h"

namespace
{

// Reads a handler's static event table, which wx keeps protected.
struct CEventTableAccess : wxEvtHandler
{
    static const wxEventTable* Of(const wxEvtHandler& handler)
    {
        // Naming the protected member through the derived class grants access, yet the pointer's
        // type belongs to wxEvtHandler, so it can be applied to any handler. The call stays
        // virtual and yields the table of the handler's real class.
        const wxEventTable* (wxEvtHandler::*getter)() const = &CEventTableAccess::GetEventTable;
        return (handler.*getter)();
    }
};

bool ClaimsId(const wxEventTableEntryBase& entry, int id)
{
    if (entry.m_id == wxID_ANY)
        return false;
    // Without a last id the entry stands for a single id. Otherwise both ends belong to the range:
    // 100 to 105 claims 105 but not 106.
    if (entry.m_lastId == wxID_ANY)
        return entry.m_id == id;
    return entry.m_id <= id && id <= entry.m_lastId;
}

bool StaticTableHandles(const wxEvtHandler& handler, int id)
{
    // The walk climbs from the handler's own class to its base classes; within a table, an entry
    // without a function marks the end.
    for (const wxEventTable* table = CEventTableAccess::Of(handler); table != nullptr;
         table = table->baseTable)
    {
        for (const wxEventTableEntry* entry = table->entries; entry != nullptr && entry->m_fn != nullptr;
             ++entry)
        {
            if (entry->m_eventType == wxEVT_MENU && ClaimsId(*entry, id))
                return true;
        }
    }
    return false;
}

bool BoundHandlersHandle(const wxEvtHandler& handler, int id)
{
    size_t cookie = 0;
    for (const wxDynamicEventTableEntry* entry = handler.GetFirstDynamicEntry(cookie); entry != nullptr;
         entry = handler.GetNextDynamicEntry(cookie))
    {
        if (entry->m_eventType == wxEVT_MENU && ClaimsId(*entry, id))
            return true;
    }
    return false;
}

void AppendWithPushed(std::vector<wxEvtHandler*>& chain, wxEvtHandler* handler)
{
    for (; handler != nullptr; handler = handler->GetNextHandler())
        chain.push_back(handler);
}

void AppendWindow(std::vector<wxEvtHandler*>& chain, wxWindow* window)
{
    if (window != nullptr)
        AppendWithPushed(chain, window->GetEventHandler());
}

// A command of a menu or a toolbar; the entries that open submenus are not commands and stay as they are.
// A toolbar also receives the update event of its own window id: that is no command, and greying it would
// make the whole bar insensitive.
bool IsCommandUpdate(const wxUpdateUIEvent& event)
{
    wxObject* source = event.GetEventObject();
    if (const wxToolBar* bar = wxDynamicCast(source, wxToolBar))
        return event.GetId() != bar->GetId() && bar->FindById(event.GetId()) != nullptr;
    wxMenu* menu = wxDynamicCast(source, wxMenu);
    if (menu == nullptr)
        return false;
    // An id the menu cannot find still counts as a command; only a found submenu entry is ruled
    // out.
    const wxMenuItem* item = menu->FindItem(event.GetId());
    return item == nullptr || !item->IsSubMenu();
}

} // namespace

std::vector<wxEvtHandler*> GetCommandRoutingChain()
{
    std::vector<wxEvtHandler*> chain;
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    wxView* view = manager != nullptr ? manager->GetCurrentView() : nullptr;
    if (view != nullptr)
    {
        AppendWithPushed(chain, view);
        AppendWithPushed(chain, view->GetDocument());
        AppendWindow(chain, view->GetFrame());
    }
    // The top window may also be the view's frame, which puts its handlers in the chain twice; a
    // search that stops at the first match gives the same answer.
    AppendWindow(chain, wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr);
    AppendWithPushed(chain, manager);
    AppendWithPushed(chain, wxTheApp);
    return chain;
}

bool HandlesCommand(wxEvtHandler& handler, int id)
{
    return StaticTableHandles(handler, id) || BoundHandlersHandle(handler, id);
}

bool IsCommandHandled(int id)
{
    for (wxEvtHandler* handler : GetCommandRoutingChain())
    {
        if (HandlesCommand(*handler, id))
            return true;
    }
    return false;
}

void GateCommand(wxUpdateUIEvent& event)
{
    if (!IsCommandUpdate(event))
    {
        event.Skip();
        return;
    }
    event.Enable(IsCommandHandled(event.GetId()));
}
