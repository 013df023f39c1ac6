#pragma once

class wxMenu;
class wxMenuBar;

// The program's menu bar (File, Edit, View, Project, Tree, Tools, Reference Planes, Help) with the
// program's command ids. The "&Project" menu holds the "Custom &Plugins" (2134) and "&Mesh colors" (2149)
// placeholders that the main frame completes at run time; the empty "Recent &Files" submenu of "&File"
// receives the recent-file list. The caller owns the result.
wxMenuBar* CreateMainMenuBar();

// Short help texts of the commands, shown as tool tips and in the status bar; empty for an unknown id.
const char* GetCommandHelp(int id);

// The "Recent &Files" submenu of the bar's "&File" menu; null when the bar has none.
wxMenu* FindRecentFilesMenu(wxMenuBar& bar);
