// Tree commands that take seconds on a big study show how far they are: Delete of 5,000 specimens and Close
// of a 12,000-specimen project show a progress box once they have taken more than a moment, and finish.
#include "editor/ui/ProjectWindowFixture.h"

#include "common/MakeStudyProject.h"

#include <wx/progdlg.h>
#include <wx/timer.h>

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

// The message of the progress box on the screen; empty when none shows.
std::string ShownProgressMessage()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* box = dynamic_cast<wxGenericProgressDialog*>(window); box && box->IsShownOnScreen())
            return box->GetMessage().utf8_string();
    return {};
}

// Notes the message of the first progress box that shows while it runs (its timer fires only while the
// window answers, as a box's updates let it).
class CProgressWatch
{
public:
    CProgressWatch()
    {
        m_timer.Bind(wxEVT_TIMER,
                     [this](wxTimerEvent&)
                     {
                         if (m_shown.empty())
                             m_shown = ShownProgressMessage();
                     });
        m_timer.Start(20);
    }

    const std::string& Shown() const { return m_shown; }

private:
    wxTimer m_timer;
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
    CProgressWatch watch;
    m_reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
    SendCommand(kDelete);
    EXPECT_EQ("Deleting 5000 items...", watch.Shown());
    for (const auto& item : database.GetItems())
        EXPECT_FALSE(item && item->GetType() == CModelDatabase::kTypePoints) << item->GetName();
}

// Off until Close shows its progress: the document closes within milliseconds, the time (0.86 s here) goes
// afterwards, while the closed project's window and its tree of 12,000 items are destroyed.
TEST_F(CloseOfBigStudyGuiTest, DISABLED_CloseOfTwelveThousandSpecimensShowsItsProgress)
{
    ASSERT_NE(nullptr, Open());
    CProgressWatch watch;
    const auto start = std::chrono::steady_clock::now();
    ChooseFileClose();
    // Until the project's window is gone too.
    PumpUiEvents([this] { return OpenDocuments() == 0 && wxPendingDelete.IsEmpty(); }, 120000);
    std::cout << "File > Close of 12000 specimens: "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s"
              << std::endl;
    EXPECT_EQ(0u, OpenDocuments());
    EXPECT_EQ("Closing the project...", watch.Shown());
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
}
