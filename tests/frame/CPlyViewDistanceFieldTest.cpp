// The mesh view's higher-order distance field through the real view: the save dialog (Cancel starts
// nothing, OK starts the worker on the default path), the greyed command and the progress strip while the
// worker runs, the range message naming the file it wrote; closing the view mid-way writes nothing.
#include "views/CPlyView.h"
#include "views/CPlyDocumentTestSupport.h"
#include "common/AnswerModal.h"
#include "common/GuiTest.h"
#include "common/ModalDialogActor.h"
#include "views/CPlyDocument.h"
#include "frame/RegisterDocTemplates.h"
#include "platform/Reporter.h"
#include "toolbox/NoisySphere.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

namespace
{

// Writes a picture of a window to $TESSOREL_SCREENSHOT_DIR/name when that is set.
void Screenshot(wxWindow* window, const char* name)
{
    const char* folder = std::getenv("TESSOREL_SCREENSHOT_DIR");
    if (!folder || !window)
        return;
    wxInitAllImageHandlers();
    const wxSize size = window->GetSize();
    wxBitmap bitmap(size);
    // The memory DC starts with the bitmap selected into it; the bitmap has to be selected out
    // again before SaveFile, or its pixels may be incomplete or locked.
    wxMemoryDC memory(bitmap);
    // A window DC covers borders and title as well as the client area, which matches GetSize()
    // above.
    wxWindowDC source(window);
    memory.Blit(0, 0, size.GetWidth(), size.GetHeight(), &source, 0, 0);
    memory.SelectObject(wxNullBitmap);
    bitmap.SaveFile(std::string(folder) + "/" + name, wxBITMAP_TYPE_PNG);
}

// Gives each test its own document manager with the program's templates, and records reported
// messages instead of showing them, so that a message box cannot block a test.
class CPlyViewDistanceFieldTest : public PlyDocumentTest::CScratchFolderTest
{
protected:
    void SetUp() override
    {
        CScratchFolderTest::SetUp();
        m_manager = new wxDocManager;
        RegisterDocTemplates(*m_manager);
    }
    void TearDown() override
    {
        // Unmodified documents close without a question about saving, which nobody would answer
        // here.
        for (wxDocument* document : m_manager->GetDocumentsVector())
            document->Modify(false);
        m_manager->CloseDocuments(true);
        // wxWidgets destroys closed frames later, from the event loop, so events run here while
        // the manager still exists.
        PumpFor(50);
        delete m_manager;
        PumpFor(20);
        CScratchFolderTest::TearDown();
    }
    static void PumpFor(int ms)
    {
        // The predicate ends the wait at the deadline; the timeout, 100 ms later, is only a
        // backstop. PumpFor(50) thus ends after about 50 ms, not 150.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        PumpUiEvents([end]() { return std::chrono::steady_clock::now() >= end; }, ms + 100);
    }
    // Returns null when no document was created or its first view is of another class, so callers
    // assert on the result first.
    CPlyView* OpenSphere()
    {
        CMesh sphere = NoisySphere::Make(16, 0.05f);
        wxDocument* document = m_manager->CreateDocument(WritePly(sphere, "sphere.ply"), wxDOC_SILENT);
        auto* view = document ? dynamic_cast<CPlyView*>(document->GetFirstView()) : nullptr;
        if (!view)
            return nullptr;
        view->GetFrame()->SetClientSize(320, 260);
        PumpUiEvents([view]() { return view->GetViewWindow()->IsShownOnScreen(); }, 3000);
        PumpFor(150);
        return view;
    }
    // Asks as a menu does, with an update event. A handler that never calls Enable() leaves
    // GetSetEnabled() false, and the command then counts as enabled.
    static bool CommandEnabled(CPlyView* view)
    {
        wxUpdateUIEvent event(CPlyView::kDistanceFieldId);
        event.SetEventObject(view->GetFrame());
        view->ProcessEvent(event);
        return !event.GetSetEnabled() || event.GetEnabled();
    }

    wxDocManager* m_manager = nullptr;
    Platform::CRecordingReporter m_reporter;
    // Declared after m_reporter, whose address it takes: members are destroyed in reverse order,
    // so the recorder outlives it.
    Platform::CScopedReporter m_scopedReporter{&m_reporter};
};

} // namespace

TEST_F(CPlyViewDistanceFieldTest, DialogCancelStartsNothingAndOkComputesTheDefaultFile)
{
    CPlyView* view = OpenSphere();
    ASSERT_NE(nullptr, view);
    wxCommandEvent command(wxEVT_MENU, CPlyView::kDistanceFieldId);

    std::string offered, folder;
    {
        CAnswerModal cancel(wxID_CANCEL,
                            [&](wxDialog& dialog)
                            {
                                auto* files = wxDynamicCast(&dialog, wxFileDialog);
                                // A fatal assertion leaves only this lambda, not the test; offered
                                // and folder then stay empty and the comparisons below fail.
                                ASSERT_NE(nullptr, files);
                                offered = files->GetFilename().ToStdString();
                                folder = files->GetDirectory().ToStdString();
                            });
        // The dialog is modal, so it has been answered by the time ProcessEvent returns and the
        // count can be read.
        view->ProcessEvent(command);
        EXPECT_EQ(1, cancel.Seen());
    }
    EXPECT_EQ("sphere.bds", offered) << "the mesh's title";
    EXPECT_EQ(m_folder, std::filesystem::path(folder)) << "in its folder";
    EXPECT_FALSE(view->IsComputingDistanceField());
    EXPECT_TRUE(CommandEnabled(view));

    const std::string path = PathOf("sphere.bds");
    {
        CAnswerModal ok(wxID_OK,
                        [&](wxDialog& dialog) { wxDynamicCast(&dialog, wxFileDialog)->SetPath(path); });
        view->ProcessEvent(command);
        EXPECT_EQ(1, ok.Seen());
    }
    EXPECT_TRUE(view->IsComputingDistanceField());
    // The wait also ends after two minutes without success, hence the assertion after it.
    PumpUiEvents([view]() { return !view->IsComputingDistanceField(); }, 120000);
    ASSERT_FALSE(view->IsComputingDistanceField());
    ASSERT_TRUE(std::filesystem::exists(path)) << "written where the user chose";
    // 32 bytes of header and 1,000,000 values of 4 bytes: 32 + 4,000,000 = 4,000,032.
    EXPECT_EQ(4000032u, std::filesystem::file_size(path));
}

