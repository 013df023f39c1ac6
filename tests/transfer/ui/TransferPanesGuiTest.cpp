// Landmark transfer in the real program: the shipped transfer plug-in runs from the project tree on a
// template and a differently tessellated, deformed target; the template is then shown in pane A and the
// target with its transferred landmarks in pane B. On a target whose landmarks are only partly paired with
// the template, the closing box says which of them the transfer never received.
#include "editor/ui/TransferProjectFixture.h"

#include "common/ChoosePluginAtlas.h"
#include "common/ModalDialogActor.h"
#include "common/PluginMenuEntry.h"
#include "common/WatchingReporter.h"
#include "platform/wx/WxPlatform.h"
#include "project/ui/CExportDialog.h"
#include "transfer/TransferTestBunny.h"
#include "transfer/TransferTestProject.h"
#include "transfer/TransferTestSurface.h"

#include <wx/odcombo.h>
#include <wx/choice.h>

#include <tuple>

namespace
{
namespace fs = std::filesystem;
namespace Surface = TransferTestSurface;

constexpr int kShowDataBounds = 2043;
constexpr int kBiggestLandmarks = 2153;
constexpr int kLandmarkTransfer =
    20010;                              // the debug plug-in's operation 9 (its information entry comes first)
constexpr int kProjectTemplate = 20007; // its operation 6

// The program started with the transfer plug-in as its debug plug-in, on the project "Transfer" (m_view):
// the template "atlas.ply" with 40 landmarks and the target "target.ply", differently tessellated and
// deformed, with 15 shared landmarks.
class TransferPanesGuiTest : public CTransferProjectFixture
{
protected:
    TransferPanesGuiTest() : CTransferProjectFixture(TESSOREL_TRANSFER_PLUGIN) {}

    std::string ProjectTitle() const override { return "Transfer"; }

    void FillProject(CModelDatabase& database) override
    {
        std::vector<Toolbox::CPoint<float>> shared;
        for (const auto& p : Surface::Landmarks(15, 7))
            shared.push_back(Surface::Deform(p));
        ASSERT_EQ(2u, TransferTestProject::FillProject(
                          database, {"atlas.ply", Surface::Build(32, 0, false), Surface::Landmarks(40, 7)},
                          {{"target.ply", Surface::Build(30, 0.37, true), shared}})
                          .size());
    }

};

} // namespace

TEST_F(TransferPanesGuiTest, TransferredLandmarksShowOnTheTargetInPaneB)
{
    SelectItems(*m_view, {"atlas.ply", "target.ply"});
    CModalDialogActor confirm(ConfirmPluginDialog);
    SendCommand(kLandmarkTransfer);
    PumpUiEvents([this] { return !m_view->IsBusy(); }, 120000);
    ASSERT_FALSE(m_view->IsBusy());
    EXPECT_TRUE(confirm.HasActed());
    // One closing box: the plug-in's summary, what reached the target, the end.
    ASSERT_EQ(1u, m_reporter.Texts().size());
    const std::string box = m_reporter.Texts()[0];
    EXPECT_NE(std::string::npos, box.find("1 of 1 targets done")) << box;
    EXPECT_NE(std::string::npos, box.find("\"target.ply\": 25 landmark points added")) << box;
    EXPECT_TRUE(box.ends_with("\r\n\r\nFinished plugin operation.")) << box;

    CMeshDataRegistrationWindow& paneA = *m_view->GetPaneA();
    CMeshDataRegistrationWindow& paneB = *m_view->GetPaneB();
    LoadInto(*m_view, "atlas.ply", TreeCommandRules::kLoadIntoA);
    LoadInto(*m_view, "target.ply", TreeCommandRules::kLoadIntoB);
    PumpUiEvents([] { return false; }, 300);
    ASSERT_NE(nullptr, paneB.GetLandmarkData());
    EXPECT_EQ(40, paneB.GetLandmarkData()->GetNumberOfPoints());
    EXPECT_EQ(40, paneB.GetLandmarkData()->GetNumberOfSinglePoints());
    // Each pane alone, with the surface and the biggest landmarks only.
    if (paneA.AreDataBoundsShown())
        SendCommand(kShowDataBounds);
    SendCommand(kBiggestLandmarks);
    for (auto [pane, view, name] :
         {std::make_tuple(&paneA, CRegistrationView::kViewA, "transfer-template-pane-a"),
          std::make_tuple(&paneB, CRegistrationView::kViewB, "transfer-target-pane-b")})
    {
        SendCommand(view);
        PumpUiEvents([] { return false; }, 300);
        int width = 0;
        int height = 0;
        EXPECT_GT(DrawnPixels(RenderPane(*pane, width, height)), 20000) << name;
        PanePicture(*pane, name);
    }
}

namespace
{
// The project "Scans": the real scan "bunny.ply" as atlas with its landmarks, and "moved.ply", the scan
// moved, turned and tessellated otherwise, with six of them, paired with the atlas.
class TransferScanGuiTest : public TransferPanesGuiTest
{
protected:
    std::string ProjectTitle() const override { return "Scans"; }

