// The mesh view's commands as the user reaches them in the running program: menu commands sent to the main
// frame, the strip's real Cancel button, glove samples posted to the main frame and the print commands of
// the File menu.
#include "AppTestFixture.h"
#include "views/CPlyDocumentTestSupport.h"

#include "common/AnswerModal.h"
#include "views/CPlyDocument.h"
#include "views/CPlyView.h"
#include "frame/CTessorelDocManager.h"
#include "views/CommandIds.h"
#include "platform/UiThread.h"
#include "toolbox/NoisySphere.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/print.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <thread>

namespace
{

class MeshViewCommandsAppTest : public CAppTestFixture
{
protected:
    // Writes mesh as name in the scratch folder, opens it as File Open does and answers its view once shown.
    CPlyView* Open(const CMesh& mesh, const std::string& name)
    {
        std::string error;
        CPlyFile file;
        EXPECT_TRUE(file.Save(ScratchFile(name), mesh, CProgressManager(), error)) << error;
        wxDocument* document = m_app->GetDocManager()->CreateDocument(ScratchFile(name), wxDOC_SILENT);
        auto* view = document ? dynamic_cast<CPlyView*>(document->GetFirstView()) : nullptr;
        if (view == nullptr)
            return nullptr;
        PumpUiEvents([view] { return view->GetViewWindow()->IsShownOnScreen(); }, 3000);
        DrainEvents();
        return view;
    }

    // With TESSOREL_SCREENSHOT_DIR set, the view's window with its strip as the toolkit drew it, as name.png.
    static void ViewPicture(CPlyView* view, const std::string& name)
    {
        const char* folder = std::getenv("TESSOREL_SCREENSHOT_DIR");
        if (folder == nullptr)
            return;
        PumpUiEvents([] { return false; }, 300);
        wxWindow* panel = view->GetViewPanel();
        const wxSize size = panel->GetSize();
        wxBitmap bitmap(size);
        wxMemoryDC memory(bitmap);
        wxWindowDC source(panel);
        memory.Blit(0, 0, size.GetWidth(), size.GetHeight(), &source, 0, 0);
        memory.SelectObject(wxNullBitmap);
        bitmap.SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
    }

    // The strip's Cancel button of the view.
    static wxButton* CancelButton(CPlyView* view)
    {
        return wxDynamicCast(view->GetViewPanel()->FindWindow(CQuorlCommonView::kCancelButtonId), wxButton);
    }

    // Waits until the running command enables Cancel, then clicks it as the user does.
    static bool ClickCancelWhileRunning(CPlyView* view, const std::function<bool()>& running)
    {
        wxButton* button = CancelButton(view);
        if (button == nullptr)
            return false;
        PumpUiEvents([&] { return !running() || button->IsEnabled(); }, 60000);
        if (!running() || !button->IsEnabled())
            return false;
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
        return true;
    }

