#pragma once

// An entry of the program's "Custom Plugins" menu, reached and clicked as the user does: the menu opened
// as the toolkit opens it (which completes the plug-in menu), the entry activated by the toolkit's own
// signal, which runs its command only when the entry is enabled.
#include "frame/CMainFrame.h"
#include "frame/CTessorelApp.h"

#include <gtest/gtest.h>
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>

#include <dlfcn.h>

#include <string>

namespace PluginMenuEntry
{

// The menu bar the user sees: the active view frame's own, else the main frame's.
inline wxMenuBar& ShownMenuBar(CTessorelApp& app)
{
    wxView* view = app.GetDocManager()->GetCurrentView();
    auto* frame = view != nullptr ? dynamic_cast<wxFrame*>(view->GetFrame()) : nullptr;
    if (frame != nullptr && frame->GetMenuBar() != nullptr)
        return *frame->GetMenuBar();
    return *app.GetMainFrame()->GetMenuBar();
}

// Opens the menu titled title as the toolkit does (its update round, the open event that completes the
// plug-in menu, the update round of what it holds now).
inline wxMenu& OpenMenu(CTessorelApp& app, const std::string& title)
{
    wxMenuBar& bar = ShownMenuBar(app);
    wxMenu& menu = *bar.GetMenu(static_cast<size_t>(bar.FindMenu(title)));
    CMainFrame& frame = *app.GetMainFrame();
    menu.UpdateUI(&frame);
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, &menu);
    open.SetEventObject(&menu);
    frame.HandleWindowEvent(open);
    menu.UpdateUI(&frame);
    return menu;
}

// The entry label of the submenu of "Custom Plugins" labelled plugin (any plug-in's when plugin is
// empty), after "&Project" opened; null when there is no such entry.
inline wxMenuItem* Find(CTessorelApp& app, const std::string& plugin, const std::string& label)
{
    wxMenu& project = OpenMenu(app, "&Project");
    for (wxMenuItem* custom : project.GetMenuItems())
        if (custom->GetItemLabel() == "Custom &Plugins" && custom->GetSubMenu() != nullptr)
            for (wxMenuItem* submenu : custom->GetSubMenu()->GetMenuItems())
                if ((plugin.empty() || submenu->GetItemLabelText() == plugin) && submenu->GetSubMenu() != nullptr)
                    for (wxMenuItem* entry : submenu->GetSubMenu()->GetMenuItems())
                        if (entry->GetItemLabelText() == wxString::FromUTF8(label))
                            return entry;
    return nullptr;
}

// A click on the entry: the toolkit's activate signal, which the menu turns into its command only when
// the entry is enabled.
inline void Click(wxMenuItem& entry)
{
    auto activate = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_menu_item_activate"));
    ASSERT_NE(nullptr, activate);
    activate(entry.GetMenuItem());
}

} // namespace PluginMenuEntry
