// Retrodeformation in the real program: a stretched, otherwise mirror-symmetric specimen loaded into pane
// A, dimensions chosen in the pairs dialog, each method run on the worker, and pane C read back; the
// advanced dialog's sliders stored through the settings; Reflect A shown in pane C.
#include "ProjectWindowFixture.h"

#include "common/DimensionsAcrossTheMiddle.h"
#include "common/ModalDialogActor.h"
#include "editor/RetrodeformationWords.h"
#include "editor/ui/CViewRetrodeformation.h"
#include "morphometrics/CRetrodeformationRequest.h"
#include "morphometrics/JudgeRetrodeformationResult.h"
#include "morphometrics/ui/CRetroAdvancedDialog.h"
#include "morphometrics/ui/CRetroDeformationPairsDialog.h"
#include "morphometrics/ui/CSelectionSliderCtrl.h"
#include "project/CMeshData.h"
#include "project/ReflectLandmarkData.h"
#include "toolbox/CPlyFile.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <sstream>

namespace
{
using Point = Toolbox::CPoint<float>;

// The stretch applied to the symmetric specimen: a compression to 70 % (factor) along (1, 1, 0) / sqrt 2, at
// 45 degrees to the mirror normal (1, 0, 0).
Point Stretch(const Point& p, float factor = 0.7f)
{
    const float along = (p.x + p.y) / std::sqrt(2.0f) * (factor - 1.0f) / std::sqrt(2.0f);
    return Point(p.x + along, p.y + along, p.z);
}

// Six mirror pairs (-x, y, z), (x, y, z), stretched by factor, each a dimension.
CLandmarkData StretchedPairs(float factor = 0.7f)
{
    const float pairs[6][3] = {{1.0f, 0.2f, 0.1f}, {1.5f, -0.8f, 0.6f},  {0.7f, 1.1f, -0.9f},
                               {1.2f, 0.5f, 1.3f}, {2.0f, -0.3f, -0.4f}, {0.9f, 1.6f, 0.2f}};
    CLandmarkData data;
    for (int k = 0; k < 6; ++k)
    {
        int indices[2] = {};
        for (int side = 0; side < 2; ++side)
        {
            CLandmarkPoint point;
            point.position =
                Stretch(Point(side == 0 ? -pairs[k][0] : pairs[k][0], pairs[k][1], pairs[k][2]), factor);
            indices[side] = data.FindOrAddPoint(point, -1.0f);
        }
        data.AddDimension(indices[0], indices[1]);
    }
    return data;
}

// An octahedron of radius 2 stretched by factor, as ASCII PLY.
std::string StretchedOctahedron(float factor = 0.7f)
{
    const float corners[6][3] = {{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 2}, {0, 0, -2}};
    std::ostringstream ply;
    ply << "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\nproperty float y\nproperty float z\n"
           "element face 8\nproperty list uchar int vertex_indices\nend_header\n";
    for (const auto& c : corners)
    {
        const Point p = Stretch(Point(c[0], c[1], c[2]), factor);
        ply << p.x << ' ' << p.y << ' ' << p.z << '\n';
    }
    ply << "3 0 2 4\n3 2 1 4\n3 1 3 4\n3 3 0 4\n3 2 0 5\n3 1 2 5\n3 3 1 5\n3 0 3 5\n";
    return ply.str();
}

// The octahedron with the pairs, both stretched by factor, imported as the model name.
void ImportFossil(CModelDatabase& database, const std::string& name, float factor)
{
    Toolbox::CMemoryFile meshFile;
    const std::string mesh = StretchedOctahedron(factor);
    meshFile.WriteCharArray(mesh.data(), static_cast<unsigned>(mesh.size()));
    Toolbox::CMemoryFile landmarkFile;
    StretchedPairs(factor).Write(landmarkFile);
    CImportQuestions questions;
    int id = 0;
    ASSERT_TRUE(database.ImportModel(meshFile, landmarkFile, name, ".ply", 0, questions, id));
}

// The project "Fossils" with the model "fossil": the stretched octahedron with the stretched pairs.
void MakeFossils(const std::string& path)
{
    ASSERT_TRUE(CModelDatabase::CreateNewFile("Fossils", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    ImportFossil(database, "fossil", 0.7f);
    ASSERT_TRUE(database.UpdateFile());
}

// The static text under window that shows text (the strip's status field for the status line).
wxStaticText* FindStaticText(wxWindow& window, const wxString& text)
{
    for (wxWindow* child : window.GetChildren())
    {
        if (auto* label = dynamic_cast<wxStaticText*>(child); label != nullptr && label->GetLabel() == text)
            return label;
        if (wxStaticText* found = FindStaticText(*child, text))
            return found;
    }
    return nullptr;
}

// How far the complete pairs of data are from mirror images: the largest angle term |sin| between a pair's
// difference and the first pair's, and the largest distance of a midpoint from the plane through the
// origin normal to that difference, relative to the point size.
double Asymmetry(const CLandmarkData& data)
{
    std::vector<std::pair<Point, Point>> pairs;
    for (int d = 0; d < data.GetNumberOfDimensions(); ++d)
    {
        Point a;
        Point b;
        if (data.GetDimensionEndPoints(d, a, b))
            pairs.emplace_back(a, b);
    }
    if (pairs.size() < 2)
        return 1e9;
    Toolbox::CVector<float> n = pairs[0].second - pairs[0].first;
    n.Normalize();
    double worst = 0;
    for (const auto& [p, q] : pairs)
    {
        Toolbox::CVector<float> d = q - p;
        const double size = d.Length();
        d.Normalize();
        worst = std::max(worst, double(CrossProduct(d, n).Length()));
        const Toolbox::CVector<float> mid(0.5f * (p.x + q.x), 0.5f * (p.y + q.y), 0.5f * (p.z + q.z));
        worst = std::max(worst, std::abs(double(mid.Dot(n))) / size);
    }
    return worst;
}

// The project "Scans" with the model "bunny": the real scan of the test data with six dimensions placed
// between vertices on either side of its middle plane (DimensionsAcrossTheMiddle).
void MakeScans(const std::string& project)
{
    const std::string path = TESSOREL_TEST_DATA_DIR "/bunny.ply";
    std::ifstream in(path, std::ios::binary);
    const std::string ply{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    CMesh bunny;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load(path, bunny, CProgressManager(), error)) << error;
    const CLandmarkData data = DimensionsAcrossTheMiddle(bunny);
    ASSERT_TRUE(CModelDatabase::CreateNewFile("Scans", project));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(project));
    ImportSpecimen(database, "bunny", ply, data);
    ASSERT_TRUE(database.UpdateFile());
}

class RetrodeformationGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override
    {
        m_path = (m_folder / "fossils.tess").string();
        MakeFossils(m_path);
    }

    // Opens the project and loads the model into pane A through the tree's command.
    CRegistrationView* OpenWithPaneA(const std::string& model = "fossil")
    {
        CRegistrationView* view = Open();
        if (view != nullptr)
            LoadInto(*view, model, kLoadIntoA);
        PumpUiEvents([] { return false; }, 100);
        return view;
    }

    // A click on a control as the user makes it.
    static void Click(wxWindow& control)
    {
        wxUIActionSimulator simulator;
        simulator.MouseMove(control.GetScreenRect().GetPosition() + control.GetSize() / 2);
        simulator.MouseClick();
        PumpUiEvents([] { return false; }, 150);
    }

    // The list's items at the positions selected, as a click on each would do.
    static void SelectItems(CRetroDeformationPairsDialog& dialog, const std::vector<int>& positions)
    {
        wxListBox& list = *dialog.GetList();
        for (int position : positions)
        {
            list.SetSelection(position);
            wxCommandEvent event(wxEVT_LISTBOX, list.GetId());
            event.SetEventObject(&list);
            event.SetInt(position);
            list.ProcessWindowEvent(event);
        }
    }

    // The Motani method run from the pairs dialog on the first six dimensions by clicks, waited for until
    // it ends with a message.
    void RunMotaniOnSixPairs(CViewRetrodeformation& retro)
    {
        SendCommand(kRetrodeform);
        CRetroDeformationPairsDialog* dialog = retro.GetDialog();
        ASSERT_NE(nullptr, dialog);
        PumpUiEvents([] { return false; }, 200);
        Click(*dialog->FindWindow(CRetroDeformationPairsDialog::kMotaniId));
        SelectItems(*dialog, {0, 1, 2, 3, 4, 5});
        m_reporter.Clear();
        Click(*dialog->FindWindow(wxID_OK));
        PumpUiEvents([&] { return !retro.IsRunning() && !m_reporter.Texts().empty(); }, 60000);
        ASSERT_FALSE(retro.IsRunning());
    }

    CRetroBound m_dragged;
};

// The pairs dialog over a real scan with placed dimensions; each method's result drawn whole inside pane
// C's grid box.
class RetrodeformationScanGuiTest : public RetrodeformationGuiTest
{
protected:
    void MakeProject() override
    {
        m_path = (m_folder / "scans.tess").string();
        MakeScans(m_path);
    }

