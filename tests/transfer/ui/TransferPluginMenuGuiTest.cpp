// The built TessorelTransfer module, loaded from a Plugins folder, fills the program's plug-in menu.

#include "frame/BuildPluginMenu.h"
#include "views/CommandIds.h"
#include "pluginhost/CPluginLibrary.h"

#include <gtest/gtest.h>
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include <filesystem>

namespace
{

namespace fs = std::filesystem;

// Loads the built transfer module from a temporary Plugins folder through CPluginLibrary and hands
// it to BuildPluginMenu, then walks down the resulting menus, from the project menu's placeholder
// entry to the module's submenu and its operations. The library must be loaded before the menu is
// built, because the entries come from it.
TEST(TransferPluginMenuGuiTest, CustomPluginsListsTheElevenOperations)
{
    // mkdtemp overwrites the six X characters in place, so from then on pattern holds the real
    // folder path that the cleanup at the end removes.
    std::string pattern = (fs::temp_directory_path() / "tessorel-transfer-menu-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const fs::path folder = fs::path(pattern) / "Plugins";
    fs::create_directory(folder);
    fs::copy_file(TESSOREL_TRANSFER_PLUGIN, folder / "TessorelTransfer.so");

    std::vector<std::unique_ptr<CPluginLibrary>> plugins;
    plugins.push_back(std::make_unique<CPluginLibrary>());
    ASSERT_TRUE(plugins[0]->Load((folder / "TessorelTransfer.so").string(), "TessorelTransfer.so", false));
    EXPECT_EQ("", plugins[0]->GetErrorText());

    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Tessorel");
    wxMenuBar* bar = new wxMenuBar;
    wxMenu* project = new wxMenu;
    project->Append(CommandId::CustomPlugins, "Custom &Plugins");
    bar->Append(project, "&Project");
    frame->SetMenuBar(bar);
    BuildPluginMenu(*project, plugins);

    // Fetched again by position, since the plain entry appended above must have become a submenu
    // under the same label.
    wxMenuItem* popup = project->FindItemByPosition(0);
    ASSERT_TRUE(popup->IsSubMenu());
    EXPECT_EQ("Custom &Plugins", popup->GetItemLabel());
    wxMenuItem* transfer = popup->GetSubMenu()->FindItemByPosition(0);
    ASSERT_TRUE(transfer->IsSubMenu());
    EXPECT_EQ("TessorelTransfer", transfer->GetItemLabelText());
    wxMenu* operations = transfer->GetSubMenu();
    ASSERT_EQ(12u, operations->GetMenuItemCount()) << "eleven operations and the information item";
    EXPECT_EQ("Test message (type 1, landmark points)",
              operations->FindItemByPosition(0)->GetItemLabelText());
    EXPECT_EQ("Landmark Transfer for bijective meshes(type 4, landmark primitive control points and mesh)",
              operations->FindItemByPosition(10)->GetItemLabelText());
    // The command id runs one ahead of the position: the entry at position 10 has the base id plus
    // 11.
    EXPECT_EQ(PluginMenuBaseId(0) + 11, operations->FindItemByPosition(10)->GetId());
    // GetItemLabel keeps the ampersand that GetItemLabelText strips.
    EXPECT_EQ("&Information...", operations->FindItemByPosition(11)->GetItemLabel());

    frame->Destroy();
    plugins.clear();
    // With an error_code, remove_all reports a failed cleanup instead of throwing.
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
}

} // namespace