    void FillProject(CModelDatabase& database) override
    {
        namespace Bunny = TransferTestBunny;
        const CMesh bunny = Bunny::Load();
        std::vector<Toolbox::CPoint<float>> landmarks, moved;
        for (const int v : Bunny::LandmarkVertices(bunny))
            landmarks.push_back(bunny.GetVertex(v));
        for (std::size_t k = 0; k < 6; ++k)
            moved.push_back(Bunny::Move(landmarks[k]));
        ASSERT_EQ(
            2u, TransferTestProject::FillProject(database, {"bunny.ply", bunny, landmarks},
                                                 {{"moved.ply", Bunny::Moved(Bunny::Resplit(bunny)), moved}})
                    .size());
    }

    void RunFromTheTree(int command)
    {
        SelectItems(*m_view, {"bunny.ply", "moved.ply"});
        CModalDialogActor confirm(ConfirmPluginDialog);
        m_reporter.Clear();
        SendCommand(command);
        PumpUiEvents([this] { return !m_view->IsBusy(); }, 300000);
        ASSERT_FALSE(m_view->IsBusy());
        ASSERT_TRUE(confirm.HasActed());
        ASSERT_FALSE(m_reporter.Texts().empty());
        EXPECT_TRUE(m_reporter.Texts().back().ends_with("Finished plugin operation."));
    }

    void Picture(CMeshDataRegistrationWindow& pane, int view, const char* name)
    {
        SendCommand(view);
        PumpUiEvents([] { return false; }, 300);
        PanePicture(pane, name);
    }
};
} // namespace

// The template projected onto the moved scan from the tree, shown in pane A beside the target in pane B;
// then the landmark transfer, with the target in pane B holding its own six and the transferred ones.
TEST_F(TransferScanGuiTest, ProjectedTemplateAndTransferredLandmarksOnAScan)
{
    RunFromTheTree(kProjectTemplate);
    LoadInto(*m_view, "Template_moved.ply", TreeCommandRules::kLoadIntoA);
    LoadInto(*m_view, "moved.ply", TreeCommandRules::kLoadIntoB);
    PumpUiEvents([] { return false; }, 300);
    CMeshDataRegistrationWindow& paneA = *m_view->GetPaneA();
    CMeshDataRegistrationWindow& paneB = *m_view->GetPaneB();
    ASSERT_NE(nullptr, paneA.GetMeshData());
    EXPECT_EQ(1839, paneA.GetMeshData()->GetMesh().GetVertexCount());
    if (paneA.AreDataBoundsShown())
        SendCommand(kShowDataBounds);
    SendCommand(kBiggestLandmarks);
    Picture(paneA, CRegistrationView::kViewA, "transfer-scan-projected-template-pane-a");
    Picture(paneB, CRegistrationView::kViewB, "transfer-scan-target-pane-b");

    RunFromTheTree(kLandmarkTransfer);
    LoadInto(*m_view, "moved.ply", TreeCommandRules::kLoadIntoB);
    PumpUiEvents([] { return false; }, 300);
    ASSERT_NE(nullptr, paneB.GetLandmarkData());
    EXPECT_EQ(static_cast<int>(TransferTestBunny::LandmarkVertices(TransferTestBunny::Load()).size()),
              paneB.GetLandmarkData()->GetNumberOfPoints());
    Picture(paneB, CRegistrationView::kViewB, "transfer-scan-transferred-pane-b");
}

namespace
{
constexpr int kSpline = 20008; // the debug plug-in's operation 7

// The project "Splines": the template "zatlas.ply", last in the alphabet, and the targets "a.ply" and
// "b.ply", each paired with it.
class TransferSplineGuiTest : public TransferPanesGuiTest
{
protected:
    std::string ProjectTitle() const override { return "Splines"; }

    void FillProject(CModelDatabase& database) override
    {
        std::vector<Toolbox::CPoint<float>> shared;
        for (const auto& p : Surface::Landmarks(8, 7))
            shared.push_back(Surface::Deform(p));
        ASSERT_EQ(3u, TransferTestProject::FillProject(
                          database, {"zatlas.ply", Surface::Build(12, 0, false), Surface::Landmarks(8, 7)},
                          {{"a.ply", Surface::Build(12, 0.3, true), shared},
                           {"b.ply", Surface::Build(10, 0.2, true), shared}})
                          .size());
    }

};
} // namespace

