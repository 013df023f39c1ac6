// A ".tree" file opened through the document manager under Xvfb: "Tree Viewing Options" picking the
// loader (Escape = Accurate), an unreadable file opening nothing, and the view drawing the shape a click in
// the tree dialog loads.

#include "Screenshot.h"
#include "views/CRenderOption.h"
#include "trees/TreeFolderFixture.h"

#include "trees/CMeshLoadingInterface.h"
#include "trees/ui/CEvolutionaryTreeDialog.h"
#include "trees/ui/CEvolutionaryTreeWindow.h"
#include "trees/ui/CTreeFileDocument.h"
#include "trees/ui/CTreeFileView.h"

#include "common/GuiTest.h"
#include "common/TypeIntoField.h"
#include "common/ModalDialogActor.h"
#include "frame/RegisterDocTemplates.h"
#include "platform/Reporter.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CRGBImage.h"

#include <wx/docmdi.h>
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

    // The tree dialog the opened file brings up by itself, once it is on the screen (null if it never is).
    static CEvolutionaryTreeDialog* ShownDialog(CTreeFileView* view)
    {
        PumpUiEvents([view] { return view->GetTreeDialog() != nullptr && view->GetTreeDialog()->IsShownOnScreen(); },
                     5000);
        CEvolutionaryTreeDialog* dialog = view->GetTreeDialog();
        return dialog != nullptr && dialog->IsShownOnScreen() ? dialog : nullptr;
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
        // The file opens with its tree dialog on the screen, not a blank window; "Evolutionary Tree..."
        // hides it and brings it back.
        CEvolutionaryTreeDialog* dialog = ShownDialog(view);
        ASSERT_NE(nullptr, dialog) << preview;
        EXPECT_EQ(4, dialog->GetTreeWindow().GetTree().GetNodeCount());
        for (const bool shown : {false, true})
        {
            wxCommandEvent toggle(wxEVT_MENU, CTreeFileView::kEvolutionaryTreeId);
            view->ProcessEvent(toggle);
            PumpUiEvents([&] { return dialog->IsShown() == shown; }, 3000);
            EXPECT_EQ(shown, dialog->IsShown());
        }
        // No progress strip: the drawing window takes the whole panel.
        view->GetViewPanel()->SetSize(view->GetViewPanel()->GetSize() + wxSize(0, 10));
        PumpFor(30);
        EXPECT_EQ(view->GetViewPanel()->GetClientSize(), view->GetViewWindow()->GetSize());
        EXPECT_FALSE(view->GetViewPanel()->FindWindow(CQuorlCommonView::kProgressBarId)->IsShown());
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

// A tree file whose youngest-age line holds no age opens, with words that say what was not taken (as a
// project's tree with that line does).
TEST_F(TreeFileViewTest, ATreeFileNotReadWholeOpensAndSaysWhatWasNotTaken)
{
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scoped(&reporter);
    std::ofstream(folder.File("junk.tree"), std::ios::binary)
        << "Version 1\r\n\"Root\" \"none.ply\" 1\r\n4.000000 \"A\"\r\n\"A\" \"a.ply\" 0\r\n\"end\"\r\n"
           "Youngest age 5junk\r\n";
    CTreeFileView* view = Open(folder.File("junk.tree"), false);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ((std::vector<std::string>{"The tree file " + folder.File("junk.tree") +
                                        " was opened, but not all of it: Line 6 of the tree file (\"Youngest "
                                        "age 5junk\") holds no age as a whole, so it was not taken: the youngest "
                                        "node stands at age 0, the others by their branch lengths."}),
              reporter.Texts());
    manager->CloseDocuments(true);
    PumpFor(30);
}

TEST_F(TreeFileViewTest, AClickInTheTreeDialogDrawsItsShapeInTheView)
{
    CTreeFileView* view = Open(folder.File("tree.tree"), false);
    ASSERT_NE(nullptr, view);
    CRGBImage empty;
    view->CaptureImage(nullptr, nullptr, &empty);

    CEvolutionaryTreeDialog* dialog = ShownDialog(view);
    ASSERT_NE(nullptr, dialog);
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

TEST_F(TreeFileViewTest, ThePreviewMorphDrawsAlikeWithTheVertexProgramAndOnTheCpu)
{
    // The first edge's ends: a tent over [s, s + 3] x [0, 1] with its vertex normals, as the alignment
    // stores them (the fixture's strip folds back on itself, leaving shared vertices without a normal).
    {
        std::unique_ptr<CMeshBlend::CBlobInterface> blob = storage->GetBlob("From0To1.blob");
        CMeshBlend::CBlobInterface::MissingList missing;
        ASSERT_TRUE(blob->Create(2, 1, missing, true));
        for (int s = 0; s < 2; ++s)
        {
            CMesh mesh;
            mesh.Allocate(5, 4);
            const float x = float(s);
            mesh.GetVertex(0) = Toolbox::CPoint<float>(x, 0, 0);
            mesh.GetVertex(1) = Toolbox::CPoint<float>(x + 3, 0, 0);
            mesh.GetVertex(2) = Toolbox::CPoint<float>(x + 3, 1, 0);
            mesh.GetVertex(3) = Toolbox::CPoint<float>(x, 1, 0);
            mesh.GetVertex(4) = Toolbox::CPoint<float>(x + 1.5f, 0.5f, 0.5f + float(s));
            const int corners[4][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
            for (int t = 0; t < 4; ++t)
                for (int c = 0; c < 3; ++c)
                    mesh.GetTriangle(t).SetCorner(c, &mesh.GetKnot(corners[t][c]));
            mesh.Update(CProgressManager());
            ASSERT_TRUE(blob->WriteMesh(s, 0, mesh, 1.0f));
            CSimplePointSet points;
            points.AddPoint(Toolbox::CPoint<float>(float(s), 0, 0), false, 0);
            ASSERT_TRUE(blob->WriteInfo(s, points, {0, 0, 0}, 1.0f, {0, 0, 0, 0}));
        }
        blob->Close();
    }
    CTreeFileView* view = Open(folder.File("tree.tree"), true);
    ASSERT_NE(nullptr, view);
    ASSERT_TRUE(view->GetContext().GetMorphProgram().IsValid()) << "Mesa compiles the morph program";
    CRGBImage empty;
    view->CaptureImage(nullptr, nullptr, &empty);
    ASSERT_NE(nullptr, ShownDialog(view));
    CEvolutionaryTreeWindow& window = view->GetTreeDialog()->GetTreeWindow();
    window.Refresh();
    window.Update();
    PumpUiEvents([&] { return window.HasTreeExtent(); });

    // A click halfway along the first edge blends its two end shapes.
    const auto& edge = window.GetLoader()->GetEdges()[0];
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetPosition(wxPoint(int((edge.fromPoint[0] + edge.toPoint[0]) / 2), int(edge.toPoint[1])));
    click.m_leftDown = true;
    window.GetEventHandler()->ProcessEvent(click);
    PumpUiEvents([&] { return !window.GetLoader()->IsLocked(); });
    PumpFor(100);
    auto* document = dynamic_cast<CTreeFileDocument*>(view->GetDocument());
    float blend = 0;
    ASSERT_TRUE(document->GetMeshLoader()->GetBlend(&blend));
    EXPECT_GT(blend, 0.2f);
    EXPECT_LT(blend, 0.8f);

    CRGBImage gpu;
    view->CaptureImage(nullptr, nullptr, &gpu);
    SaveScreenshot(gpu, "tree-view-preview.png");
    // The Mesh menu's Color off and Transparent on act on the preview mesh.
    {
        CRenderOption* mesh = nullptr;
        for (CRenderOption& option : view->GetRenderOptions())
            if (option.text.rfind("Mesh\n", 0) == 0)
                mesh = &option;
        ASSERT_NE(nullptr, mesh);
        const std::set<int> values = mesh->selectedValues;
        mesh->selectedValues.erase(7);
        mesh->selectedValues.insert(6);
        mesh->listValid = false;
        CRGBImage plain;
        view->CaptureImage(nullptr, nullptr, &plain);
        SaveScreenshot(plain, "tree-view-preview-color-off-transparent.png");
        EXPECT_GT(Drawn(plain, gpu), 50) << "the switches change the drawing";
        EXPECT_GT(Drawn(plain, empty), 50) << "the shape is still drawn";
        mesh->selectedValues = values;
        mesh->listValid = false;
    }
    view->GetContext().MakeCurrent();
    view->GetContext().DestroyCg();
    view->GetContext().ReleaseCurrent();
    CRGBImage cpu;
    view->CaptureImage(nullptr, nullptr, &cpu);
    SaveScreenshot(cpu, "tree-view-preview-cpu.png");
    EXPECT_GT(Drawn(gpu, empty), 50) << "the blended shape is drawn";
    // Both paths light and place each vertex alike; only rasterised edges may differ by a few pixels.
    long differing = 0;
    for (std::size_t p = 0; p + 2 < gpu.GetPixels().size(); p += 3)
        for (int k = 0; k < 3; ++k)
            if (std::abs(int(gpu.GetPixels()[p + k]) - int(cpu.GetPixels()[p + k])) > 6)
            {
                ++differing;
                break;
            }
    EXPECT_LE(differing, 20);
}

// Two tree files in the windows of the program's main window: each tree dialog names its file, only the
// dialog of the window in front shows, and an age typed there rewrites that file alone. The window that
// comes back in front brings its dialog back.
TEST_F(TreeFileViewTest, TheDialogShownEditsTheTreeOfTheWindowInFrontAndNamesIt)
{
    auto* main = new wxDocMDIParentFrame(manager, nullptr, wxID_ANY, "Tessorel", wxDefaultPosition,
                                         wxSize(900, 700));
    wxWindow* oldTop = wxTheApp->GetTopWindow();
    wxTheApp->SetTopWindow(main);
    main->Show();
    PumpUiEvents([main] { return main->IsShownOnScreen(); }, 3000);
    std::ofstream(folder.File("second.tree"), std::ios::binary) << TreeFolder::kTreeText;
    const auto text = [this](const char* name)
    {
        std::ifstream file(folder.File(name), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    };

    CTreeFileView* first = Open(folder.File("tree.tree"), false);
    ASSERT_NE(nullptr, first);
    CEvolutionaryTreeDialog* firstDialog = ShownDialog(first);
    ASSERT_NE(nullptr, firstDialog);
    EXPECT_EQ("Evolutionary Tree - tree.tree", firstDialog->GetTitle());

    // The second file opened (Escape at "Tree Viewing Options"): its window in front, the first's dialog
    // goes.
    CTreeFileView* second = Open(folder.File("second.tree"), false);
    ASSERT_NE(nullptr, second);
    PumpUiEvents([firstDialog] { return !firstDialog->IsShown(); }, 3000);
    EXPECT_FALSE(firstDialog->IsShown());
    CEvolutionaryTreeDialog* secondDialog = ShownDialog(second);
    ASSERT_NE(nullptr, secondDialog);
    EXPECT_EQ("Evolutionary Tree - second.tree", secondDialog->GetTitle());

    const std::string firstBefore = text("tree.tree");
    if (!secondDialog->IsModifyMode())
    {
        wxCommandEvent modify(wxEVT_BUTTON, CEvolutionaryTreeDialog::kModify);
        modify.SetEventObject(secondDialog->FindWindow(CEvolutionaryTreeDialog::kModify));
        secondDialog->GetEventHandler()->ProcessEvent(modify);
    }
    secondDialog->Raise();
    PumpUiEvents([secondDialog] { return secondDialog->IsShownOnScreen(); }, 2000);
    EnterIntoField(*dynamic_cast<wxTextCtrl*>(secondDialog->FindWindow(CEvolutionaryTreeDialog::kTime)), "12");
    EXPECT_EQ(firstBefore, text("tree.tree"));
    EXPECT_NE(std::string::npos, text("second.tree").find("\"Root\" \"none.ply\" 1\r\n6.000000 \"A\""));
    SaveScreenshot(secondDialog, "tree-dialog-second-file.png");

    // The first window back in front: its dialog returns, the second's goes.
    first->GetFrame()->Raise();
    dynamic_cast<wxMDIChildFrame*>(first->GetFrame())->Activate();
    PumpUiEvents([&] { return firstDialog->IsShown() && !secondDialog->IsShown(); }, 3000);
    EXPECT_TRUE(firstDialog->IsShown());
    EXPECT_FALSE(secondDialog->IsShown());

    manager->CloseDocuments(true);
    PumpFor(50);
    wxTheApp->SetTopWindow(oldTop);
    main->Destroy();
    PumpFor(50);
}
