// Tree commands that take seconds on a big study show how far they are: Delete of 5,000 specimens and Close
// of a 12,000-specimen project show a progress box once they have taken more than a moment, and finish.
#include "editor/ui/ProjectWindowFixture.h"

#include "common/BoxAtOnce.h"
#include "common/MakeStudyProject.h"

#include <wx/progdlg.h>

#include <chrono>
#include <iostream>

namespace
{
constexpr int kSpecimens = 5000;

class LongTreeCommandsGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override { MakeStudyProject(m_folder, m_path, kSpecimens, 20, false); }
};

// Notes the message of the first progress box that shows while it lives: it sees the box's own show event,
// so a box that shows for a moment only is seen too.
class CProgressWatch : public wxEventFilter
{
public:
    CProgressWatch() { wxEvtHandler::AddFilter(this); }
    ~CProgressWatch() override { wxEvtHandler::RemoveFilter(this); }
    CProgressWatch(const CProgressWatch&) = delete;
    CProgressWatch& operator=(const CProgressWatch&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        if (m_shown.empty() && event.GetEventType() == wxEVT_SHOW)
            if (auto* box = dynamic_cast<wxGenericProgressDialog*>(event.GetEventObject());
                box && static_cast<wxShowEvent&>(event).IsShown())
                m_shown = box->GetMessage().utf8_string();
        return Event_Skip;
    }

    const std::string& Shown() const { return m_shown; }

private:
    std::string m_shown;
};

class CloseOfBigStudyGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override { MakeStudyProject(m_folder, m_path, 12000, 20, false); }
};
} // namespace

TEST_F(LongTreeCommandsGuiTest, DeleteOfFiveThousandSpecimensShowsItsProgress)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    CModelDatabase& database = *tree.GetDatabase();
    tree.UnselectAll();
    int selected = 0;
    for (const auto& item : database.GetItems())
        if (item && item->GetType() == CModelDatabase::kTypePoints)
        {
            tree.SelectItem(tree.FindTreeItem(item->GetId()), true);
            ++selected;
        }
    ASSERT_EQ(kSpecimens, selected);
    CBoxAtOnce boxAtOnce;
    CProgressWatch watch;
    m_reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
    SendCommand(kDelete);
    EXPECT_EQ("Deleting 5000 items...", watch.Shown());
    for (const auto& item : database.GetItems())
        EXPECT_FALSE(item && item->GetType() == CModelDatabase::kTypePoints) << item->GetName();
}

// Notes when File > Close reaches the program (its menu command, before any handler sees it).
class CCloseCommandClock : public wxEventFilter
{
public:
    CCloseCommandClock() { wxEvtHandler::AddFilter(this); }
    ~CCloseCommandClock() override { wxEvtHandler::RemoveFilter(this); }
    CCloseCommandClock(const CCloseCommandClock&) = delete;
    CCloseCommandClock& operator=(const CCloseCommandClock&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        if (!m_chosen && event.GetEventType() == wxEVT_MENU && event.GetId() == wxID_CLOSE)
        {
            m_chosen = true;
            m_start = std::chrono::steady_clock::now();
        }
        return Event_Skip;
    }

    bool Chosen() const { return m_chosen; }
    double Seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    bool m_chosen = false;
    std::chrono::steady_clock::time_point m_start;
};

TEST_F(CloseOfBigStudyGuiTest, CloseOfTwelveThousandSpecimensShowsItsProgressOrEndsAtOnce)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    // Every specimen selected: the control lets go of the selection with the items.
    CDatabaseTreeView& tree = Tree(*view);
    wxTreeItemIdValue cookie;
    tree.SelectChildren(tree.GetFirstChild(tree.GetRootItem(), cookie));
    CBoxAtOnce boxAtOnce;
    CProgressWatch watch;
    CCloseCommandClock clock;
    ChooseFileClose();
    // Until the project's window is gone too.
    PumpUiEvents([this] { return OpenDocuments() == 0 && wxPendingDelete.IsEmpty(); }, 120000);
    ASSERT_TRUE(clock.Chosen());
    const double seconds = clock.Seconds();
    std::cout << "File > Close of 12000 specimens: " << seconds << " s" << std::endl;
    EXPECT_EQ(0u, OpenDocuments());
    EXPECT_EQ("Closing the project...", watch.Shown());
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
}
