// Delete of thousands of specimens in the project tree: the progress box's Cancel, clicked as the user
// clicks it, stops the delete between items; the words say how many were deleted, and the project file
// holds exactly that when it is opened again.
#include "ProjectWindowFixture.h"

#include "common/BoxAtOnce.h"
#include "common/MakeStudyProject.h"

#include <wx/progdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <regex>

namespace
{
constexpr int kSpecimens = 5000;

class DeleteManyGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override { MakeStudyProject(m_folder, m_path, kSpecimens, 5, false); }
    // The delete of 5,000 specimens is over in a blink: the box takes input at every item, so that the
    // click reaches it while the delete runs, whatever the machine's speed.
    void SetUp() override
    {
        CDelayedProgressBox::SetUpdateInterval(std::chrono::milliseconds(0));
        CProjectWindowFixture::SetUp();
    }
    void TearDown() override
    {
        CProjectWindowFixture::TearDown();
        CDelayedProgressBox::SetUpdateInterval(CDelayedProgressBox::kDefaultUpdateInterval);
    }
};

std::vector<int> PointSets(const CModelDatabase& database)
{
    std::vector<int> ids;
    for (const auto& item : database.GetItems())
        if (item && item->GetType() == CModelDatabase::kTypePoints)
            ids.push_back(item->GetId());
    return ids;
}
} // namespace

TEST_F(DeleteManyGuiTest, CancelStopsTheDeleteAndTheProjectHoldsWhatTheWordsSay)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    const std::vector<int> specimens = PointSets(*tree.GetDatabase());
    ASSERT_EQ(static_cast<std::size_t>(kSpecimens), specimens.size());
    tree.UnselectAll();
    for (const int id : specimens)
        tree.SelectItem(tree.FindTreeItem(id), true);
    CBoxAtOnce boxAtOnce;
    bool pointed = false, clicked = false;
    wxUIActionSimulator mouse;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER,
               [&](wxTimerEvent&)
               {
                   if (clicked)
                       return;
                   if (pointed)
                   {
                       clicked = true;
                       mouse.MouseClick();
                       return;
                   }
                   for (wxWindow* window : wxTopLevelWindows)
                       if (auto* box = dynamic_cast<wxGenericProgressDialog*>(window);
                           box != nullptr && box->IsShownOnScreen() && box->GetValue() > 0)
                           if (wxWindow* cancel = box->FindWindow(wxID_CANCEL))
                           {
                               box->Raise();
                               mouse.MouseMove(cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2);
                               pointed = true;
                           }
               });
    watch.Start(20);
    // The progress box is gone before the words that close the delete show.
    std::vector<bool> boxShownUnderWords;
    m_reporter.whileShown = [&]
    {
        bool shown = false;
        for (wxWindow* window : wxTopLevelWindows)
            shown = shown || (dynamic_cast<wxGenericProgressDialog*>(window) != nullptr && window->IsShown());
        boxShownUnderWords.push_back(shown);
    };
    SendCommand(kDelete);
    PumpUiEvents([&] { return m_reporter.Texts().size() >= 2; }, 20000);
    watch.Stop();
    m_reporter.whileShown = {};
    ASSERT_TRUE(clicked) << "the box showed with its Cancel";
    const std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_EQ(2u, texts.size()) << testing::PrintToString(texts);
    ASSERT_EQ(2u, boxShownUnderWords.size());
    EXPECT_FALSE(boxShownUnderWords[1]) << "the progress box stood behind the closing words";
    std::smatch found;
    ASSERT_TRUE(std::regex_search(texts[1], found,
                                  std::regex("^The delete was stopped: (\\d+) of the 5000 selected items")))
        << texts[1];
    const int deleted = std::stoi(found[1]);
    EXPECT_GT(deleted, 0);
    EXPECT_LT(deleted, kSpecimens);
    EXPECT_EQ(static_cast<std::size_t>(kSpecimens - deleted), PointSets(*tree.GetDatabase()).size());

    // The file, opened again, holds what the words say.
    CModelDatabase reopened;
    std::string message;
    ASSERT_TRUE(reopened.Open(m_path, Toolbox::CGenericFile::kAccessRead, message)) << message;
    EXPECT_EQ(static_cast<std::size_t>(kSpecimens - deleted), PointSets(reopened).size());
}