    // A click on the list's item at position as the user makes it, found through the list's own hit test.
    static void ClickItem(wxListBox& list, int position)
    {
        const wxSize size = list.GetClientSize();
        for (int y = 1; y < size.y; ++y)
            if (list.HitTest(wxPoint(size.x / 3, y)) == position)
            {
                wxUIActionSimulator simulator;
                simulator.MouseMove(list.ClientToScreen(wxPoint(size.x / 3, y + 4)));
                PumpUiEvents([] { return false; }, 50);
                simulator.MouseClick();
                PumpUiEvents([] { return false; }, 150);
                return;
            }
        ADD_FAILURE() << "no item at position " << position;
    }

    static std::vector<int> Selected(const wxListBox& list)
    {
        wxArrayInt selections;
        list.GetSelections(selections);
        return {selections.begin(), selections.end()};
    }
};

// The pairs dialog lists the complete dimensions, enables OK from four, and each method run from it shows
// the corrected specimen in pane C: single axis and closed form make it symmetric again; the simplex,
// whose default bounds cannot express this stretch, shows its result box. The busy flag is clear after
// each run and the command toggles the dialog.
TEST_F(RetrodeformationGuiTest, EachMethodRunFromTheDialogCorrectsPaneC)
{
    CRegistrationView* view = OpenWithPaneA();
    ASSERT_NE(nullptr, view);
    // Dimension 3 edited away in the pane: the dialog leaves it out.
    std::vector<int> orphans;
    view->GetPaneA()->GetMeshData()->GetLandmarks().ClearDimension(3, orphans);
    const double before = Asymmetry(view->GetPaneA()->GetMeshData()->GetLandmarks());
    EXPECT_GT(before, 0.1);
    EXPECT_TRUE(IsMenuEnabled(kRetrodeform));
    CViewRetrodeformation& retro = view->GetRetrodeformation();

    struct CRun
    {
        int radio;
        double tolerance;   // of the corrected specimen's asymmetry
        const char* method; // as pane C's caption and the status name it
    };
    const CRun runs[] = {{CRetroDeformationPairsDialog::kSingleAxisId, 1e-3, "single axis"},
                         {CRetroDeformationPairsDialog::kClosedFormId, 1e-3, "closed form"},
                         {CRetroDeformationPairsDialog::kMotaniId, 1e9, "Motani method"}};
    for (const CRun& run : runs)
    {
        SCOPED_TRACE(run.radio);
        SendCommand(kRetrodeform);
        CRetroDeformationPairsDialog* dialog = retro.GetDialog();
        ASSERT_NE(nullptr, dialog);
        ASSERT_TRUE(dialog->IsShown());
        PumpUiEvents([] { return false; }, 200);
        EXPECT_EQ("A - fossil", dialog->FindWindow(CRetroDeformationPairsDialog::kPaneAId)->GetLabel());
        EXPECT_FALSE(dialog->FindWindow(CRetroDeformationPairsDialog::kPaneBId)->IsEnabled());
        // Every complete dimension, numbered from 1 as the panes number them; the incomplete one is left out.
        const CLandmarkData& data = view->GetPaneA()->GetMeshData()->GetLandmarks();
        wxArrayString complete;
        std::vector<int> indices;
        for (int d = 0; d < data.GetNumberOfDimensions(); ++d)
            if (data.GetDimension(d).IsComplete())
            {
                complete.Add(wxString::Format("Dim %d", d + 1));
                indices.push_back(d);
            }
        ASSERT_EQ(5u, indices.size());
        EXPECT_EQ(6, data.GetNumberOfDimensions());
        EXPECT_EQ(complete, dialog->GetList()->GetStrings());
        wxWindow& ok = *dialog->FindWindow(wxID_OK);
        Click(*dialog->FindWindow(run.radio));
        EXPECT_EQ(run.radio == CRetroDeformationPairsDialog::kMotaniId,
                  dialog->FindWindow(CRetroDeformationPairsDialog::kAdvancedId)->IsEnabled());
        SelectItems(*dialog, {0, 1, 2});
        EXPECT_FALSE(ok.IsEnabled()) << "three dimensions";
        EXPECT_EQ(std::vector<int>(indices.begin(), indices.begin() + 3), retro.GetChosenDimensions(true));
        SelectItems(*dialog, {3, 4});
        EXPECT_TRUE(ok.IsEnabled());
        EXPECT_EQ(indices, retro.GetChosenDimensions(true));
        if (run.radio == CRetroDeformationPairsDialog::kSingleAxisId)
        {
            Screenshot(*dialog, "retrodeformation-pairs-dialog");
            PanePicture(*view->GetPaneA(), "retrodeformation-pane-a-chosen");
        }
        m_reporter.Clear();
        // Single axis offers its second answer: the user takes it.
        const bool singleAxis = run.radio == CRetroDeformationPairsDialog::kSingleAxisId;
        if (singleAxis)
            m_reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
        Click(ok);
        EXPECT_FALSE(dialog->IsShown());
        PumpUiEvents([&] { return !retro.IsRunning(); }, 10000);
        ASSERT_FALSE(retro.IsRunning());
        EXPECT_FALSE(view->IsBusy());
        EXPECT_TRUE(retro.GetChosenDimensions(true).empty());
        const CRetrodeformationOutcome& outcome = retro.GetLastOutcome();
        ASSERT_FALSE(outcome.failed) << outcome.message;
        CPointSetRegistrationWindow& paneC = *view->GetPaneC();
        EXPECT_EQ(6, paneC.GetBlueMesh().GetVertexCount());
        // The run ends with a word, and pane C's caption names what it shows.
        const std::string method = run.method;
        // Every run's status line gives the pairs' asymmetry as found and after, by one measure, and
        // fits the strip: only what follows it may be cut (its tooltip holds the whole).
        const std::string measured = "asymmetry " + FormatFigure(outcome.asymmetryBefore) + " as found, " +
                                     FormatFigure(outcome.asymmetryAfter) + " after.";
        EXPECT_LT(outcome.asymmetryAfter, outcome.asymmetryBefore);
        std::string said = measured;
        // The default limits hold K, A and B: the Motani result says so. The closed form's shape is one of
        // many the pairs allow: said, not done.
        if (run.radio == CRetroDeformationPairsDialog::kMotaniId)
            said = "Motani method, with a warning: " + measured;
        else if (singleAxis)
            // Every axis of the stretch plane with its own factor restores the symmetry: one of many.
            said = "Single axis done: " + measured;
        else
            said = "Closed form, with a warning: " + measured;
        const std::string answer =
            singleAxis
                ? " Of the many answers that restore the symmetry, pane C shows " + outcome.shownAnswer + "."
                : "";
        EXPECT_EQ(said + answer, view->GetStatusText());
        wxStaticText* field =
            FindStaticText(*m_app->GetMainFrame(), wxString::FromUTF8(view->GetStatusText()));
        ASSERT_NE(nullptr, field);
        EXPECT_LE(field->GetTextExtent(wxString::FromUTF8(said)).x, field->GetSize().x) << said;
        EXPECT_EQ(view->GetStatusText(), field->GetToolTipText().utf8_string());
        EXPECT_EQ("fossil retrodeformed (" + method + ")", paneC.GetOverlayText());
        EXPECT_LT(Asymmetry(paneC.GetLandmarks()), run.tolerance);
        if (run.radio == CRetroDeformationPairsDialog::kMotaniId)
        {
            ASSERT_EQ(1u, m_reporter.Texts().size());
            EXPECT_EQ(0u, m_reporter.Texts()[0].find("Motani:"));
            EXPECT_NE(std::string::npos,
                      m_reporter.Texts()[0].find("The limits held K (0), A (121) and B (100) fixed"))
                << m_reporter.Texts()[0];
        }
        else if (singleAxis)
        {
            // Asked whether to show the other answer, and answered Yes: pane C shows the shrink.
            ASSERT_EQ(1u, m_reporter.Texts().size());
            EXPECT_EQ(0u, m_reporter.Texts()[0].find(
                              "Many single-axis corrections make the chosen pairs equally symmetric"))
                << m_reporter.Texts()[0];
            EXPECT_EQ(0u, outcome.shownAnswer.find("the shrink to 0.70 (1/1.43) along"))
                << outcome.shownAnswer;
            EXPECT_EQ(0u, outcome.otherAnswerName.find("the stretch by 1.43 along"))
                << outcome.otherAnswerName;
            // Stored from pane C, the result is named after the answer shown, not the one first offered.
            EXPECT_EQ("fossil retrodeformed (single axis, shrink to 0.70)",
                      paneC.GetContent().GetResultName());
        }
        else
        {
            ASSERT_EQ(1u, m_reporter.Texts().size());
            EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find("Pane C shows one of them"))
                << m_reporter.Texts()[0];
        }
        if (run.radio == CRetroDeformationPairsDialog::kSingleAxisId)
            PanePicture(paneC, "retrodeformation-pane-c");
    }
    // Cancel hides the dialog and clears the highlights; so does the command that hides it.
    SendCommand(kRetrodeform);
    ASSERT_TRUE(retro.IsDialogShown());
    SelectItems(*retro.GetDialog(), {0, 1, 2, 3});
    EXPECT_EQ(4u, retro.GetChosenDimensions(true).size());
    Click(*retro.GetDialog()->FindWindow(wxID_CANCEL));
    EXPECT_FALSE(retro.IsDialogShown());
    EXPECT_TRUE(retro.GetChosenDimensions(true).empty());
    EXPECT_FALSE(view->IsBusy());
    SendCommand(kRetrodeform);
    EXPECT_TRUE(retro.IsDialogShown());
    SelectItems(*retro.GetDialog(), {0, 1, 2, 3});
    EXPECT_EQ(4u, retro.GetChosenDimensions(true).size());
    SendCommand(kRetrodeform);
    EXPECT_FALSE(retro.IsDialogShown());
    EXPECT_TRUE(retro.GetChosenDimensions(true).empty()) << "hiding by the command clears the highlight too";
}

