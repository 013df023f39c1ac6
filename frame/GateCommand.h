#pragma once

#include <vector>

class wxEvtHandler;
class wxUpdateUIEvent;

// The enabling rule of menu items and toolbar buttons. A command is enabled when some handler in its
// routing chain handles it, unless an update handler says otherwise; it is greyed only when nothing
// handles it. The chain is, in order: the active view, its document, the view's frame, the main frame,
// the document manager and the application (GetCommandRoutingChain).
//
// How a window takes part:
//  - handling a command (EVT_MENU / EVT_MENU_RANGE in its event table, or Bind(wxEVT_MENU, ..., id)) is
//    enough to have it enabled while the window is in the chain;
//  - an EVT_UPDATE_UI handler overrides the rule for its ids: it decides alone (Enable / Check);
//  - handlers bound for every id (wxID_ANY) do not count: they claim no particular command.
// Dialog controls are never touched: the rule applies to update events of menu items and toolbar tools
// only, not to the menu entries that open submenus nor to a toolbar's own window.

// The handlers a menu command passes through while the program runs, in routing order; each window or
// handler is followed by the handlers pushed onto it. Null entries are left out.
std::vector<wxEvtHandler*> GetCommandRoutingChain();

// True when handler itself has a command handler for id in its event tables or its bound handlers.
bool HandlesCommand(wxEvtHandler& handler, int id);

// True when some handler of GetCommandRoutingChain handles id.
bool IsCommandHandled(int id);

// The application's last update handler: for an update event of a menu or toolbar that no update handler
// took, enables the item when IsCommandHandled answers true and greys it otherwise. Every other update
// event (submenu entries, dialog buttons and other controls) is skipped unchanged.
void GateCommand(wxUpdateUIEvent& event);
