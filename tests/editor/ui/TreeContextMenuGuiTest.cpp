// The project tree's context menu opened by a right click through the toolkit: the mouse press goes through
// X and GTK to the tree, the menu pops up, and a command chosen in it with the keyboard reaches the project.
#include "ProjectWindowFixture.h"

#include "common/MenuChooser.h"

#include <wx/timer.h>
#include <wx/uiaction.h>

namespace
{

using TreeContextMenuGuiTest = CProjectWindowFixture;

TEST_F(TreeContextMenuGuiTest, RightClickOnAnItemOpensItsMenuAndItsCommandRuns)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    const wxTreeItemId skull = tree.FindTreeItem(tree.GetDatabase()->FindItem("skull", 0, false));
    const wxTreeItemId cast = tree.FindTreeItem(tree.GetDatabase()->FindItem("cast", 0, false));
    ASSERT_TRUE(skull.IsOk());
    // Selecting another item first gives the last check its meaning: "skull" can be the only
    // selection at the end only if the right click moved it.
    tree.SelectOnly(cast);
    wxRect label;
    // The final true asks for the text's rectangle alone, so its centre, clicked below, lies on
    // the label and not on blank row space.
    ASSERT_TRUE(tree.GetBoundingRect(skull, label, true));

    bool opened = false;
    bool hasTreeSurface = false;
    std::vector<std::string> selectedAtOpen;
    const auto onOpen = [&](wxMenuEvent& event)
    {
        event.Skip();
        wxMenu* menu = event.GetMenu();
        // Only the first menu counts; a later open event must not overwrite what was recorded for
        // it.
        if (opened || menu == nullptr)
            return;
        opened = true;
        // The entry that exists only in this menu.
        hasTreeSurface = menu->FindItem(TreeCommandRules::kInterpolatedTreeSurface) != nullptr;
        // The selection is read while the menu opens, before the chosen command can change
        // anything.
        for (const wxTreeItemId& item : tree.GetSelectedItems())
            selectedAtOpen.push_back(tree.GetItemText(item).utf8_string());
    };
    tree.Bind(wxEVT_MENU_OPEN, onOpen);
    m_app->GetMainFrame()->Raise();
    // The condition never holds, so events are pumped for the full 100 ms, letting the raise
    // settle before screen coordinates are taken.
    PumpUiEvents([] { return false; }, 100);
    {
        // The chooser has to be in place before the click, since a popup menu holds control until
        // it is dismissed.
        CMenuChooser chooser(opened, []
                             { SaveScreen(wxRect(wxPoint(0, 0), wxGetDisplaySize()), "tree-context-menu"); });
        wxUIActionSimulator mouse;
        mouse.MouseMove(tree.ClientToScreen(label.GetPosition() + label.GetSize() / 2));
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        // A quick load may finish between two polls, so a changed button label counts as well as a
        // load in progress; WaitForLoads then sees it through.
        PumpUiEvents(
            [&]
            { return opened && (view->GetPaneA()->IsLoading() || view->GetButton(0)->GetLabel() != "A"); },
            5000);
        WaitForLoads(*view);
    }
    // The handler refers to this test's locals and must go before they do. Unbind matches the
    // functor by address, hence the named lambda.
    tree.Unbind(wxEVT_MENU_OPEN, onOpen);

    ASSERT_TRUE(opened) << "the right click opened no menu";
    EXPECT_TRUE(hasTreeSurface);
    EXPECT_EQ("A - skull", view->GetButton(0)->GetLabel()) << "Load into A, the menu's first entry, ran";
    EXPECT_EQ(std::vector<std::string>{"skull"}, selectedAtOpen) << "the item under the click alone";
}

// Open item on a model, chosen in the context menu: the mesh window's tab carries the item's name.
TEST_F(TreeContextMenuGuiTest, OpenItemNamesItsWindowAfterTheItem)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    const wxTreeItemId skull = tree.FindTreeItem(tree.GetDatabase()->FindItem("skull", 0, false));
    ASSERT_TRUE(skull.IsOk());
    wxRect label;
    ASSERT_TRUE(tree.GetBoundingRect(skull, label, true));
    bool opened = false;
    const auto onOpen = [&](wxMenuEvent& event)
    {
        event.Skip();
        opened = opened || event.GetMenu() != nullptr;
    };
    tree.Bind(wxEVT_MENU_OPEN, onOpen);
    m_app->GetMainFrame()->Raise();
    PumpUiEvents([] { return false; }, 100);
    // Counted before the click because the open project is already a document.
    const std::size_t documents = m_app->GetDocManager()->GetDocuments().GetCount();
    {
        CMenuChooser chooser(
            opened, [] {}, 3); // Load into A, Load into B, Open item
        wxUIActionSimulator mouse;
        mouse.MouseMove(tree.ClientToScreen(label.GetPosition() + label.GetSize() / 2));
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        PumpUiEvents([&] { return m_app->GetDocManager()->GetDocuments().GetCount() > documents; }, 5000);
    }
    tree.Unbind(wxEVT_MENU_OPEN, onOpen);
    ASSERT_TRUE(opened) << "the right click opened no menu";
    // The wait also ends on timeout, or on more than one new document; the exact count catches
    // both.
    ASSERT_EQ(documents + 1, m_app->GetDocManager()->GetDocuments().GetCount()) << "Open item made no window";
    // The manager appends new documents, so the last is the one just opened.
    auto* document = static_cast<wxDocument*>(m_app->GetDocManager()->GetDocuments().GetLast()->GetData());
    EXPECT_EQ("skull", document->GetUserReadableName());
    wxView* meshView = document->GetFirstView();
    ASSERT_NE(nullptr, meshView);
    ASSERT_NE(nullptr, meshView->GetFrame());
    EXPECT_EQ("skull", meshView->GetFrame()->GetLabel());
    PumpUiEvents([] { return false; }, 300);
    Screenshot("open-item-tab");
}

} // namespace