// A refused run shows nothing: the result an earlier run of the same method left in pane C stays, captioned
// as the earlier run's, not as this one's, and Import from C names it after its specimen and method.
TEST_F(RetrodeformationGuiTest, ARefusedRunLeavesTheEarlierResultCaptionedAsEarlier)
{
    CRegistrationView* view = OpenWithPaneA();
    ASSERT_NE(nullptr, view);
    CViewRetrodeformation& retro = view->GetRetrodeformation();
    // The default limits: a result, shown.
    RunMotaniOnSixPairs(retro);
    ASSERT_FALSE(retro.GetLastOutcome().failed) << retro.GetLastOutcome().message;
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    EXPECT_EQ("fossil retrodeformed (Motani method)", paneC.GetOverlayText());
    const int shownVertices = paneC.GetBlueMesh().GetVertexCount();

    // Every variable free: many corrections make the pairs equal, and the run is refused.
    m_app->GetSettings().SetRetroBounds({{{0, 180}, {-90, 90}, {-180, 180}, {100, 300}, {100, 300}}});
    RunMotaniOnSixPairs(retro);
    ASSERT_TRUE(retro.GetLastOutcome().failed);
    EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find("do not fix the Motani variables"))
        << m_reporter.Texts()[0];
    EXPECT_EQ("Retrodeformation (Motani method) failed: pane C is as it was.", view->GetStatusText());
    EXPECT_EQ("fossil retrodeformed (Motani method) (earlier run)", paneC.GetOverlayText());
    EXPECT_EQ(shownVertices, paneC.GetBlueMesh().GetVertexCount());

    // Stored from pane C, the result is named after its specimen and method, not after the caption of
    // the earlier run; a second copy is kept apart by a number.
    for (const char* name :
         {"fossil retrodeformed (Motani method)", "fossil retrodeformed (Motani method) (2)"})
    {
        Select(*view, "fossil");
        ASSERT_TRUE(IsMenuEnabled(kImportBlueSurface));
        SendCommand(kImportBlueSurface);
        const std::vector<wxTreeItemId> selected = Tree(*view).GetSelectedItems();
        ASSERT_EQ(1u, selected.size());
        const int id = Tree(*view).GetItemIdOf(selected.front());
        EXPECT_EQ(name, Tree(*view).GetDatabase()->GetItem(id).GetName());
    }
}

