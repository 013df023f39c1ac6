// The main toolbar as the user meets it: every button answers a real click of the mouse through the
// toolkit, with the command its menu item sends; check buttons show their state.
#include "AppTestFixture.h"

#include "frame/CAboutDlg.h"
#include "frame/CMainFrame.h"
#include "frame/CreateMainToolBar.h"
#include "views/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <dlfcn.h>

#include <algorithm>
#include <set>

namespace
{

class ToolBarGuiTest : public CAppTestFixture
{
protected:
    // The screen point at the middle of the bar's index-th item (tools and separators in order), found
    // through the toolkit's own toolbar (a wx tool of this port knows no place of its own).
    static bool FindTool(wxToolBar& bar, int index, wxPoint& point)
    {
        using NthItem = void* (*)(void*, int);
        using Translate = int (*)(void*, void*, int, int, int*, int*);
        using GetAllocation = void (*)(void*, int*);
        using Find = void* (*)(void*);
        static const auto nth = reinterpret_cast<NthItem>(dlsym(RTLD_DEFAULT, "gtk_toolbar_get_nth_item"));
        static const auto translate =
            reinterpret_cast<Translate>(dlsym(RTLD_DEFAULT, "gtk_widget_translate_coordinates"));
        static const auto allocation =
            reinterpret_cast<GetAllocation>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocation"));
        static const auto child = reinterpret_cast<Find>(dlsym(RTLD_DEFAULT, "gtk_bin_get_child"));
        if (nth == nullptr || translate == nullptr || allocation == nullptr || child == nullptr)
            return false;
        // The bar's widget is the toolbar itself, or a box that holds it.
        void* outer = bar.GetHandle();
        void* toolbar = bar.HasFlag(wxTB_DOCKABLE) ? child(outer) : outer;
        void* item = nth(toolbar, index);
        if (item == nullptr)
            return false;
        int box[4] = {};
        allocation(item, box);
        int x = 0, y = 0;
        if (!translate(item, outer, box[2] / 2, box[3] / 2, &x, &y))
            return false;
        point = bar.GetScreenPosition() + wxPoint(x, y);
        return true;
    }

    // Widens the main frame until no button goes into the bar's overflow menu (the buttons beyond the
    // screen's right edge are clicked after the frame moved left); the bar, its tools updated.
    wxToolBar& PrepareBar()
    {
        CMainFrame& frame = *m_app->GetMainFrame();
        frame.SetSize(wxSize(std::max(1270, frame.GetToolBar()->GetBestSize().x + 40), 700));
        frame.Raise();
        PumpUiEvents([] { return false; }, 300);
        frame.GetToolBar()->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
        return *frame.GetToolBar();
    }

    // Clicks the button of command id with the mouse, as the user does; false when the bar has no such
    // button or it cannot be brought onto the screen.
    bool ClickTool(int id)
    {
        wxToolBar& bar = *m_app->GetMainFrame()->GetToolBar();
        const std::vector<int>& buttons = GetMainToolBarButtons();
        const auto found = std::find(buttons.begin(), buttons.end(), id);
        const int index = static_cast<int>(found - buttons.begin());
        wxPoint point;
        if (found == buttons.end() || !FindTool(bar, index, point))
            return false;
        const int screenWidth = wxGetDisplaySize().x;
        if (point.x > screenWidth - 20 || point.x < 20)
        {
            CMainFrame& frame = *m_app->GetMainFrame();
            frame.Move(frame.GetPosition() - wxPoint(point.x - screenWidth / 2, 0));
            PumpUiEvents([&] { return FindTool(bar, index, point) && point.x < screenWidth - 20 && point.x >= 20; },
                         1000);
        }
        ClickAt(point);
        return true;
    }

    // Clicks the point with the mouse and lets the events it causes be handled.
    static void ClickAt(const wxPoint& point)
    {
        wxUIActionSimulator mouse;
        mouse.MouseMove(point);
        PumpUiEvents([] { return false; }, 80);
        mouse.MouseClick();
        PumpUiEvents([] { return false; }, 150);
    }
};

// Records the tool commands that reach the main frame and keeps them from running (no dialog opens).
class CToolCommandTrap : public wxEventFilter
{
public:
    explicit CToolCommandTrap(wxToolBar& bar) : m_bar(bar) { wxEvtHandler::AddFilter(this); }
    ~CToolCommandTrap() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        if ((event.GetEventType() == wxEVT_TOOL || event.GetEventType() == wxEVT_MENU) &&
            event.GetEventObject() == &m_bar)
        {
            seen.insert(event.GetId());
            return Event_Processed;
        }
        return Event_Skip;
    }

    std::set<int> seen;

private:
    wxToolBar& m_bar;
};

} // namespace

TEST_F(ToolBarGuiTest, EveryEnabledButtonAnswersAClick)
{
    ASSERT_TRUE(Start());
    wxToolBar& bar = PrepareBar();
    // The bar's own window stays sensitive: the rule that greys unhandled commands leaves it alone.
    EXPECT_TRUE(bar.IsEnabled());
    std::set<int> enabled;
    {
        CToolCommandTrap trap(bar);
        for (int id : GetMainToolBarButtons())
        {
            if (id == 0 || !bar.GetToolEnabled(id))
                continue;
            enabled.insert(id);
            ASSERT_TRUE(ClickTool(id)) << id;
        }
        EXPECT_EQ(enabled, trap.seen);
    }
    // Without a project: the file commands, About and the two program settings.
    EXPECT_EQ((std::set<int>{CommandId::FileNew, CommandId::FileOpen, CommandId::AppAbout,
                             CommandId::AutoApplyRefine, CommandId::RedRotatingDiscs}),
              enabled);
}

// The clicks act: About opens the about box, and a check button toggles its setting and shows its state.
TEST_F(ToolBarGuiTest, AboutOpensAndCheckButtonsToggleTheirSetting)
{
    ASSERT_TRUE(Start());
    wxToolBar& bar = PrepareBar();
    {
        bool about = false;
        CModalDialogActor actor(
            [&](wxDialog& dialog)
            {
                about = dynamic_cast<CAboutDlg*>(&dialog) != nullptr;
                dialog.EndModal(wxID_OK);
            });
        ASSERT_TRUE(ClickTool(CommandId::AppAbout));
        PumpUiEvents([&] { return actor.HasActed(); }, 3000);
        EXPECT_TRUE(about) << "About opens the about box";
    }
    for (const int id : {CommandId::RedRotatingDiscs, CommandId::AutoApplyRefine})
    {
        SCOPED_TRACE(id);
        const auto setting = [&]
        {
            const auto& values = m_app->GetSettings().Get();
            return id == CommandId::RedRotatingDiscs ? values.redRotatingDiscs : values.autoApplyRefine;
        };
        const bool before = setting();
        ASSERT_TRUE(ClickTool(id));
        bar.UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
        EXPECT_NE(before, setting());
        EXPECT_EQ(setting(), bar.GetToolState(id)) << "the button shows the setting";
        if (id == CommandId::RedRotatingDiscs)
            SaveScreen(m_app->GetMainFrame()->GetScreenRect().Intersect(wxRect(wxGetDisplaySize())),
                       "toolbar-after-click");
        ASSERT_TRUE(ClickTool(id));
        bar.UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
        EXPECT_EQ(before, setting());
        EXPECT_EQ(before, bar.GetToolState(id));
    }
}