TEST_F(CPlyViewDistanceFieldTest, WorkerGreysTheCommandShowsProgressAndTheRange)
{
    CPlyView* view = OpenSphere();
    ASSERT_NE(nullptr, view);
    const std::string path = PathOf("field.bds");
    ASSERT_TRUE(view->StartDistanceField(path));
    EXPECT_FALSE(view->StartDistanceField(path)) << "one at a time";
    EXPECT_FALSE(CommandEnabled(view));
    int furthest = 0;
    bool shot = false;
    // The predicate doubles as a sampler: each time it is asked it notes the strip's position, and
    // the first position above 0 triggers the single screenshot.
    PumpUiEvents(
        [&]()
        {
            furthest = std::max(furthest, view->GetProgressDisplay().position);
            if (!shot && view->GetProgressDisplay().position > 0)
            {
                Screenshot(view->GetFrame(), "distance_field_computing.png");
                shot = true;
            }
            return !view->IsComputingDistanceField();
        },
        120000);
    ASSERT_FALSE(view->IsComputingDistanceField());
    EXPECT_GT(furthest, 0) << "the strip moved";
    EXPECT_TRUE(CommandEnabled(view));

    // Exactly one message also shows that the refused second start reported nothing.
    ASSERT_EQ(1u, m_reporter.Texts().size());
    const std::string range = m_reporter.Texts()[0];
    std::smatch parts;
    // regex_match must cover the whole text. The matches point into range, which therefore has to
    // be a named string that outlives parts.
    ASSERT_TRUE(std::regex_match(range, parts, std::regex("Min: (\\S+)  Max: (\\S+)\nWritten to (.+)")))
        << range;
    EXPECT_EQ(path, parts[3].str()) << "the message names the file written";
    const float minimum = std::stof(parts[1]), maximum = std::stof(parts[2]);
    EXPECT_LT(minimum, 0.0f);
    EXPECT_GT(maximum, 0.0f);

    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fatal, because the copies below rely on this size: the loop from byte 32 in steps of 4 ends
    // exactly at the last byte.
    ASSERT_EQ(4000032u, bytes.size());
    std::uint32_t header[5];
    std::memcpy(header, bytes.data(), 20);
    EXPECT_EQ(257u, header[0]);
    EXPECT_EQ(100u, header[2]);
    // Starting beyond the expected values lets the first one counted replace both; if all were
    // skipped, the comparisons below would fail.
    float low = 1e30f, high = -1e30f;
    for (std::size_t at = 32; at < bytes.size(); at += 4)
    {
        float value;
        std::memcpy(&value, &bytes[at], 4);
        // 1e8 is exactly representable as a float, so the equality test is reliable. Counted in,
        // these values would become the maximum.
        if (value == 1e8f)
            continue; // no fitted cell reaches
        low = std::min(low, value);
        high = std::max(high, value);
    }
    // The tolerance is one millionth of the value, as the message went through decimal text: for
    // -0.5 it is 0.0000005. fabs keeps it positive for the negative minimum.
    EXPECT_NEAR(low, minimum, 1e-6f * std::fabs(minimum));
    EXPECT_NEAR(high, maximum, 1e-6f * std::fabs(maximum));

    if (std::getenv("TESSOREL_SCREENSHOT_DIR"))
    {
        // The generic box, a window of its own that can be pictured, with the text of the message.
        wxGenericMessageDialog box(view->GetFrame(), range, "Tessorel", wxOK | wxICON_INFORMATION);
        // Set up before ShowModal, which blocks until the callback ends the dialog; the yield lets
        // the box paint before it is pictured.
        CModalDialogActor picture(
            [](wxDialog& dialog)
            {
                wxYield();
                Screenshot(&dialog, "distance_field_range.png");
                dialog.EndModal(wxID_OK);
            });
        box.ShowModal();
    }
}

TEST_F(CPlyViewDistanceFieldTest, ClosingMidWayWritesNothing)
{
    CPlyView* view = OpenSphere();
    ASSERT_NE(nullptr, view);
    const std::string path = PathOf("never.bds");
    ASSERT_TRUE(view->StartDistanceField(path));
    PumpFor(20);
    // Fetched while the view exists: deleting the last view also deletes the document, so neither
    // pointer may be used after DeleteAllViews.
    wxDocument* document = view->GetDocument();
    EXPECT_TRUE(document->Close());
    document->DeleteAllViews();
    // Leaves time for anything still queued by the worker to arrive before the file and the
    // messages are checked.
    PumpFor(100);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(m_reporter.Texts().empty());
}