// An intact specimen, its pairs mirror images: the Motani method with its default limits (A held at 121%,
// which cannot leave it as it is) says from the dialog that it needs no correction, in the status line, the
// message and pane C's caption, and pane C shows it unchanged, under a name a stored copy takes.
TEST_F(RetrodeformationGuiTest, AnIntactSpecimenNeedsNoCorrection)
{
    {
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        ImportFossil(database, "intact", 1.0f);
        ASSERT_TRUE(database.UpdateFile());
    }
    CRegistrationView* view = OpenWithPaneA("intact");
    ASSERT_NE(nullptr, view);
    CViewRetrodeformation& retro = view->GetRetrodeformation();
    RunMotaniOnSixPairs(retro);
    ASSERT_FALSE(retro.GetLastOutcome().failed) << retro.GetLastOutcome().message;
    EXPECT_EQ("No correction needed (Motani method): the chosen pairs are mirror images.",
              view->GetStatusText());
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_EQ(0u, m_reporter.Texts()[0].find("No correction needed: the chosen pairs of intact are already "
                                             "mirror images"))
        << m_reporter.Texts()[0];
    EXPECT_EQ(std::string::npos, m_reporter.Texts()[0].find("Motani:")) << "no search, no variables";
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    EXPECT_EQ("intact as found: no correction (Motani method)", paneC.GetOverlayText());
    // Stored from pane C, the copy is named for what it is.
    EXPECT_EQ("intact as found (Motani method, no correction)", paneC.GetContent().GetResultName());
    // The specimen as it is, where it stands.
    const CLandmarkData& found = view->GetPaneA()->GetMeshData()->GetLandmarks();
    const CLandmarkData& shown = paneC.GetLandmarks();
    ASSERT_EQ(found.GetPoints().size(), shown.GetPoints().size());
    const auto shift = [&](std::size_t i, int axis)
    { return shown.GetPoints()[i].position[axis] - found.GetPoints()[i].position[axis]; };
    for (std::size_t i = 0; i < found.GetPoints().size(); ++i)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(shift(0, axis), shift(i, axis), 1e-5f) << "point " << i;
}

