// Pane C in the real program follows the pairing of A and B: pairs made, undone and reset in the
// correspondence dialog (its buttons clicked as a user clicks them) show at once as the morph at the
// slider's place, without a move of the slider and without refusal boxes on the way; what "Red and Blue
// Surfaces..." writes then is the aligned morph with its landmarks. The slider's morph reports its steps
// in the strip and, while a recording runs, only aligns.
#include "ProjectWindowFixture.h"

#include "editor/DisplayFlags.h"
#include "landmarks/ui/CCorrespondenceDialog.h"
#include "toolbox/CFile.h"
#include "toolbox/CProgressManager.h"

#include <wx/filedlg.h>

#include <cstdio>
#include <sstream>

namespace
{
using Corr = CCorrespondenceDialog;

// Every corner of the mesh as an unpaired single point.
CLandmarkData Corners(const std::string& ply)
{
    CLandmarkData data;
    const std::string body = ply.substr(ply.find("end_header\n") + 11);
    std::istringstream lines(body);
    for (int i = 0; i < 6; ++i)
    {
        CLandmarkPoint point;
        lines >> point.position.x >> point.position.y >> point.position.z;
        data.AddSinglePoint(data.FindOrAddPoint(point, -1));
    }
    return data;
}

// The project of "skull" (the octahedron) and "tall" (its top corner at z = 2), each with its six corners
// as single points and no pairs.
void MakeUnpairedOctahedra(const std::string& path)
{
    ASSERT_TRUE(CModelDatabase::CreateNewFile("Octahedra", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    std::string tall = kOctahedron;
    tall.replace(tall.find("0 0 1\n"), 6, "0 0 2\n");
    for (const auto& [name, ply] :
         {std::pair<std::string, std::string>{"skull", kOctahedron}, {"tall", tall}})
        ImportSpecimen(database, name, ply, Corners(ply));
    ASSERT_TRUE(database.UpdateFile());
}

std::vector<Toolbox::CPoint<float>> Vertices(const CMesh& mesh)
{
    std::vector<Toolbox::CPoint<float>> vertices;
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
        vertices.push_back(mesh.GetVertex(i));
    return vertices;
}

// The shares of a morph caption; false when it is none.
bool Shares(const std::string& caption, int& red, int& blue)
{
    float energyA = 0, energyB = 0;
    return std::sscanf(caption.c_str(), "%d%% Red [%f] + %d%% Blue [%f]", &red, &energyA, &blue, &energyB) ==
           4;
}

// The pixels of the pane's picture dark enough to be label text.
int DarkPixels(CRegistrationWindow& pane)
{
    int width = 0, height = 0;
    const std::vector<std::uint8_t> pixels = RenderPane(pane, width, height);
    int dark = 0;
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
        dark += std::max({pixels[i], pixels[i + 1], pixels[i + 2]}) < 50 ? 1 : 0;
    return dark;
}

class PaneCFollowsPairingGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override { MakeUnpairedOctahedra(m_path); }

    static void SelectPair(wxWindow& dialog, int row)
    {
        auto* list = wxDynamicCast(dialog.FindWindow(Corr::kPairList), wxListBox);
        ASSERT_NE(nullptr, list);
        list->SetSelection(row);
        wxCommandEvent event(wxEVT_LISTBOX, Corr::kPairList);
        event.SetEventObject(list);
        event.SetInt(row);
        list->ProcessWindowEvent(event);
    }
};
} // namespace

TEST_F(PaneCFollowsPairingGuiTest, PaneCShowsTheMorphOfThePairsMadeInTheDialog)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "skull", kLoadIntoA);
    LoadInto(*view, "tall", kLoadIntoB);
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    ASSERT_EQ(50, view->GetMorphSlider()->GetValue());
    // Unpaired: the two shapes are only shifted onto each other, with no landmarks.
    EXPECT_EQ(0.0f, paneC.GetRedEnergy());
    EXPECT_EQ(0, paneC.GetLandmarks().GetNumberOfPoints());
    const std::vector<Toolbox::CPoint<float>> unpaired = Vertices(paneC.GetRedMesh());
    ASSERT_EQ(6u, unpaired.size());

    CCorrespondenceDialog* dialog = ShowCorrespondenceDialog(*view);
    ASSERT_NE(nullptr, dialog);
    ClickButton(*dialog, Corr::kPairAll);
    WaitForLoads(*view);
    ASSERT_EQ(6u, dialog->GetLogic().GetPairList().rows.size());
    EXPECT_EQ(50, view->GetMorphSlider()->GetValue()) << "the slider did not move";
    // A fit that fails says so once; the words name the cause when the energy stays 0.
    EXPECT_GT(paneC.GetRedEnergy(), 0.0f) << "warped onto the pairs at once; said: "
                                          << testing::PrintToString(m_reporter.Texts());
    EXPECT_EQ(6, paneC.GetLandmarks().GetNumberOfSinglePoints());
    EXPECT_NE(unpaired, Vertices(paneC.GetRedMesh()));
    int red = 0, blue = 0;
    ASSERT_TRUE(Shares(paneC.GetOverlayText(), red, blue)) << paneC.GetOverlayText();
    EXPECT_EQ(50, blue);
    EXPECT_EQ(100, red + blue);
    EXPECT_EQ(std::string::npos, paneC.GetOverlayText().find("-0.00")) << paneC.GetOverlayText();
    PanePicture(paneC, "pane-c-after-pairing");
    // The labels at the corners reach past the box's walls ("s4" beyond the right wall) and are drawn
    // whole: the box hides none of their dark text.
    for (CRegistrationWindow* pane : std::vector<CRegistrationWindow*>{&paneC, view->GetPaneA()})
    {
        const int withBox = DarkPixels(*pane);
        view->ToggleDisplayFlag(DisplayFlags::kBoundingBox);
        const int withoutBox = DarkPixels(*pane);
        view->ToggleDisplayFlag(DisplayFlags::kBoundingBox);
        EXPECT_GT(withoutBox, 100) << "the labels are drawn";
        EXPECT_GE(withBox + 5, withoutBox) << "the box hides label text";
    }
    const std::vector<Toolbox::CPoint<float>> paired = Vertices(paneC.GetRedMesh());

    // What the surfaces export writes now is that morph: the red surface with the six paired landmarks.
    const std::string redPath = ScratchFile("red.ply");
    EXPECT_EQ(2, ExportRedAndBlueSurfaces({redPath, ScratchFile("blue.ply")}));
    ASSERT_TRUE(std::filesystem::exists(redPath + ".corr"));
    {
        Toolbox::CFile file;
        ASSERT_TRUE(file.Open(redPath + ".corr", 1));
        CLandmarkData written;
        bool newer = false;
        ASSERT_TRUE(written.Read(file, newer));
        EXPECT_EQ(6, written.GetNumberOfSinglePoints());
    }
    m_reporter.Clear();

    // Pairs undone one at a time: below four the morph is refused without a box and the picture stays;
    // Reset takes the last pairs away and pane C shows the unpaired shapes again.
    std::vector<Toolbox::CPoint<float>> fourPairs;
    for (int left = 5; left >= 3; --left)
    {
        SelectPair(*dialog, 0);
        ClickButton(*dialog, Corr::kUnpair);
        WaitForLoads(*view);
        ASSERT_EQ(std::size_t(left), dialog->GetLogic().GetPairList().rows.size());
        if (left == 4)
        {
            fourPairs = Vertices(paneC.GetRedMesh());
            EXPECT_NE(paired, fourPairs) << "the morph of four pairs";
        }
    }
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
    EXPECT_EQ(fourPairs, Vertices(paneC.GetRedMesh())) << "the refused morph keeps the picture";
    ClickButton(*dialog, Corr::kReset);
    WaitForLoads(*view);
    EXPECT_TRUE(dialog->GetLogic().GetPairList().rows.empty());
    EXPECT_EQ(0.0f, paneC.GetRedEnergy());
    EXPECT_EQ(unpaired, Vertices(paneC.GetRedMesh()));
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();

    // Pair All again, then Auto Apply: the morph of the pairs stays shown.
    ClickButton(*dialog, Corr::kPairAll);
    WaitForLoads(*view);
    ClickButton(*dialog, Corr::kAutoApply);
    WaitForLoads(*view);
    EXPECT_GT(paneC.GetRedEnergy(), 0.0f);
    EXPECT_EQ(paired, Vertices(paneC.GetRedMesh()));
    Screenshot("pane-c-pairing-main-frame");
}

