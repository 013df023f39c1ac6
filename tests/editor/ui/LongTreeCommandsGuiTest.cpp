// Tree commands that take seconds on a big study show how far they are: Delete of 5,000 specimens shows a
// progress box once it has taken more than a moment, and deletes them all.
#include "editor/ui/ProjectWindowFixture.h"

#include "common/MakeStudyProject.h"

#include <wx/progdlg.h>
#include <wx/timer.h>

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
    std::string shown;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   if (shown.empty())
                       shown = ShownProgressMessage();
               });
    watch.Start(20);
    m_reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
    SendCommand(kDelete);
    watch.Stop();
    EXPECT_EQ("Deleting 5000 items...", shown);
    for (const auto& item : database.GetItems())
        EXPECT_FALSE(item && item->GetType() == CModelDatabase::kTypePoints) << item->GetName();
}