// A model whose name an older build stored in another encoding is named in the dialog's pane choice with
// replacement marks, as the pane's caption names it, not as a bare "A - ".
TEST_F(RetrodeformationGuiTest, APaneNameInAnotherEncodingShowsWithMarks)
{
    const std::string old = "fossil_\xE9t\xE9";
    {
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        database.GetItem(database.FindItem("fossil", 0, false)).SetName(old);
        ASSERT_TRUE(database.UpdateFile());
    }
    CRegistrationView* view = OpenWithPaneA(old);
    ASSERT_NE(nullptr, view);
    CViewRetrodeformation& retro = view->GetRetrodeformation();
    SendCommand(kRetrodeform);
    ASSERT_TRUE(retro.IsDialogShown());
    EXPECT_EQ(L"A - fossil_\uFFFDt\uFFFD",
              retro.GetDialog()->FindWindow(CRetroDeformationPairsDialog::kPaneAId)->GetLabel());
    Click(*retro.GetDialog()->FindWindow(wxID_CANCEL));
    EXPECT_FALSE(retro.IsDialogShown());
}

// Fewer than four chosen dimensions (the view asked directly, as an edit could leave it) start nothing:
// the message says so, the busy flag stays clear and pane C keeps its empty picture.
TEST_F(RetrodeformationGuiTest, TooFewDimensionsStartNothing)
{
    CRegistrationView* view = OpenWithPaneA();
    ASSERT_NE(nullptr, view);
    CViewRetrodeformation& retro = view->GetRetrodeformation();
    retro.SetChosenDimensions(true, {0, 1, 2});
    EXPECT_FALSE(retro.Start(1));
    EXPECT_FALSE(view->IsBusy());
    EXPECT_FALSE(retro.IsRunning());
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find("at least 4")) << m_reporter.Texts()[0];
    EXPECT_EQ(0, view->GetPaneC()->GetBlueMesh().GetVertexCount());
    EXPECT_TRUE(retro.GetChosenDimensions(true).empty());
}

// A simplex search over the widest bounds (18225 starts) runs until the strip's Cancel is pressed: pane C
// keeps its picture, the busy flag clears and the box shows the best values so far. Closing the project
// during a second search stops and waits for it, and shows nothing.
TEST_F(RetrodeformationGuiTest, CancelAndClosingStopARunningSearch)
{
    CRegistrationView* view = OpenWithPaneA();
    ASSERT_NE(nullptr, view);
    m_app->GetSettings().SetRetroBounds({{{-180, 180}, {-180, 180}, {-180, 180}, {100, 300}, {100, 300}}});
    CViewRetrodeformation& retro = view->GetRetrodeformation();
    const auto startSearch = [&]
    {
        retro.SetChosenDimensions(true, {0, 1, 2, 3, 4});
        ASSERT_TRUE(retro.Start(kRetroSimplexSearch));
        EXPECT_TRUE(view->IsBusy());
        EXPECT_FALSE(IsMenuEnabled(kRetrodeform));
        PumpUiEvents([&] { return view->GetProgressDisplay().cancelEnabled || !retro.IsRunning(); }, 5000);
        ASSERT_TRUE(retro.IsRunning()) << "the search ended before it could be cancelled";
    };
    startSearch();
    // The strip's Cancel, clicked with the mouse.
    auto* cancel =
        dynamic_cast<wxButton*>(view->GetViewPanel()->FindWindow(CQuorlCommonView::kCancelButtonId));
    ASSERT_NE(nullptr, cancel);
    m_app->GetMainFrame()->Raise();
    {
        wxUIActionSimulator mouse;
        mouse.MouseMove(cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2);
        PumpUiEvents([] { return false; }, 100);
        mouse.MouseClick();
    }
    PumpUiEvents([&] { return !retro.IsRunning(); }, 10000);
    ASSERT_FALSE(retro.IsRunning());
    EXPECT_TRUE(retro.GetLastOutcome().cancelled);
    EXPECT_FALSE(view->IsBusy());
    // The strip is at rest: no bar, no time left, Cancel disabled.
    EXPECT_EQ(CProgressStripState::CDisplay{}, view->GetProgressDisplay());
    EXPECT_FALSE(cancel->IsEnabled());
    EXPECT_EQ(0, view->GetPaneC()->GetBlueMesh().GetVertexCount()) << "pane C keeps its picture";
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_EQ(0u, m_reporter.Texts()[0].find("Motani:"));

    m_reporter.Clear();
    startSearch();
    wxDocument* document = view->GetDocument();
    document->Modify(false);
    EXPECT_TRUE(m_app->GetDocManager()->CloseDocument(document, true));
    PumpUiEvents([] { return false; }, 200);
    EXPECT_TRUE(m_reporter.Texts().empty()) << testing::PrintToString(m_reporter.Texts());
}