// A move of the slider reports the morph's steps in the view's strip, which ends clean; while a recording
// runs the slider's morph only aligns the pair (its energies stay 0).
TEST_F(PaneCFollowsPairingGuiTest, SliderMorphReportsItsStepsAndDoesNotWarpWhileRecording)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "skull", kLoadIntoA);
    LoadInto(*view, "tall", kLoadIntoB);
    PairOctahedra(*view->GetRegistrationDocument(), 6);
    view->FollowPairInPaneC();
    WaitForLoads(*view);
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    ASSERT_GT(paneC.GetRedEnergy(), 0.0f) << "said: " << testing::PrintToString(m_reporter.Texts());

    // The pane's contract: steps 0, 1, 2 and 5 of 5 for a computed warp, 5 ending the run.
    std::vector<int> steps;
    CProgressManager progress;
    progress.SetProgressCallback(
        [](int step, int total, void* data)
        {
            static_cast<std::vector<int>*>(data)->push_back(total == 5 ? step : -1);
            return true;
        },
        &steps);
    CPointSetRegistrationWindow::CMorphRequest request;
    request.t = 0.3f;
    request.progress = &progress;
    paneC.ComputeMorph(*view->GetPaneA(), *view->GetPaneB(), request);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 5}), steps);

    MoveSlider(*view, 70);
    EXPECT_GT(paneC.GetRedEnergy(), 0.0f);
    const CProgressStripState::CDisplay strip = view->GetProgressDisplay();
    EXPECT_EQ(0, strip.position) << "the strip ends clean";
    EXPECT_FALSE(strip.cancelEnabled);

    view->StartRecording();
    MoveSlider(*view, 20);
    EXPECT_EQ(0.0f, paneC.GetRedEnergy()) << "aligned only while recording";
    EXPECT_EQ(0.0f, paneC.GetBlueEnergy());
    view->StopRecording();
    MoveSlider(*view, 30);
    EXPECT_GT(paneC.GetRedEnergy(), 0.0f);
}
