/*
 * Builds the menu bar from static tables, one per top-level menu. Each table is walked entry by
 * entry, and an entry becomes a separator, a command or a submenu, the last by recursion over its
 * nested list. Help texts sit in a separate table keyed by command id, which the menu items read
 * while they are built and the toolbar reads as well. The recent-files submenu is created empty
 * and found again later by its label, so the labels in the tables and in the lookup must agree.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "frame/CreateMainMenuBar.h"

#include "views/CommandIds.h"

#include <initializer_list>

namespace
{

// One menu entry: a command (id > 0), a separator (id 0) or a submenu (id -1 with its entries).
struct CEntry
{
    int id;
    const char* text;
    bool checkable = false;
    // Only a view of the nested entries: their storage lasts as long as the static table they are
    // written in. An entry that is copied out of a temporary table would point at dead storage.
    std::initializer_list<CEntry> entries = {};
};

// These two values steer AppendEntry and are not passed to wx as ids, so no real command may use 0
// or -1.
constexpr int kSeparator = 0;
constexpr int kSubmenu = -1;

struct CHelp
{
    int id;
    const char* help;
};

// Each id appears once, and a lookup stops at the first match. Some ids, such as 2121, 2150 and
// 2158, are in no menu table and serve the toolbar alone, so an entry missing from the menus is
// not a leftover. A command without a line here simply gets empty help.
const CHelp kHelp[] = {
    {CommandId::FileNew, "Create a new project"},
    {CommandId::FileOpen, "Open a project, mesh, tree or image"},
    {CommandId::FileClose, "Close the active document"},
    {CommandId::FileSave, "Save the active document"},
    {CommandId::FileSaveAs, "Save the active document with a new name"},
    {CommandId::FilePrint, "Print the active view"},
    {CommandId::FilePrintPreview, "Show the printed page"},
    {CommandId::FilePrintSetup, "Change the printer and printing options"},
    {CommandId::AppAbout, "Show the program's version and authors"},
    {CommandId::AppExit, "Quit Tessorel"},
    {CommandId::Options, "Units, missing-data value and sliding"},
    {CommandId::PluginManager, "Show the loaded plug-ins"},
    {2051, "Add single point"},
    {2052, "Add curve"},
    {2053, "Add patch"},
    {2152, "Add flexible patch"},
    {2087, "Add two-point dimension"},
    {2054, "Select points"},
    {2055, "Join points"},
    {2057, "Split points"},
    {2056, "Delete points"},
    {2121, "Show panes A, B and C"},
    {2119, "Show pane A only"},
    {2180, "Show pane B only"},
    {2181, "Show pane C only"},
    {2030, "Correspondences"},
    {2139, "Edit primitives"},
    {2125, "Define transverse (axial) plane"},
    {2127, "Show axial plane"},
    {2126, "Show sagittal plane"},
    {2128, "Show coronal plane"},
    {2023, "Bounding box"},
    {2022, "Axes"},
    {2029, "Transparent surface"},
    {2031, "Coloured surface"},
    {2150, "Previous colour set"},
    {2151, "Next colour set"},
    {2036, "Show landmark points"},
    {2048, "Curves and patches onto the surface"},
    {2144, "Bigger font"},
    {2145, "Smaller font"},
    {2158, "Bigger landmarks"},
    {2159, "Smaller landmarks"},
    {CommandId::AutoApplyRefine, "Auto adjust \"Auto Apply\" points"},
    {CommandId::RedRotatingDiscs, "Red rotating disks"},
};

// clang-format off
const CEntry kFileMenu[] = {
    {CommandId::FileNew, "&New\tCtrl+N"},
    {CommandId::FileOpen, "&Open...\tCtrl+O"},
    {CommandId::FileClose, "&Close"},
    {CommandId::FileSave, "&Save\tCtrl+S"},
    {CommandId::FileSaveAs, "Save &As..."},
    {kSeparator, ""},
    {kSubmenu, "&Import", false, {{2099, "Into project"}, {2020, "A"}, {2021, "B"}}},
    {kSubmenu, "&Export", false, {{2049, "Red and Blue Surfaces..."}, {2074, "Landmark points..."}}},
    {kSeparator, ""},
    {2000, "Op&en orientation..."},
    {2001, "Save orien&tation..."},
    {2011, "Capture &image..."},
    {2012, "Capture &movie..."},
    {kSeparator, ""},
    {CommandId::FilePrint, "&Print...\tCtrl+P"},
    {CommandId::FilePrintPreview, "Print Pre&view"},
    {CommandId::FilePrintSetup, "P&rint Setup..."},
    {kSeparator, ""},
    {CommandId::FileSendMail, "Sen&d..."},
    {2017, "Properties"},
    {kSeparator, ""},
    {kSubmenu, "Recent &Files", false, {}},
    {kSeparator, ""},
    {CommandId::AppExit, "E&xit"},
};

// The third value makes an entry checkable: the first group and the last two entries carry a tick,
// while join, split and delete are plain actions. The toolbar draws the same distinction in its
// own list, so a change of kind here has to be made there too.
const CEntry kEditMenu[] = {
    {2051, "Add &single point", true},
    {2052, "Add &curve", true},
    {2053, "Add &patch", true},
    {2152, "Add &flexible patch", true},
    {2087, "Add two-point dimension", true},
    {2054, "S&elect points", true},
    {kSeparator, ""},
    {2055, "&Join points"},
    {2057, "Sp&lit points"},
    {2056, "&Delete points"},
    {kSeparator, ""},
    {2030, "Correspondences...", true},
    {2139, "Edit Primitives...", true},
};

// The size entries and the pane entries are separate check items, not radio groups: ticking
// "Bigger" does not clear "Normal", so the code that updates the ticks must set each of them.
// "Show" occurs under several submenus with different ids (2043, 2041, 2027, 2028), so an item
// here is identified by its id, not by its label.
const CEntry kViewMenu[] = {
    {CommandId::ViewToolBar, "&Toolbar", true},
    {CommandId::ViewStatusBar, "&Status Bar", true},
    {kSeparator, ""},
    {kSubmenu, "Data bounds", false, {{2043, "Show", true}, {kSeparator, ""}, {2023, "Bounding Box", true},
                                      {2022, "Axes", true}, {2025, "PCA Axes", true}}},
    {kSubmenu, "Landmarks", false, {{2041, "Show", true}, {kSeparator, ""}, {2026, "Knots", true},
                                    {2036, "Points", true}, {2037, "Normals", true},
                                    {kSubmenu, "Curves and Patches", false, {{2027, "Show", true},
                                                                             {2048, "Onto surface", true}}},
                                    {kSeparator, ""}, {2153, "Biggest", true}, {2154, "Bigger", true},
                                    {2155, "Normal", true}, {2156, "Smaller", true},
                                    {2157, "Smallest", true}}},
    {kSubmenu, "&Dimensions", false, {{2090, "&Show", true}, {2091, "&View dependant", true}}},
    {kSubmenu, "Surface", false, {{2028, "&Show", true}, {2024, "&Wire", true}, {2029, "Transparent", true},
                                  {2031, "Color", true}, {2038, "Curvature coloring", true},
                                  {2039, "Patch coloring", true}, {2086, "Suggestive contours", true},
                                  {kSeparator, ""}, {2077, "Change opacity...", true}}},
    {kSubmenu, "&Font", false, {{2160, "Biggest", true}, {2161, "Bigger", true}, {2162, "Normal", true},
                                {2163, "Smaller", true}, {2164, "Smallest", true}}},
    {kSeparator, ""},
    {2119, "A Pane Only", true},
    {2180, "B Pane Only", true},
    {2181, "C Pane Only", true},
    {kSeparator, ""},
    {2081, "Spinning Friction", true},
};

// The plug-in and colour entries are appended as ordinary commands, not as submenus, so the code
// that completes them can find them by id.
const CEntry kProjectMenu[] = {
    {2106, "Load into &A"},
    {2107, "Load into &B"},
    {2109, "&Open item..."},
    {kSubmenu, "Reflect", false, {{2176, "A"}, {2177, "B"}}},
    {kSeparator, ""},
    {2104, "&Import..."},
    {kSubmenu, "Import from &C", false, {{2114, "&Blue surface"}, {2115, "&Red surface"},
                                         {2116, "Both as &one"}, {kSeparator, ""},
                                         {2148, "Append mesh color to &A"}, {2147, "Append mesh color to &B"}}},
    {2105, "&Export..."},
    {CommandId::CustomPlugins, "Custom &Plugins"},
    {CommandId::MeshColors, "&Mesh colors"},
    {kSeparator, ""},
    {2101, "&Group"},
    {2102, "&Ungroup"},
    {2103, "&Rename"},
    {2100, "&Delete"},
    {kSeparator, ""},
    {2112, "&Primitive grouping..."},
    {2117, "Create species a&verage..."},
    {2108, "Re&trodeform...", true},
};

const CEntry kTreeMenu[] = {
    {2166, "&New Tree"},
    {2071, "&Evolutionary Tree...", true},
    {kSeparator, ""},
    {2084, "&Scale all Models", true},
    {2083, "Use &Frankfurt Alignment", true},
    {2118, "Make &Procrustes Tree..."},
};

// 2167 and 2173 are toolbar buttons as well, checkable in both places; one id means one command,
// whichever control sends it.
const CEntry kToolsMenu[] = {
    {CommandId::Options, "&Options..."},
    {CommandId::PluginManager, "Plugin Manager..."},
    {kSeparator, ""},
    {CommandId::BlendMeshes, "&Blend Meshes..."},
    {CommandId::TreeProcessor, "&Tree Processor..."},
    {2075, "&Pre-compute TPS data..."},
    {kSeparator, ""},
    {CommandId::AutoApplyRefine, "Auto Adjust \"Auto Apply\" Points", true},
    {CommandId::RedRotatingDiscs, "Red rotating disks", true},
    {kSeparator, ""},
    {kSubmenu, "Pinch &Gloves", false, {{CommandId::GloveConnect, "&Connect (show)", true},
                                        {CommandId::GloveCalibrate, "C&alibrate"},
                                        {CommandId::GloveReset, "&Reset"}}},
    {kSubmenu, "Flip normals", false, {{2079, "of A"}, {2080, "of B"}}},
    {kSubmenu, "Deprecated", false, {{2044, "Record", true}}},
};

const CEntry kPlanesMenu[] = {
    {2125, "Define transverse (axial) plane", true},
    {kSeparator, ""},
    {2127, "Show &axial", true},
    {2126, "Show &sagittal", true},
    {2128, "Show &coronal", true},
};

const CEntry kHelpMenu[] = {
    {CommandId::AppAbout, "&About Tessorel..."},
};
// clang-format on

void AppendEntries(wxMenu& menu, std::initializer_list<CEntry> entries);

// Calls AppendEntries for a submenu, which calls back here for each nested entry, so menus nest as
// deep as the table does: View, Landmarks, Curves and Patches is three levels.
void AppendEntry(wxMenu& menu, const CEntry& entry)
{
    if (entry.id == kSeparator)
    {
        menu.AppendSeparator();
    }
    else if (entry.id == kSubmenu)
    {
        // The parent menu takes ownership in AppendSubMenu, so nothing here deletes it. An empty
        // list still yields a submenu, which is how "Recent &Files" comes to exist without
        // entries.
        wxMenu* submenu = new wxMenu;
        AppendEntries(*submenu, entry.entries);
        menu.AppendSubMenu(submenu, entry.text);
    }
    else
    {
        // wx reads the text after a tab as the accelerator: "&New\tCtrl+N" shows New and binds
        // Ctrl+N.
        menu.Append(entry.id, wxString::FromUTF8(entry.text), wxString::FromUTF8(GetCommandHelp(entry.id)),
                    entry.checkable ? wxITEM_CHECK : wxITEM_NORMAL);
    }
}

void AppendEntries(wxMenu& menu, std::initializer_list<CEntry> entries)
{
    for (const CEntry& entry : entries)
        AppendEntry(menu, entry);
}

// A named table is an array, not an initializer_list, so it needs this separate entry point. N is
// deduced from the table, so adding an entry needs no count changed.
template <std::size_t N> wxMenu* MakeMenu(const CEntry (&entries)[N])
{
    wxMenu* menu = new wxMenu;
    for (const CEntry& entry : entries)
        AppendEntry(*menu, entry);
    return menu;
}

} // namespace

// A linear scan: 2055 gives "Join points", while 2099 has no line and gives "". The result is
// never null and points at a string literal, so callers may keep it and need not free it.
const char* GetCommandHelp(int id)
{
    for (const CHelp& help : kHelp)
    {
        if (help.id == id)
            return help.help;
    }
    return "";
}

wxMenuBar* CreateMainMenuBar()
{
    wxMenuBar* bar = new wxMenuBar;
    // The bar owns the menus appended to it. FindRecentFilesMenu looks this title up, so the two
    // must change together. The letters after "&" (F, E, V, P, T, o, R, H) are all different,
    // which keeps each Alt shortcut unambiguous.
    bar->Append(MakeMenu(kFileMenu), "&File");
    bar->Append(MakeMenu(kEditMenu), "&Edit");
    bar->Append(MakeMenu(kViewMenu), "&View");
    bar->Append(MakeMenu(kProjectMenu), "&Project");
    bar->Append(MakeMenu(kTreeMenu), "&Tree");
    bar->Append(MakeMenu(kToolsMenu), "T&ools");
    bar->Append(MakeMenu(kPlanesMenu), "&Reference Planes");
    bar->Append(MakeMenu(kHelpMenu), "&Help");
    return bar;
}

wxMenu* FindRecentFilesMenu(wxMenuBar& bar)
{
    const int fileIndex = bar.FindMenu("&File");
    if (fileIndex == wxNOT_FOUND)
        return nullptr;
    // Only the direct items of the File menu are searched, not nested ones.
    for (wxMenuItem* item : bar.GetMenu(fileIndex)->GetMenuItems())
    {
        // GetItemLabel keeps the "&", so the text must match the kFileMenu entry exactly; a label
        // changed in only one place makes the function return null.
        if (item->IsSubMenu() && item->GetItemLabel() == "Recent &Files")
            return item->GetSubMenu();
    }
    return nullptr;
}