// "&Advanced" opens the settings dialog with the stored bounds; a Shift-drag on the I slider spans a band
// that OK stores, "&Default" then Cancel stores nothing.
TEST_F(RetrodeformationGuiTest, AdvancedDialogStoresAShiftDraggedRange)
{
    CRegistrationView* view = OpenWithPaneA();
    ASSERT_NE(nullptr, view);
    SendCommand(kRetrodeform);
    CRetroDeformationPairsDialog* dialog = view->GetRetrodeformation().GetDialog();
    ASSERT_NE(nullptr, dialog);
    Click(*dialog->FindWindow(CRetroDeformationPairsDialog::kMotaniId));
    CApplicationSettings& settings = m_app->GetSettings();
    const CRetroBounds defaults = CApplicationSettings::GetDefaultRetroBounds();
    ASSERT_EQ(defaults, settings.GetRetroBounds());

    CModalDialogActor dragger(
        [this, dialog](wxDialog& shown)
        {
            auto& advanced = static_cast<CRetroAdvancedDialog&>(shown);
            EXPECT_EQ("Advanced Retrodeformation Settings", advanced.GetTitle());
            EXPECT_EQ("0", static_cast<wxTextCtrl*>(advanced.FindWindow(1077))->GetValue());
            EXPECT_EQ("180", static_cast<wxTextCtrl*>(advanced.FindWindow(1043))->GetValue());
            CSelectionSliderCtrl& slider = *advanced.GetSlider(0);
            // Without a window manager the pairs dialog would cover this one.
            dialog->Hide();
            advanced.Raise();
            PumpUiEvents([] { return false; }, 200);
            // Shift held: press at the middle (0), drag to three quarters (90), release.
            const wxRect track = slider.GetScreenRect();
            const auto at = [&](double fraction)
            { return wxPoint(track.x + 7 + int(fraction * (track.width - 14)), track.y + track.height / 2); };
            wxUIActionSimulator simulator;
            simulator.KeyDown(WXK_SHIFT);
            simulator.MouseMove(at(0.5));
            simulator.MouseDown();
            PumpUiEvents([] { return false; }, 100);
            const int start = slider.GetValue();
            for (double f = 0.55; f <= 0.751; f += 0.05)
            {
                simulator.MouseMove(at(f));
                PumpUiEvents([] { return false; }, 50);
            }
            simulator.MouseUp();
            simulator.KeyUp(WXK_SHIFT);
            PumpUiEvents([] { return false; }, 100);
            const int end = slider.GetValue();
            EXPECT_NEAR(0, start, 2);
            EXPECT_NEAR(90, end, 2);
            EXPECT_EQ((CSelectionSliderState::CBand{start, end}), slider.GetSelection());
            EXPECT_EQ(wxString::Format("%d", start),
                      static_cast<wxTextCtrl*>(advanced.FindWindow(1077))->GetValue());
            EXPECT_EQ(wxString::Format("%d", end),
                      static_cast<wxTextCtrl*>(advanced.FindWindow(1043))->GetValue());
            m_dragged = {start, end};
            advanced.Refresh();
            advanced.Update();
            Screenshot(advanced, "retrodeformation-advanced-dialog");
            Click(*advanced.FindWindow(wxID_OK));
        });
    Click(*dialog->FindWindow(CRetroDeformationPairsDialog::kAdvancedId));
    PumpUiEvents([&] { return dragger.HasActed(); }, 3000);
    ASSERT_TRUE(dragger.HasActed());
    CRetroBounds expected = defaults;
    expected[0] = m_dragged;
    EXPECT_EQ(expected, settings.GetRetroBounds());

    CModalDialogActor canceller(
        [](wxDialog& shown)
        {
            Click(*shown.FindWindow(CRetroAdvancedDialog::kDefaultId));
            EXPECT_EQ("180", static_cast<wxTextCtrl*>(shown.FindWindow(1043))->GetValue());
            Click(*shown.FindWindow(wxID_CANCEL));
        });
    Click(*dialog->FindWindow(CRetroDeformationPairsDialog::kAdvancedId));
    PumpUiEvents([&] { return canceller.HasActed(); }, 3000);
    EXPECT_EQ(expected, settings.GetRetroBounds());
}