    // The files (not folders: the toolkit keeps its settings there) of the scratch folder.
    static std::set<std::string> FilesIn(const std::filesystem::path& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file())
                names.insert(entry.path().filename().string());
        return names;
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A drag released while the mouse still moves: the trackball spins on.
    static void StartSpin(CPlyView* view)
    {
        wxWindow* canvas = view->GetViewWindow();
        auto send = [canvas](wxEventType type, int x, bool left)
        {
            wxMouseEvent event(type);
            event.SetEventObject(canvas);
            event.SetPosition(wxPoint(x, 60));
            event.m_leftDown = left;
            canvas->GetEventHandler()->ProcessEvent(event);
        };
        send(wxEVT_LEFT_DOWN, 60, true);
        send(wxEVT_MOTION, 70, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        send(wxEVT_MOTION, 100, true);
        send(wxEVT_LEFT_UP, 100, false);
    }
};

} // namespace

// Cancel in the strip during Decimate: the worker stops and the document keeps its mesh, unmodified.
TEST_F(MeshViewCommandsAppTest, CancelDuringDecimateLeavesTheMeshAsItWas)
{
    ASSERT_TRUE(Start());
    const CMesh grid = PlyDocumentTest::MakeGridMesh(400, 400);
    CPlyView* view = nullptr;
    std::set<std::string> phases;
    bool clicked = false;
    int vertices = 0, triangles = 0;
    // A machine so busy that the UI thread is not run while the whole decimation runs lets it end before
    // Cancel can be clicked: that view is left unmodified and the test tries on a fresh one.
    for (int attempt = 1; attempt <= 3 && !clicked; ++attempt)
    {
        if (view != nullptr)
            view->GetPlyDocument()->Modify(false);
        view = Open(grid, "big" + std::to_string(attempt) + ".ply");
        ASSERT_NE(nullptr, view);
        vertices = view->GetPlyDocument()->GetMesh().GetVertexCount();
        triangles = view->GetPlyDocument()->GetMesh().GetTriangleCount();
        ASSERT_EQ(2 * 399 * 399, triangles);
        SendCommand(CPlyView::kDecimateId);
        ASSERT_TRUE(view->IsDecimating()) << "the menu command reached the view";
        EXPECT_TRUE(view->GetProgressDisplay().cancelEnabled) << "Cancel is there from the start";
        wxButton* cancel = CancelButton(view);
        ASSERT_NE(nullptr, cancel);
        EXPECT_TRUE(cancel->IsEnabled());
        // Cancel is clicked as the user does, the moment the bar shows the worker collapsing edges.
        PumpUiEventsUntilSeen(
            [&]
            {
                phases.insert(view->GetStatusText());
                if (view->IsDecimating() && view->GetProgressDisplay().position > 0 && cancel->IsEnabled())
                {
                    wxCommandEvent click(wxEVT_BUTTON, cancel->GetId());
                    click.SetEventObject(cancel);
                    cancel->ProcessWindowEvent(click);
                    clicked = true;
                }
                return clicked || !view->IsDecimating();
            },
            60000);
    }
    if (!clicked)
        view->GetPlyDocument()->Modify(false); // the program's own close then asks nothing
    ASSERT_TRUE(clicked) << "three decimations ended before Cancel could be clicked";
    Screenshot("mesh_view_decimating");
    EXPECT_TRUE(phases.count("Copying the mesh...") + phases.count("Measuring the edges...") +
                    phases.count("Collapsing edges...") >
                0)
        << "the strip names the phase";
    CPlyDocument* document = view->GetPlyDocument();
    PumpUiEvents([view] { return !view->IsDecimating(); }, 60000);
    ASSERT_FALSE(view->IsDecimating());
    DrainEvents();

    EXPECT_EQ(vertices, document->GetMesh().GetVertexCount());
    EXPECT_EQ(triangles, document->GetMesh().GetTriangleCount());
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(IsMenuEnabled(CPlyView::kDecimateId)) << "Decimate can be chosen again";
    EXPECT_FALSE(view->GetProgressDisplay().cancelEnabled) << "the strip is at rest";
    EXPECT_EQ(0, view->GetProgressDisplay().position);
    auto* bar = wxDynamicCast(view->GetViewPanel()->FindWindow(CQuorlCommonView::kProgressBarId), wxGauge);
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(0, bar->GetValue()) << "the bar shows it";
    EXPECT_FALSE(CancelButton(view)->IsEnabled());
    EXPECT_TRUE(m_reporter.Texts().empty());
    EXPECT_EQ("Decimation cancelled: the mesh is as it was.", view->GetStatusText());
    ViewPicture(view, "mesh_view_decimate_cancelled");
}

// Cancel during the higher-order distance field: nothing is written (an earlier file of that name stays as
// it was), no message, the mesh unchanged. Run to its end, the field is written and the message names it.
TEST_F(MeshViewCommandsAppTest, CancelDuringDistanceFieldWritesNothingAndACompletedOneNamesItsFile)
{
    ASSERT_TRUE(Start());
    CPlyView* view = Open(NoisySphere::Make(16, 0.05f), "sphere.ply");
    ASSERT_NE(nullptr, view);
    CPlyDocument* document = view->GetPlyDocument();
    const int triangles = document->GetMesh().GetTriangleCount();
    const std::string path = ScratchFile("field.bds");
    std::ofstream(path) << "an earlier file";
    const std::set<std::string> before = FilesIn(m_folder);
    const auto choosePath = [&](wxDialog& dialog) { wxDynamicCast(&dialog, wxFileDialog)->SetPath(path); };

    {
        CAnswerModal ok(wxID_OK, choosePath);
        SendCommand(CPlyView::kDistanceFieldId);
        ASSERT_EQ(1, ok.Seen());
    }
    ASSERT_TRUE(view->IsComputingDistanceField());
    EXPECT_TRUE(CancelButton(view)->IsEnabled()) << "Cancel is there from the start";
    ASSERT_TRUE(ClickCancelWhileRunning(view, [view] { return view->IsComputingDistanceField(); }));
    PumpUiEvents([view] { return !view->IsComputingDistanceField(); }, 120000);
    ASSERT_FALSE(view->IsComputingDistanceField());
    DrainEvents();
    EXPECT_TRUE(ReadFile(path) == "an earlier file") << "the file of that name was replaced";
    EXPECT_EQ(before, FilesIn(m_folder)) << "no other file either";
    EXPECT_TRUE(m_reporter.Texts().empty());
    EXPECT_EQ(triangles, document->GetMesh().GetTriangleCount());
    EXPECT_FALSE(document->IsModified());
    EXPECT_FALSE(view->GetProgressDisplay().cancelEnabled) << "the strip is at rest";
    EXPECT_TRUE(IsMenuEnabled(CPlyView::kDistanceFieldId));
    EXPECT_EQ("Higher-order distance field cancelled: nothing was written.", view->GetStatusText());
    ViewPicture(view, "mesh_view_distance_field_cancelled");

    {
        CAnswerModal ok(wxID_OK, choosePath);
        SendCommand(CPlyView::kDistanceFieldId);
        ASSERT_EQ(1, ok.Seen());
    }
    std::set<std::string> phases;
    PumpUiEvents(
        [&]
        {
            phases.insert(view->GetStatusText());
            return !view->IsComputingDistanceField();
        },
        120000);
    ASSERT_FALSE(view->IsComputingDistanceField());
    EXPECT_GT(phases.count("Computing polynomials...") + phases.count("Propogating Field (1 of 2)") +
                  phases.count("Converting to scalar field"),
              0u)
        << "the strip names the phase";
    EXPECT_EQ(4000032u, std::filesystem::file_size(path));
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find("Min: ")) << m_reporter.Texts()[0];
    EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find(path)) << m_reporter.Texts()[0];
    EXPECT_EQ(before, FilesIn(m_folder));
    EXPECT_EQ(triangles, document->GetMesh().GetTriangleCount());
}

