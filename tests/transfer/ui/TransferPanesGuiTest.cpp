// Landmark transfer in the real program: the shipped transfer plug-in runs from the project tree on a
// template and a differently tessellated, deformed target; the template is then shown in pane A and the
// target with its transferred landmarks in pane B.
#include "common/GuiTest.h"
#include "common/ModalDialogActor.h"
#include "common/PanePicture.h"
#include "transfer/TransferTestProject.h"
#include "transfer/TransferTestSurface.h"

#include "editor/ui/CRegistrationView.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "frame/CMainFrame.h"
#include "frame/CTessorelApp.h"
#include "frame/CTessorelDocManager.h"
#include "landmarks/CLandmarkData.h"
#include "platform/Reporter.h"
#include "project/TreeCommandRules.h"
#include "project/ui/CDatabaseTreeView.h"

#include <gtest/gtest.h>
#include <wx/docview.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <tuple>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
namespace Surface = TransferTestSurface;

constexpr int kShowDataBounds = 2043;
constexpr int kBiggestLandmarks = 2153;
constexpr int kLandmarkTransfer =
    20010; // the debug plug-in's operation 9 (its information entry comes first)

class TransferPanesGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("tessorel-transfer-panes-" + std::to_string(getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "transfer");
        setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
        setenv("TESSOREL_TRANSFER_DIR", (m_folder / "transfer").c_str(), 1);
        m_previousApp = wxApp::GetInstance();
        m_reporterGuard = std::make_unique<Platform::CScopedReporter>(&m_reporter);
        m_path = (m_folder / "transfer.tess").string();
        {
            ASSERT_TRUE(CModelDatabase::CreateNewFile("Transfer", m_path));
            CModelDatabase database;
            ASSERT_TRUE(database.Open(m_path));
            std::vector<Toolbox::CPoint<float>> shared;
            for (const auto& p : Surface::Landmarks(15, 7))
                shared.push_back(Surface::Deform(p));
            ASSERT_EQ(2u,
                      TransferTestProject::FillProject(
                          database, {"atlas.ply", Surface::Build(32, 0, false), Surface::Landmarks(40, 7)},
                          {{"target.ply", Surface::Build(30, 0.37, true), shared}})
                          .size());
        }
        m_app = std::make_unique<CTessorelApp>();
        ASSERT_TRUE(m_app->StartUp({"debugplugin", TESSOREL_TRANSFER_PLUGIN}));
        m_app->GetMainFrame()->SetSize(1200, 900);
        wxDocument* document =
            m_app->GetDocManager()->CreateDocument(wxString::FromUTF8(m_path), wxDOC_SILENT);
        m_view = document ? dynamic_cast<CRegistrationView*>(document->GetFirstView()) : nullptr;
        ASSERT_NE(nullptr, m_view);
        PumpUiEvents([this] { return m_view->GetPaneA()->IsShownOnScreen(); }, 3000);
    }

    void TearDown() override
    {
        m_app->ShutDown();
        PumpUiEvents([] { return false; }, 50);
        m_app.reset();
        wxApp::SetInstance(m_previousApp);
        m_reporterGuard.reset();
        unsetenv("TESSOREL_TRANSFER_DIR");
        fs::remove_all(m_folder);
    }

    void Send(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_app->GetMainFrame());
        m_app->GetMainFrame()->ProcessWindowEvent(event);
    }

    void SelectOnly(const std::vector<std::string>& names)
    {
        CDatabaseTreeView& tree = *m_view->GetTreeView();
        tree.UnselectAll();
        for (const std::string& name : names)
            tree.SelectItem(tree.FindTreeItem(tree.GetDatabase()->FindItem(name, 0, false)), true);
    }

    void LoadInto(CMeshDataRegistrationWindow& pane, const std::string& name, int command)
    {
        SelectOnly({name});
        Send(command);
        PumpUiEvents([&] { return !pane.IsLoading(); }, 20000);
        PumpUiEvents([] { return false; }, 300);
    }

    // Pixels of the pane's picture that differ from its corner (background) pixel.
    static int DrawnPixels(CMeshDataRegistrationWindow& pane)
    {
        int width = 0;
        int height = 0;
        const std::vector<std::uint8_t> pixels = RenderPane(pane, width, height);
        int drawn = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 3)
            drawn += std::memcmp(&pixels[i], pixels.data(), 3) != 0 ? 1 : 0;
        return drawn;
    }

    fs::path m_folder;
    std::string m_path;
    wxAppConsole* m_previousApp = nullptr;
    Platform::CRecordingReporter m_reporter;
    std::unique_ptr<Platform::CScopedReporter> m_reporterGuard;
    std::unique_ptr<CTessorelApp> m_app;
    CRegistrationView* m_view = nullptr;
};

} // namespace

TEST_F(TransferPanesGuiTest, TransferredLandmarksShowOnTheTargetInPaneB)
{
    SelectOnly({"atlas.ply", "target.ply"});
    CModalDialogActor confirm(
        [](wxDialog& dialog)
        {
            wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
            click.SetEventObject(dialog.FindWindow(wxID_OK));
            dialog.ProcessWindowEvent(click);
        });
    Send(kLandmarkTransfer);
    PumpUiEvents([this] { return !m_view->IsBusy(); }, 120000);
    ASSERT_FALSE(m_view->IsBusy());
    EXPECT_TRUE(confirm.HasActed());
    ASSERT_EQ(2u, m_reporter.Texts().size());
    EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find("1 of 1 targets done")) << m_reporter.Texts()[0];
    EXPECT_EQ("Finished plugin operation.", m_reporter.Texts()[1]);

    CMeshDataRegistrationWindow& paneA = *m_view->GetPaneA();
    CMeshDataRegistrationWindow& paneB = *m_view->GetPaneB();
    LoadInto(paneA, "atlas.ply", TreeCommandRules::kLoadIntoA);
    LoadInto(paneB, "target.ply", TreeCommandRules::kLoadIntoB);
    ASSERT_NE(nullptr, paneB.GetLandmarkData());
    EXPECT_EQ(40, paneB.GetLandmarkData()->GetNumberOfPoints());
    EXPECT_EQ(40, paneB.GetLandmarkData()->GetNumberOfSinglePoints());
    // Each pane alone, with the surface and the biggest landmarks only.
    if (paneA.AreDataBoundsShown())
        Send(kShowDataBounds);
    Send(kBiggestLandmarks);
    for (auto [pane, view, name] :
         {std::make_tuple(&paneA, CRegistrationView::kViewA, "transfer-template-pane-a"),
          std::make_tuple(&paneB, CRegistrationView::kViewB, "transfer-target-pane-b")})
    {
        Send(view);
        PumpUiEvents([] { return false; }, 300);
        EXPECT_GT(DrawnPixels(*pane), 20000) << name;
        PanePicture(*pane, name);
    }
}
