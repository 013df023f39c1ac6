// A ".tree" file opened through the document manager under Xvfb: "Tree Viewing Options" picking the
// loader (Escape = Accurate), an unreadable file opening nothing, and the view drawing the shape a click in
// the tree dialog loads.

#include "Screenshot.h"
#include "trees/TreeFolderFixture.h"

#include "trees/CMeshLoadingInterface.h"
#include "trees/ui/CEvolutionaryTreeDialog.h"
#include "trees/ui/CEvolutionaryTreeWindow.h"
#include "trees/ui/CTreeFileDocument.h"
#include "trees/ui/CTreeFileView.h"

#include "common/GuiTest.h"
#include "common/ModalDialogActor.h"
#include "frame/RegisterDocTemplates.h"
#include "platform/Reporter.h"
#include "toolbox/CRGBImage.h"

#include <wx/docview.h>

#include <chrono>
#include <fstream>

namespace
{

class TreeFileViewTest : public TreeFolder::CTreeFolderTest
{
protected:
    void SetUp() override
    {
        CTreeFolderTest::SetUp();
        WriteAllBlobs(3);
        manager = new wxDocManager;
        RegisterDocTemplates(*manager);
    }

    void TearDown() override
    {
        manager->CloseDocuments(true);
        PumpFor(50);
        delete manager;
        PumpFor(20);
    }

    static void PumpFor(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        PumpUiEvents([end]() { return std::chrono::steady_clock::now() >= end; }, ms + 100);
    }

    // Opens the tree file, answering "Tree Viewing Options" with preview or by closing it.
    CTreeFileView* Open(const std::string& path, bool preview)
    {
        CModalDialogActor actor(
            [preview](wxDialog& dialog)
            {
                if (!preview)
                {
                    dialog.EndModal(wxID_CANCEL);
                    return;
                }
                wxCommandEvent click(wxEVT_BUTTON, 1035);
                click.SetEventObject(dialog.FindWindow(1035));
                dialog.GetEventHandler()->ProcessEvent(click);
            });
        wxDocument* document = manager->CreateDocument(path, wxDOC_SILENT);
        auto* view = document ? dynamic_cast<CTreeFileView*>(document->GetFirstView()) : nullptr;
        if (view == nullptr)
            return nullptr;
        view->GetFrame()->SetClientSize(240, 180 + view->GetStripHeight());
        PumpUiEvents([view]() { return view->GetViewWindow()->IsShownOnScreen(); }, 3000);
        PumpFor(100);
        return view;
    }

    static bool Enabled(CTreeFileView* view, int id)
    {
        wxUpdateUIEvent event(id);
        view->ProcessEvent(event);
        return event.GetEnabled();
    }

    static long Drawn(const CRGBImage& image, const CRGBImage& empty)
    {
        long changed = 0;
        const std::size_t n = static_cast<std::size_t>(image.GetWidth()) * image.GetHeight() * 3;
        for (std::size_t i = 0; i < n; ++i)
            changed += image.GetPixels()[i] != empty.GetPixels()[i];
        return changed;
    }

    wxDocManager* manager = nullptr;
};

} // namespace

TEST_F(TreeFileViewTest, TheViewingOptionsPickTheLoaderEscapeMeaningAccurate)
{
    for (const bool preview : {false, true})
    {
        CTreeFileView* view = Open(folder.File("tree.tree"), preview);
        ASSERT_NE(nullptr, view) << preview;
        auto* document = dynamic_cast<CTreeFileDocument*>(view->GetDocument());
        ASSERT_NE(nullptr, document->GetMeshLoader());
        EXPECT_EQ(preview, document->GetMeshLoader()->IsPreview());
        EXPECT_FALSE(Enabled(view, wxID_SAVEAS));
        document->Close();
        manager->CloseDocuments(true);
        PumpFor(30);
    }
}

TEST_F(TreeFileViewTest, AnUnreadableTreeFileOpensNothingAndSaysWhy)
{
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    std::ofstream(folder.File("broken.tree"), std::ios::binary) << "Version 1\r\n\"Root \"none.ply\" 0\r\n";
    EXPECT_EQ(nullptr, manager->CreateDocument(folder.File("broken.tree"), wxDOC_SILENT));
    ASSERT_EQ(1u, reporter.Texts().size());
    EXPECT_EQ(0u, reporter.Texts()[0].find("Could not open the tree file"));
    EXPECT_TRUE(manager->GetDocumentsVector().empty());
}

TEST_F(TreeFileViewTest, AClickInTheTreeDialogDrawsItsShapeInTheView)
{
    CTreeFileView* view = Open(folder.File("tree.tree"), false);
    ASSERT_NE(nullptr, view);
    EXPECT_FALSE(Enabled(view, CTreeFileView::kProcrustesTreeId));
    CRGBImage empty;
    view->CaptureImage(nullptr, nullptr, &empty);

    wxCommandEvent open(wxEVT_MENU, CTreeFileView::kEvolutionaryTreeId);
    view->ProcessEvent(open);
    CEvolutionaryTreeDialog* dialog = view->GetTreeDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(dialog->IsShown());
    CEvolutionaryTreeWindow& window = dialog->GetTreeWindow();
    EXPECT_EQ(4, window.GetTree().GetNodeCount());
    window.Refresh();
    window.Update();
    PumpUiEvents([&] { return window.HasTreeExtent(); });
    EXPECT_TRUE(Enabled(view, CTreeFileView::kProcrustesTreeId));

    // A click at the child end of the first edge loads its last step; the view redraws with it.
    const auto& edge = window.GetLoader()->GetEdges()[0];
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetPosition(wxPoint(int(edge.toPoint[0]) - 2, int(edge.toPoint[1])));
    click.m_leftDown = true;
    window.GetEventHandler()->ProcessEvent(click);
    PumpUiEvents([&] { return !window.GetLoader()->IsLocked(); });
    PumpFor(100);
    auto* document = dynamic_cast<CTreeFileDocument*>(view->GetDocument());
    ASSERT_TRUE(document->GetMeshLoader()->IsReady());
    EXPECT_EQ(4, document->GetMeshLoader()->GetMesh()->GetVertexCount());
    EXPECT_FLOAT_EQ(0, document->GetExtent()[0]);
    CRGBImage drawn;
    view->CaptureImage(nullptr, nullptr, &drawn);
    EXPECT_GT(Drawn(drawn, empty), 50);
    SaveScreenshot(drawn, "tree-view-accurate.png");
    SaveScreenshot(dialog, "tree-dialog-of-view.png");

    // Scaling is checked while it is on.
    wxUpdateUIEvent scale(CTreeFileView::kScaleAllModelsId);
    view->ProcessEvent(scale);
    EXPECT_FALSE(scale.GetChecked());
    wxCommandEvent toggle(wxEVT_MENU, CTreeFileView::kScaleAllModelsId);
    view->ProcessEvent(toggle);
    wxUpdateUIEvent scaled(CTreeFileView::kScaleAllModelsId);
    view->ProcessEvent(scaled);
    EXPECT_TRUE(scaled.GetChecked());
}
