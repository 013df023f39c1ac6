// The project tree's context menu opened by a right click through the toolkit: the mouse press goes through
// X and GTK to the tree, the menu pops up, and a command chosen in it with the keyboard reaches the project.
#include "ProjectWindowFixture.h"

#include <wx/timer.h>
#include <wx/uiaction.h>

namespace
{

using TreeContextMenuGuiTest = CProjectWindowFixture;

// Inside the popup menu's own loop: once the menu has opened, runs look (a screenshot) and presses the
// keys that choose its first enabled entry.
class CMenuChooser : public wxTimer
{
public:
    CMenuChooser(const bool& opened, std::function<void()> look) : m_opened(opened), m_look(std::move(look))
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
        keys.Char(WXK_DOWN);
        keys.Char(WXK_RETURN);
    }

private:
    const bool& m_opened;
    std::function<void()> m_look;
    int m_ticks = 0;
};

TEST_F(TreeContextMenuGuiTest, RightClickOnAnItemOpensItsMenuAndItsCommandRuns)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    const wxTreeItemId skull = tree.FindTreeItem(tree.GetDatabase()->FindItem("skull", 0, false));
    const wxTreeItemId cast = tree.FindTreeItem(tree.GetDatabase()->FindItem("cast", 0, false));
    ASSERT_TRUE(skull.IsOk());
    tree.SelectOnly(cast);
    wxRect label;
    ASSERT_TRUE(tree.GetBoundingRect(skull, label, true));

    bool opened = false;
    bool hasTreeSurface = false;
    std::vector<std::string> selectedAtOpen;
    const auto onOpen = [&](wxMenuEvent& event)
    {
        event.Skip();
        wxMenu* menu = event.GetMenu();
        if (opened || menu == nullptr)
            return;
        opened = true;
        // The entry that exists only in this menu.
        hasTreeSurface = menu->FindItem(TreeCommandRules::kInterpolatedTreeSurface) != nullptr;
        for (const wxTreeItemId& item : tree.GetSelectedItems())
            selectedAtOpen.push_back(tree.GetItemText(item).utf8_string());
    };
    tree.Bind(wxEVT_MENU_OPEN, onOpen);
    m_app->GetMainFrame()->Raise();
    PumpUiEvents([] { return false; }, 100);
    {
        CMenuChooser chooser(opened, []
                             { SaveScreen(wxRect(wxPoint(0, 0), wxGetDisplaySize()), "tree-context-menu"); });
        wxUIActionSimulator mouse;
        mouse.MouseMove(tree.ClientToScreen(label.GetPosition() + label.GetSize() / 2));
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        PumpUiEvents(
            [&]
            { return opened && (view->GetPaneA()->IsLoading() || view->GetButton(0)->GetLabel() != "A"); },
            5000);
        WaitForLoads(*view);
    }
    tree.Unbind(wxEVT_MENU_OPEN, onOpen);

    ASSERT_TRUE(opened) << "the right click opened no menu";
    EXPECT_TRUE(hasTreeSurface);
    EXPECT_EQ("A - skull", view->GetButton(0)->GetLabel()) << "Load into A, the menu's first entry, ran";
    EXPECT_EQ(std::vector<std::string>{"skull"}, selectedAtOpen) << "the item under the click alone";
}

} // namespace