// Limits typed into the advanced dialog's fields with real key presses are taken: a valid row moves its
// slider at once, OK stores them; a limit outside its range is refused with words and the dialog stays.
TEST_F(RetrodeformationGuiTest, TypedMotaniLimitsAreTaken)
{
    CRegistrationView* view = OpenWithPaneA();
    ASSERT_NE(nullptr, view);
    SendCommand(kRetrodeform);
    CRetroDeformationPairsDialog* dialog = view->GetRetrodeformation().GetDialog();
    ASSERT_NE(nullptr, dialog);
    Click(*dialog->FindWindow(CRetroDeformationPairsDialog::kMotaniId));
    CApplicationSettings& settings = m_app->GetSettings();
    m_reporter.Clear();

    // Types text into the field with the given id as the user does: a click into it, its old text
    // selected with the keyboard and typed over.
    const auto type = [](wxWindow& dialogWindow, int id, const char* text)
    {
        auto& field = *static_cast<wxTextCtrl*>(dialogWindow.FindWindow(id));
        Click(field);
        PumpUiEvents([&] { return field.HasFocus(); }, 2000);
        EXPECT_TRUE(field.HasFocus());
        wxUIActionSimulator keys;
        keys.Char(WXK_END);
        keys.Char(WXK_HOME, wxMOD_SHIFT);
        keys.Text(text);
        PumpUiEvents([&] { return field.GetValue() == text; }, 3000);
        EXPECT_EQ(text, field.GetValue());
    };
    CModalDialogActor typist(
        [&](wxDialog& shown)
        {
            auto& advanced = static_cast<CRetroAdvancedDialog&>(shown);
            dialog->Hide();
            advanced.Raise();
            PumpUiEvents([] { return false; }, 200);
            // K from -30 to 45, A up to 250: each row's slider follows as soon as it reads right.
            type(advanced, CRetroAdvancedDialog::kMinimumIds[2], "-30");
            type(advanced, CRetroAdvancedDialog::kMaximumIds[2], "45");
            EXPECT_EQ((CSelectionSliderState::CBand{-30, 45}), advanced.GetSlider(2)->GetSelection());
            type(advanced, CRetroAdvancedDialog::kMaximumIds[3], "250");
            EXPECT_EQ((CSelectionSliderState::CBand{121, 250}), advanced.GetSlider(3)->GetSelection());
            // B's minimum below its range: OK refuses with words, and the dialog stays.
            type(advanced, CRetroAdvancedDialog::kMinimumIds[4], "90");
            Click(*advanced.FindWindow(wxID_OK));
            PumpUiEvents([&] { return !m_reporter.Texts().empty(); }, 3000);
            ASSERT_EQ(1u, m_reporter.Texts().size());
            EXPECT_EQ("The minimum of B must be a whole number from 100 to 300; \"90\" is not.",
                      m_reporter.Texts()[0]);
            EXPECT_TRUE(advanced.IsShown());
            type(advanced, CRetroAdvancedDialog::kMinimumIds[4], "100");
            Screenshot(advanced, "retrodeformation-advanced-typed");
            Click(*advanced.FindWindow(wxID_OK));
        });
    Click(*dialog->FindWindow(CRetroDeformationPairsDialog::kAdvancedId));
    PumpUiEvents([&] { return typist.HasActed(); }, 20000);
    ASSERT_TRUE(typist.HasActed());
    CRetroBounds expected = CApplicationSettings::GetDefaultRetroBounds();
    expected[2] = {-30, 45};
    expected[3] = {121, 250};
    EXPECT_EQ(expected, settings.GetRetroBounds());
}

// Reflect A: pane C shows the specimen mirrored in x with its landmarks mirrored; the project's own
// specimen is unchanged.
TEST_F(RetrodeformationGuiTest, ReflectAShowsTheMirroredSpecimenInPaneC)
{
    CRegistrationView* view = OpenWithPaneA();
    ASSERT_NE(nullptr, view);
    EXPECT_TRUE(IsMenuEnabled(kReflectA));
    EXPECT_FALSE(IsMenuEnabled(kReflectB)) << "pane B is empty";
    const CMeshBlend::CMeshData& specimen = *view->GetPaneA()->GetMeshData();
    SendCommand(kReflectA);
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    ASSERT_EQ(specimen.GetMesh().GetVertexCount(), paneC.GetBlueMesh().GetVertexCount());
    for (int i = 0; i < specimen.GetMesh().GetVertexCount(); ++i)
    {
        const Point& p = specimen.GetMesh().GetVertex(i);
        const Point& q = paneC.GetBlueMesh().GetVertex(i);
        EXPECT_FLOAT_EQ(-p.x, q.x);
        EXPECT_FLOAT_EQ(p.y, q.y);
    }
    const CLandmarkData& original = specimen.GetLandmarks();
    ASSERT_EQ(original.GetNumberOfPoints(), paneC.GetLandmarks().GetNumberOfPoints());
    EXPECT_FLOAT_EQ(-original.GetPoint(0).position.x, paneC.GetLandmarks().GetPoint(0).position.x);
    EXPECT_LT(original.GetPoint(0).position.x, 0.0f) << "the project keeps its unmirrored specimen";
    EXPECT_TRUE(m_reporter.Texts().empty()) << "no base plane: nothing is asked";
    PumpUiEvents([] { return false; }, 300);
    PanePicture(paneC, "reflect-a-pane-c");
}

