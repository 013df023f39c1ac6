// The project tree driven by the keyboard in the real program: the row that Down, End, Page Down, Page Up
// and Home select is always on the screen, so a command that acts on the selection acts on a row the user
// sees.
#include "ProjectWindowFixture.h"

#include <wx/uiaction.h>

#include <cstdio>

namespace
{

class ProjectTreeKeyboardGuiTest : public CProjectWindowFixture
{
protected:
    // Skulls and 60 more point sets at the top level: far more rows than the tree shows.
    void MakeProject() override
    {
        MakeSkulls(m_path);
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        CImportQuestions questions;
        CSimplePointSet points;
        points.AddPoint(Toolbox::CPoint<float>(0, 0, 0), false, 0);
        for (int i = 0; i < 60; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "set %02d", i);
            ASSERT_TRUE(database.ImportPoints2(points, name, 0, questions));
        }
        ASSERT_TRUE(database.UpdateFile());
    }

    // The one selected row, which must lie wholly inside the tree's window.
    static void ExpectSelectionShown(CDatabaseTreeView& tree, const std::string& step)
    {
        SCOPED_TRACE(step);
        const std::vector<wxTreeItemId> selected = tree.GetSelectedItems();
        ASSERT_EQ(1u, selected.size());
        wxRect row;
        ASSERT_TRUE(tree.GetBoundingRect(selected[0], row));
        const wxSize client = tree.GetClientSize();
        EXPECT_GE(row.GetTop(), 0) << tree.GetItemText(selected[0]) << " is above the window";
        EXPECT_LE(row.GetBottom(), client.GetHeight())
            << tree.GetItemText(selected[0]) << " is below the window";
    }
};

} // namespace

TEST_F(ProjectTreeKeyboardGuiTest, KeyboardSelectionIsAlwaysOnTheScreen)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    tree.ExpandAll();
    PumpUiEvents([] { return false; }, 100);
    wxTreeItemIdValue cookie;
    const wxTreeItemId first = tree.GetFirstChild(tree.GetRootItem(), cookie);
    ASSERT_TRUE(first.IsOk());
    wxRect firstRow;
    ASSERT_TRUE(tree.GetBoundingRect(first, firstRow, true));
    const int rowsShown = tree.GetClientSize().GetHeight() / firstRow.GetHeight();
    ASSERT_GT(static_cast<int>(tree.GetCount()), rowsShown + 20) << "the tree must not show every row";

    // A real click on the first row gives the tree the focus and selects it.
    m_app->GetMainFrame()->Raise();
    wxUIActionSimulator input;
    input.MouseMove(tree.ClientToScreen(firstRow.GetPosition() + firstRow.GetSize() / 2));
    input.MouseClick();
    PumpUiEvents([&] { return tree.IsSelected(first); }, 2000);
    ASSERT_TRUE(tree.IsSelected(first));

    const auto press = [&](int key, int times, const std::string& step)
    {
        for (int i = 0; i < times; ++i)
        {
            input.Char(key);
            PumpUiEvents([] { return false; }, 30);
        }
        PumpUiEvents([] { return false; }, 200);
        ExpectSelectionShown(tree, step);
    };
    const auto selectedText = [&] { return tree.GetItemText(tree.GetSelectedItems().at(0)).utf8_string(); };

    press(WXK_DOWN, rowsShown + 5, "Down past the last row shown");
    press(WXK_END, 1, "End");
    wxTreeItemId last = tree.GetLastChild(tree.GetRootItem());
    while (tree.IsExpanded(last) && tree.GetChildrenCount(last, false) > 0)
        last = tree.GetLastChild(last);
    EXPECT_EQ(last, tree.GetSelectedItems().at(0)) << selectedText();
    SaveScreen(tree.GetScreenRect(), "project-tree-end");
    press(WXK_HOME, 1, "Home");
    EXPECT_EQ(tree.GetRootItem(), tree.GetSelectedItems().at(0)) << "the project's own row comes first";
    press(WXK_PAGEDOWN, 1, "Page Down");
    const std::string afterOnePage = selectedText();
    EXPECT_NE(tree.GetItemText(tree.GetRootItem()).utf8_string(), afterOnePage)
        << "Page Down moves the selection";
    press(WXK_PAGEDOWN, 2, "Page Down twice more");
    EXPECT_NE(afterOnePage, selectedText());
    press(WXK_PAGEUP, 1, "Page Up");
    press(WXK_UP, 3, "Up");
}