// A glove sample posted to the main frame rebuilds and repaints the glove cursor of the active view only.
TEST_F(MeshViewCommandsAppTest, GloveSampleReachesOnlyTheActiveView)
{
    ASSERT_TRUE(Start());
    std::vector<CPlyView*> views;
    for (const char* name : {"one.ply", "two.ply", "three.ply"})
    {
        views.push_back(Open(PlyDocumentTest::MakeGridMesh(5, 5), name));
        ASSERT_NE(nullptr, views.back());
    }
    CPlyView* active = views.back();
    ASSERT_EQ(active, m_app->GetDocManager()->GetCurrentView());

    const auto gloveOption = [](CPlyView* view) -> CRenderOption&
    {
        for (CRenderOption& option : view->GetRenderOptions())
            if (option.text.empty())
                return option; // the glove cursor has no menu entry
        throw std::logic_error("no glove option");
    };
    std::map<CPlyView*, int> paints;
    for (CPlyView* view : views)
    {
        gloveOption(view).listValid = true;
        view->GetViewWindow()->Bind(wxEVT_PAINT,
                                    [&paints, view](wxPaintEvent& event)
                                    {
                                        ++paints[view];
                                        event.Skip();
                                    });
    }

    PinchGloveSample sample;
    sample.hands[0].position = {1.0f, -80.0f, 50.0f};
    sample.hands[0].orientation = {0.0f, 0.0f, 0.0f, 1.0f};
    CMainFrame* frame = m_app->GetMainFrame();
    for (int i = 0; i < 5; ++i)
        Platform::PostToUiThread([frame, sample] { frame->OnGloveSample(sample); });
    PumpUiEvents([&] { return paints[active] > 0; }, 3000);
    DrainEvents();

    EXPECT_FALSE(gloveOption(active).listValid) << "the active view rebuilds its glove cursor";
    EXPECT_GT(paints[active], 0) << "and repaints";
    for (CPlyView* view : views)
    {
        if (view == active)
            continue;
        EXPECT_TRUE(gloveOption(view).listValid) << "an inactive view keeps its glove cursor";
        EXPECT_EQ(0, paints[view]) << "and does not repaint";
    }
}

// Print and Print Preview of the File menu stop a spinning view before the page is made.
TEST_F(MeshViewCommandsAppTest, PrintCommandsStopTheSpinFirst)
{
    ASSERT_TRUE(Start());
    CPlyView* view = Open(PlyDocumentTest::MakeGridMesh(21, 11), "grid.ply");
    ASSERT_NE(nullptr, view);
    view->GetTrackball().SetFriction(false);

    for (const int command : {CommandId::FilePrint, CommandId::FilePrintPreview})
    {
        // The synthetic drag spins the view only if its two moves come close enough in time; on a busy
        // machine it is repeated (the test is about the print commands, not the drag).
        for (int attempt = 0; attempt < 3 && view->GetTrackball().GetVelocityX() == 0.0f; ++attempt)
            StartSpin(view);
        ASSERT_NE(0.0f, view->GetTrackball().GetVelocityX()) << command << ": the view spins";
        float velocityWhenAsked = -1.0f;
        {
            // The print dialog, or any message the preview shows, is answered at once.
            CAnswerModal answer(wxID_CANCEL,
                                [&](wxDialog&) { velocityWhenAsked = view->GetTrackball().GetVelocityX(); });
            SendCommand(command);
            if (answer.Seen() > 0)
            {
                EXPECT_EQ(0.0f, velocityWhenAsked) << command << ": stopped before the dialog";
            }
        }
        EXPECT_EQ(0.0f, view->GetTrackball().GetVelocityX()) << command;
        DrainEvents();
        for (wxWindow* window : wxTopLevelWindows)
            if (wxDynamicCast(window, wxPreviewFrame) != nullptr)
                window->Destroy();
        DrainEvents();
    }
}