// The template offered before the operation is the specimen the others are paired with, not the first
// name; the final message names the files written and their folder.
TEST_F(TransferSplineGuiTest, TheAtlasIsPreselectedAndTheSummaryNamesTheFilesAndTheirFolder)
{
    SelectItems(*m_view, {"a.ply", "b.ply", "zatlas.ply"});
    std::string offered;
    CModalDialogActor confirm(
        [&, this](wxDialog& dialog)
        {
            if (auto* atlas = dynamic_cast<wxOwnerDrawnComboBox*>(dialog.FindWindow(CExportDialog::kAtlasId)))
                offered = atlas->GetString(atlas->GetSelection()).utf8_string();
            PumpUiEvents([] { return false; }, 300);
            Screenshot(dialog, "transfer-spline-atlas-choice");
            wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
            click.SetEventObject(dialog.FindWindow(wxID_OK));
            dialog.ProcessWindowEvent(click);
        });
    SendCommand(kSpline);
    PumpUiEvents([this] { return !m_view->IsBusy(); }, 120000);
    ASSERT_FALSE(m_view->IsBusy());
    EXPECT_EQ("zatlas.ply", offered);
    ASSERT_EQ(2u, m_reporter.Texts().size());
    const std::string summary = m_reporter.Texts()[0];
    const std::string folder = (m_folder / "transfer").string();
    EXPECT_NE(std::string::npos, summary.find("2 of 2 targets done")) << summary;
    EXPECT_NE(std::string::npos, summary.find("Written to the folder " + folder)) << summary;
    EXPECT_NE(std::string::npos, summary.find("    TPS_a.ply.ply\r\n")) << summary;
    EXPECT_NE(std::string::npos, summary.find("    TPS_b.ply.ply\r\n")) << summary;
    // The file is named after the target item, extension included.
    EXPECT_TRUE(fs::exists(m_folder / "transfer" / "TPS_a.ply.ply")) << summary;
    EXPECT_EQ("Finished plugin operation.", m_reporter.Texts()[1]);
}

namespace
{
// The project "Partly": the template "atlas.ply" with ten landmarks and the target "tgta" with five, of
// which the user paired only s1 to s3 with the template; s4 stands where the template's s7 lies on the
// target, s5 elsewhere.
class TransferPartlyPairedGuiTest : public TransferPanesGuiTest
{
protected:
    std::string ProjectTitle() const override { return "Partly"; }

    void FillProject(CModelDatabase& database) override
    {
        const std::vector<Toolbox::CPoint<float>> truth = Surface::Landmarks(10, 7);
        const CMesh target = Surface::Build(16, 0.3, true);
        std::vector<Toolbox::CPoint<float>> own;
        for (const int k : {0, 1, 2, 6})
            own.push_back(Surface::Deform(truth[static_cast<std::size_t>(k)]));
        own.push_back(target.GetVertex(700));
        CLandmarkData atlas = TransferTestProject::SinglePoints({"atlas.ply", CMesh(), truth});
        TransferTestProject::PairOneToOne(atlas, "tgta", 3);
        CLandmarkData specimen = TransferTestProject::SinglePoints({"tgta", CMesh(), own});
        TransferTestProject::PairOneToOne(specimen, "atlas.ply", 3);
        ASSERT_NE(0, TransferTestProject::AddModel(database, Surface::Build(18, 0, false), atlas));
        ASSERT_NE(0, TransferTestProject::AddModel(database, target, specimen));
    }
};
} // namespace

// Project > Custom Plugins > Landmark Transfer clicked on the partly paired target: the closing box, a
// real message box answered with Return, names the two landmarks the transfer never received and the
// transferred s7 that landed on the user's s4.
TEST_F(TransferPartlyPairedGuiTest, TheClosingBoxNamesTheUnpairedLandmarksAndTheSecondCopy)
{
    SelectItems(*m_view, {"atlas.ply", "tgta"});
    CModalDialogActor confirm(ConfirmPluginDialog);
    wxMenuItem* entry = PluginMenuEntry::Find(
        *m_app, "", "Landmark Transfer (type 4, landmark primitive control points and mesh)");
    ASSERT_NE(nullptr, entry);
    Platform::InstallWxPlatform();
    CWatchingReporter watching(*Platform::GetReporter());
    Platform::SetReporter(&watching);
    {
        CReturnPresser presser(watching, *m_app->GetMainFrame(),
                               [] { SaveScreen(wxRect(wxPoint(0, 0), wxGetDisplaySize()), "transfer-unpaired-closing-box"); });
        PluginMenuEntry::Click(*entry);
        PumpUiEvents([&] { return !m_view->IsBusy() && !watching.answers.empty(); }, 120000);
    }
    Platform::SetReporter(&m_reporter);
    EXPECT_TRUE(confirm.HasActed());
    ASSERT_EQ(1u, watching.texts.size());
    const std::string& box = watching.texts[0];
    EXPECT_NE(
        std::string::npos,
        box.find("Landmarks the plug-in did not receive:\r\n\"tgta\": landmark s5 took no part (not paired "
                 "with the template: pair it in Edit > Correspondences for the plug-in to receive it); "
                 "landmark s4 took no part (not paired with the template); the template's s7 was placed "))
        << box;
    EXPECT_NE(
        std::string::npos,
        box.find(" edge lengths from the target's own s4, which is not paired: if they mark one feature, "
                 "delete the transferred point (it is paired with the template's s7) and then pair s4 with "
                 "the template's s7 in Edit > Correspondences."))
        << box;
    EXPECT_TRUE(box.ends_with("Finished plugin operation.")) << box;
}