// Type-ahead through real key presses: a whole name typed selects that item alone, though other names
// share its first characters, and the row is on the screen.
TEST_F(ProjectTreeKeyboardGuiTest, TypingANameSelectsTheItemItBegins)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    tree.ExpandAll();
    PumpUiEvents([] { return false; }, 100);
    wxRect rootRow;
    ASSERT_TRUE(tree.GetBoundingRect(tree.GetRootItem(), rootRow, true));
    m_app->GetMainFrame()->Raise();
    wxUIActionSimulator input;
    input.MouseMove(tree.ClientToScreen(rootRow.GetPosition() + rootRow.GetSize() / 2));
    input.MouseClick();
    PumpUiEvents([&] { return tree.IsSelected(tree.GetRootItem()); }, 2000);
    ASSERT_TRUE(tree.IsSelected(tree.GetRootItem()));
    const auto selection = [&]
    {
        std::vector<std::string> names;
        for (const wxTreeItemId& item : tree.GetSelectedItems())
            names.push_back(tree.GetItemText(item).utf8_string());
        return names;
    };
    const std::vector<std::string> expected = {"set 47"};
    input.Text("set 47");
    PumpUiEvents([&] { return selection() == expected; }, 5000);
    EXPECT_EQ(expected, selection());
    ExpectSelectionShown(tree, "typed \"set 47\"");
}

// The tree control's own keys through real key presses, type-ahead beside them: "+" expands the selected
// group, "-" collapses it, "*" expands a collapsed row with everything under it; typing a name then still
// selects it.
TEST_F(ProjectTreeKeyboardGuiTest, PlusMinusAndStarExpandAndCollapseBesideTypeAhead)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    tree.ExpandAll();
    PumpUiEvents([] { return false; }, 100);
    const wxTreeItemId root = tree.GetRootItem();
    const wxTreeItemId casts = tree.FindTreeItem(tree.GetDatabase()->FindItem("Casts", 0, false));
    ASSERT_TRUE(casts.IsOk());
    tree.Collapse(casts);
    wxRect castsRow;
    ASSERT_TRUE(tree.GetBoundingRect(casts, castsRow, true));
    m_app->GetMainFrame()->Raise();
    wxUIActionSimulator input;
    input.MouseMove(tree.ClientToScreen(castsRow.GetPosition() + castsRow.GetSize() / 2));
    input.MouseClick();
    PumpUiEvents([&] { return tree.IsSelected(casts) && tree.HasFocus(); }, 2000);
    ASSERT_TRUE(tree.IsSelected(casts));

    // Each key waits past the type-ahead pause, as keys pressed one at a time are.
    const auto press = [&](int key, const std::function<bool()>& done)
    {
        PumpUiEvents([] { return false; }, CTypeAhead::kPause + 100);
        input.Char(key, key == '+' || key == '*' ? wxMOD_SHIFT : wxMOD_NONE);
        PumpUiEvents(done, 2000);
    };
    press('+', [&] { return tree.IsExpanded(casts); });
    EXPECT_TRUE(tree.IsExpanded(casts)) << "\"+\" expands the group";
    press('-', [&] { return !tree.IsExpanded(casts); });
    EXPECT_FALSE(tree.IsExpanded(casts)) << "\"-\" collapses it";
    EXPECT_TRUE(tree.IsSelected(casts)) << "the keys leave the selection alone";

    // The project's row collapsed and selected: "*" opens it and every group under it.
    tree.Collapse(root);
    tree.UnselectAll();
    tree.SelectItem(root);
    tree.SetFocusedItem(root);
    press('*', [&] { return tree.IsExpanded(root) && tree.IsExpanded(casts); });
    EXPECT_TRUE(tree.IsExpanded(root)) << "\"*\" expands the row";
    EXPECT_TRUE(tree.IsExpanded(casts)) << "\"*\" expands everything under it";

    const std::vector<std::string> expected = {"broken"};
    const auto selection = [&]
    {
        std::vector<std::string> names;
        for (const wxTreeItemId& item : tree.GetSelectedItems())
            names.push_back(tree.GetItemText(item).utf8_string());
        return names;
    };
    input.Text("bro");
    PumpUiEvents([&] { return selection() == expected; }, 5000);
    EXPECT_EQ(expected, selection());
}