// Each click on an item of the dimension list toggles it: four dimensions of a real scan chosen with the
// mouse enable OK, and every method started from there runs to its end and shows the corrected scan in
// pane C.
TEST_F(RetrodeformationScanGuiTest, FourDimensionsClickedOnAScanStartEveryMethod)
{
    CRegistrationView* view = OpenWithPaneA("bunny");
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(1839, view->GetPaneA()->GetMeshData()->GetMesh().GetVertexCount());
    CViewRetrodeformation& retro = view->GetRetrodeformation();
    for (const int radio :
         {CRetroDeformationPairsDialog::kSingleAxisId, CRetroDeformationPairsDialog::kClosedFormId,
          CRetroDeformationPairsDialog::kMotaniId})
    {
        SCOPED_TRACE(radio);
        SendCommand(kRetrodeform);
        CRetroDeformationPairsDialog* dialog = retro.GetDialog();
        ASSERT_NE(nullptr, dialog);
        dialog->Raise();
        PumpUiEvents([] { return false; }, 200);
        Click(*dialog->FindWindow(radio));
        wxListBox& list = *dialog->GetList();
        ASSERT_EQ(6u, list.GetCount());
        wxWindow& ok = *dialog->FindWindow(wxID_OK);
        for (const int position : {0, 2, 3})
            ClickItem(list, position);
        EXPECT_EQ((std::vector<int>{0, 2, 3}), Selected(list));
        EXPECT_FALSE(ok.IsEnabled()) << "three dimensions";
        ClickItem(list, 5);
        EXPECT_EQ((std::vector<int>{0, 2, 3, 5}), Selected(list));
        EXPECT_TRUE(ok.IsEnabled());
        ClickItem(list, 2);
        EXPECT_EQ((std::vector<int>{0, 3, 5}), Selected(list)) << "a second click takes an item out";
        EXPECT_FALSE(ok.IsEnabled());
        ClickItem(list, 2);
        ASSERT_TRUE(ok.IsEnabled());
        EXPECT_EQ((std::vector<int>{0, 2, 3, 5}), retro.GetChosenDimensions(true));
        if (radio == CRetroDeformationPairsDialog::kSingleAxisId)
        {
            Screenshot(*dialog, "retrodeformation-scan-pairs-dialog");
            PanePicture(*view->GetPaneA(), "retrodeformation-scan-pane-a");
        }
        m_reporter.Clear();
        Click(ok);
        PumpUiEvents([&] { return !retro.IsRunning(); }, 60000);
        ASSERT_FALSE(retro.IsRunning());
        EXPECT_FALSE(view->IsBusy());
        const CRetrodeformationOutcome& outcome = retro.GetLastOutcome();
        // Four pairs on a scan that is not symmetric: within what they leave unexplained, the Motani
        // variables are not fixed, and the search says so rather than show one answer.
        if (radio == CRetroDeformationPairsDialog::kMotaniId && outcome.failed)
        {
            EXPECT_EQ(0u, outcome.message.find("The error surface is flat: ")) << outcome.message;
            continue;
        }
        // Nor does one axis explain what a general linear correction removes from them: refused, said.
        if (radio == CRetroDeformationPairsDialog::kSingleAxisId && outcome.failed)
        {
            EXPECT_EQ(0u, outcome.message.find("No single-axis stretch restores the symmetry")) << outcome.message;
            continue;
        }
        ASSERT_FALSE(outcome.failed) << outcome.message;
        EXPECT_FALSE(outcome.cancelled);
        CPointSetRegistrationWindow& paneC = *view->GetPaneC();
        EXPECT_EQ(1839, paneC.GetBlueMesh().GetVertexCount());
        // The turned scan is drawn inside pane C's grid box, and the box inside the picture.
        int width = 0;
        int height = 0;
        const std::vector<std::uint8_t> picture = RenderPane(paneC, width, height);
        SavePixels(picture, width, height, "retrodeformation-scan-pane-c-" + std::to_string(radio));
        const CRegistrationWindow::CExtent& box = paneC.GetBounds();
        std::vector<Point> shown(paneC.GetBlueMesh().GetVertices().begin(),
                                 paneC.GetBlueMesh().GetVertices().end());
        for (const CLandmarkPoint& point : paneC.GetLandmarks().GetPoints())
            shown.push_back(point.position);
        const float slack = 1e-5f * std::max({box[1] - box[0], box[3] - box[2], box[5] - box[4]});
        int outside = 0;
        for (const Point& p : shown)
            outside += p.x < box[0] - slack || p.x > box[1] + slack || p.y < box[2] - slack ||
                               p.y > box[3] + slack || p.z < box[4] - slack || p.z > box[5] + slack
                           ? 1
                           : 0;
        EXPECT_EQ(0, outside) << "of " << shown.size()
                              << " vertices and landmark points outside the grid box";
        EXPECT_EQ(1.0, FractionInView(paneC, BoxCorners(box))) << "the grid box whole in the picture";
        EXPECT_EQ(1.0, FractionInView(paneC, shown)) << "the result whole in the picture";
    }
}

// The tree's context menu retrodeforms the specimen right-clicked: from the pane that holds it, else loaded
// into pane A first, the pairs dialog then listing its dimensions under its name.
TEST_F(RetrodeformationGuiTest, TheContextMenuRetrodeformsTheItemClicked)
{
    {
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        ImportFossil(database, "second", 0.8f);
        ASSERT_TRUE(database.UpdateFile());
    }
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "fossil", kLoadIntoB);
    CViewRetrodeformation& retro = view->GetRetrodeformation();
    const auto retrodeform = [&](const std::string& name)
    {
        Select(*view, name);
        const std::unique_ptr<wxMenu> menu(Tree(*view).CreateContextMenu());
        const wxMenuItem* item = menu->FindItem(kRetrodeformItem);
        ASSERT_NE(nullptr, item) << "the menu acts on the item";
        ASSERT_TRUE(item->IsEnabled());
        wxCommandEvent command(wxEVT_MENU, kRetrodeformItem);
        Tree(*view).GetEventHandler()->ProcessEvent(command);
        WaitForLoads(*view);
        PumpUiEvents([&] { return retro.IsDialogShown(); });
    };
    const struct
    {
        const char* name;
        const char* pane; // the pane whose dimensions the dialog lists, with the specimen's name
        const char* shownInA;
    } cases[] = {{"fossil", "B - fossil", ""}, {"second", "A - second", "second"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        retrodeform(c.name);
        ASSERT_TRUE(retro.IsDialogShown());
        CRetroDeformationPairsDialog& dialog = *retro.GetDialog();
        const bool paneA = c.pane[0] == 'A';
        auto* radio = wxDynamicCast(dialog.FindWindow(paneA ? CRetroDeformationPairsDialog::kPaneAId
                                                            : CRetroDeformationPairsDialog::kPaneBId),
                                    wxRadioButton);
        ASSERT_NE(nullptr, radio);
        EXPECT_EQ(c.pane, radio->GetLabel());
        EXPECT_TRUE(radio->GetValue());
        EXPECT_EQ(paneA ? 0 : 1, dialog.GetState().GetCurrentPane());
        const CMeshBlend::CMeshData* inA = view->GetPaneA()->GetMeshData();
        EXPECT_EQ(c.shownInA, inA != nullptr && inA->HasStorage() ? inA->GetName() : std::string());
        retro.Toggle(); // hidden: the next case waits for it to show again
        ASSERT_FALSE(retro.IsDialogShown());
    }
}

} // namespace
