// A project looked at and left without an edit is never written: specimens loaded into panes A and B (one
// with a flexible patch the pane relaxes as it draws), Edit > Correspondences opened and closed with its
// button, Save, then File > Exit, all through the toolkit's own menus and clicks, leave the project file's
// bytes and its modification time as they were; so does a patch stored before it settled (as a landmark
// transfer stores one), loaded into pane A and left.
#include "ProjectWindowFixture.h"

#include "toolbox/StreamTestSupport.h"

#include <filesystem>

namespace
{

// "Skulls" with "tall" beside "skull", whose landmarks also hold a 15 x 15 flexible patch over a curved
// surface, stored settled as a session leaves it (or, with m_settled false, where the patch was made).
class UneditedProjectGuiTest : public CProjectWindowFixture
{
protected:
    bool m_settled = true;

    void MakeProject() override
    {
        MakeSkulls(m_path);
        AddTallOctahedron(m_path);
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        const int skull = database.FindItem("skull", 0, false);
        CLandmarkData landmarks = ReadStoredLandmarks(database, skull);
        CPatch::CIndexGrid grid{};
        for (int k = 0; k < 9; ++k)
        {
            CLandmarkPoint point;
            const float x = 0.25f * static_cast<float>(k / 3), y = 0.25f * static_cast<float>(k % 3);
            point.position = Toolbox::CPoint<float>(x, y, 1 + x * x - y * y + 0.5f * x * y);
            point.normal = Toolbox::CVector<float>(0, 0, 1);
            grid[static_cast<std::size_t>(k)] = landmarks.FindOrAddPoint(point, -1);
        }
        ASSERT_EQ(0, landmarks.AddFlexiblePatch(grid));
        for (int step = 0; m_settled && step < 5000 && landmarks.UpdateFlexiblePatches(); ++step)
        {
        }
        // A copy takes a relaxation step: it moves the points only where the patch is stored unsettled.
        CLandmarkData step = landmarks;
        ASSERT_EQ(m_settled, !step.UpdateFlexiblePatches());
        std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
            CMeshBlend::CMeshDatabase::Create(skull, &database));
        ASSERT_TRUE(storage->WriteLandmarks(landmarks));
        ASSERT_TRUE(database.UpdateFile());
    }
    // File > Exit through the menu, until the program has ended.
    void ExitByMenu()
    {
        ChooseFromMenu('F', CommandId::AppExit);
        PumpUiEvents(
            [&]
            {
                wxTheApp->ProcessIdle();
                return m_app->GetMainFrame() == nullptr;
            },
            10000);
    }
};

class UnsettledPatchGuiTest : public UneditedProjectGuiTest
{
protected:
    UnsettledPatchGuiTest() { m_settled = false; }
};

} // namespace

TEST_F(UneditedProjectGuiTest, LoadingLookingAndLeavingWriteNothing)
{
    const std::vector<unsigned char> before = StreamTest::ReadRawFile(m_path);
    const auto written = std::filesystem::last_write_time(m_path);

    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "skull", kLoadIntoA);
    LoadInto(*view, "tall", kLoadIntoB);
    ASSERT_NE(nullptr, view->GetPaneA()->GetMeshData());
    ASSERT_NE(nullptr, view->GetPaneB()->GetMeshData());

    ChooseFromMenu('E', CRegistrationView::kCorrespondences);
    CCorrespondenceDialog* dialog = nullptr;
    PumpUiEvents(
        [&]
        {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* found = dynamic_cast<CCorrespondenceDialog*>(window))
                    dialog = found;
            return dialog != nullptr && dialog->IsShownOnScreen();
        },
        5000);
    ASSERT_NE(nullptr, dialog) << "Edit > Correspondences opened no dialog";
    dialog->Raise();
    PumpUiEvents([] { return false; }, 200);
    ClickButton(*dialog, CCorrespondenceDialog::kClose);
    PumpUiEvents([&] { return !dialog->IsShown(); }, 5000);
    EXPECT_FALSE(dialog->IsShown()) << "Close left the dialog open";

    ChooseFromMenu('F', CommandId::FileSave);
    EXPECT_TRUE(before == StreamTest::ReadRawFile(m_path)) << "Save wrote the unedited project";

    ExitByMenu();
    ASSERT_EQ(nullptr, m_app->GetMainFrame()) << "Exit left the program running";
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
    EXPECT_TRUE(before == StreamTest::ReadRawFile(m_path)) << "the unedited project's bytes changed";
    EXPECT_EQ(written, std::filesystem::last_write_time(m_path)) << "the unedited project was written";
}

// The pane draws the patch stored unsettled until nothing is left to relax, then File > Exit: the file keeps
// its bytes and its time.
TEST_F(UnsettledPatchGuiTest, LoadingAPatchStoredUnsettledAndLeavingWriteNothing)
{
    const std::vector<unsigned char> before = StreamTest::ReadRawFile(m_path);
    const auto written = std::filesystem::last_write_time(m_path);

    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "skull", kLoadIntoA);
    ASSERT_NE(nullptr, view->GetPaneA()->GetMeshData());
    CLandmarkData& shown = view->GetPaneA()->GetMeshData()->GetLandmarks();
    int paints = 0;
    view->GetPaneA()->Bind(wxEVT_PAINT,
                           [&paints](wxPaintEvent& event)
                           {
                               ++paints;
                               event.Skip();
                           });
    for (int draw = 1; draw <= 3; ++draw)
    {
        view->GetPaneA()->Refresh();
        PumpUiEvents([&] { return paints >= draw; }, 5000);
    }
    ASSERT_GE(paints, 3) << "the pane never drew the patch";
    // Its unset points are known once the pane has drawn them, and left alone once nothing relaxes them.
    PumpUiEvents([&] { return !shown.GetUnsetFlexiblePoints().empty() && !shown.IsFlexibleStateStale(); },
                 20000);
    EXPECT_FALSE(view->GetPaneA()->GetMeshData()->HasUnstoredEdits()) << "drawing moved the stored points";

    ExitByMenu();
    ASSERT_EQ(nullptr, m_app->GetMainFrame()) << "Exit left the program running";
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
    EXPECT_TRUE(before == StreamTest::ReadRawFile(m_path)) << "the project's bytes changed";
    EXPECT_EQ(written, std::filesystem::last_write_time(m_path)) << "the project was written";
}
