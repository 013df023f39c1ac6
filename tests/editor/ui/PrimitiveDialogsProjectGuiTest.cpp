// The primitive dialogs in the real program: a project with two specimens loaded into panes A and B, the
// dialogs opened through their commands, rows selected and buttons pressed with simulated events, the
// landmark data, the commands' check marks and the panes' highlight records checked; the grouping
// dialog run from the project tree and its groups found again after the project is reopened.
#include "ProjectWindowFixture.h"

#include "common/ModalDialogActor.h"
#include "common/OctahedronLandmarks.h"
#include "landmarks/ui/CCorrespondenceDialog.h"
#include "landmarks/ui/CEditPrimitivesDialog.h"
#include "landmarks/ui/CLandmarkGroupingDialog.h"

#include <wx/combobox.h>

#include <memory>

namespace
{
using Edit = CEditPrimitivesDialogLogic;
using Corr = CCorrespondenceDialog;

// The project "Skulls" of the models "skull" and "jaw", both octahedra with the landmarks of Specimen.
void MakeSkullAndJaw(const std::string& path)
{
    ASSERT_TRUE(CModelDatabase::CreateNewFile("Skulls", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    CImportQuestions questions;
    // Each round builds its own memory files, so the jaw's import starts from unread streams.
    // UpdateFile runs once, after both imports.
    for (const char* name : {"skull", "jaw"})
    {
        Toolbox::CMemoryFile meshFile, landmarkFile;
        Fill(meshFile, kOctahedron);
        OctahedronLandmarks().Write(landmarkFile);
        int id = 0;
        ASSERT_TRUE(database.ImportModel(meshFile, landmarkFile, name, ".ply", 0, questions, id));
    }
    ASSERT_TRUE(database.UpdateFile());
}

// Reads a model's landmark data straight from the project file, past the program's own copy. A
// project that cannot be opened gives default-constructed data instead of a failed assertion, so a
// caller sees an empty specimen.
CLandmarkData StoredLandmarks(const std::string& path, const std::string& model)
{
    CModelDatabase database;
    std::string error;
    CLandmarkData data;
    if (!database.Open(path, Toolbox::CGenericFile::kAccessRead, error))
        return data;
    // The storage object is handed a pointer to the local database. Declared after it, it is
    // destroyed first, which keeps that pointer valid for its whole life.
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
        CMeshBlend::CMeshDatabase::Create(database.FindItem(model, 0, false), &database));
    bool newer = false;
    storage->ReadLandmarks(data, newer);
    return data;
}

// Matches both the dynamic type and the exact title among the program's top-level windows.
// Visibility is not looked at, so a hidden dialog is found too; tests that care check IsShown.
// Null means that no such window exists.
template <typename T> T* FindDialog(const char* title)
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<T*>(window); dialog != nullptr && dialog->GetTitle() == title)
            return dialog;
    return nullptr;
}

// Sends the button event synchronously: its handlers have run when Click returns, so the caller
// can check results at once. A missing or disabled button fails the test, but the assertion leaves
// only this helper and the caller goes on.
void Click(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(nullptr, button) << id;
    ASSERT_TRUE(button->IsEnabled()) << "control " << id << " is disabled";
    wxCommandEvent event(wxEVT_BUTTON, id);
    // ProcessWindowEvent does not fill in the source of the event, so a handler that asks for the
    // event object would get null without this.
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Replaces the selection of a list box by the given zero-based rows. Setting a selection from code
// sends no event in wxWidgets, so one event follows after the last row and the handler meets the
// finished selection. The event carries no row number; the rows have to be read from the list.
void SelectRows(wxWindow* dialog, int id, std::initializer_list<int> rows)
{
    auto* list = wxDynamicCast(dialog->FindWindow(id), wxListBox);
    ASSERT_NE(nullptr, list) << id;
    list->DeselectAll();
    for (int row : rows)
        list->SetSelection(row);
    wxCommandEvent event(wxEVT_LISTBOX, id);
    event.SetEventObject(list);
    list->ProcessWindowEvent(event);
}

// Like SelectRows for a drop-down list: SetSelection alone changes what is displayed without
// telling the dialog, so the choice event is sent by hand.
void Choose(wxWindow* dialog, int id, int row)
{
    auto* choice = wxDynamicCast(dialog->FindWindow(id), wxChoice);
    ASSERT_NE(nullptr, choice) << id;
    choice->SetSelection(row);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(choice);
    choice->ProcessWindowEvent(event);
}

std::vector<std::string> Rows(wxWindow* dialog, int id)
{
    // List boxes, drop-down lists and combo boxes share wxItemContainer, which is not a wxObject,
    // so this needs a C++ dynamic_cast and not wxDynamicCast. A control that is missing gives no
    // rows, and a comparison with expected rows then fails without a crash.
    auto* list = dynamic_cast<wxItemContainer*>(dialog->FindWindow(id));
    std::vector<std::string> rows;
    for (unsigned i = 0; list != nullptr && i < list->GetCount(); ++i)
        rows.push_back(list->GetString(i).utf8_string());
    return rows;
}

// The number of pixels of the pane's picture in the colour of a highlighted list's members (yellow).
int YellowPixels(CRegistrationWindow& pane)
{
    int width = 0, height = 0;
    const std::vector<std::uint8_t> pixels = RenderPane(pane, width, height);
    int count = 0;
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
    {
        const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
        // Red and green must be bright and blue nearly absent: (255, 255, 0) counts, white fails
        // on its blue, and an orange such as (220, 140, 40) fails on its green.
        count += (r > 150 && g > 150 && b < 60) ? 1 : 0;
    }
    return count;
}

// MakeProject is overridden to put skull and jaw into the project at m_path. Tests then start with
// Open, or with OpenWithBothPanes when they need both specimens; each of these gives null on
// failure, so the result is asserted before use.
class PrimitiveDialogsProjectGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override { MakeSkullAndJaw(m_path); }

    // Loads skull into pane A and jaw into pane B.
    CRegistrationView* OpenWithBothPanes()
    {
        CRegistrationView* view = Open();
        if (view == nullptr)
            return nullptr;
        LoadInto(*view, "skull", TreeCommandRules::kLoadIntoA);
        LoadInto(*view, "jaw", TreeCommandRules::kLoadIntoB);
        return view;
    }

    // With TESSOREL_SCREENSHOT_DIR set, the whole screen (the main window with the dialogs beside the
    // panes) is saved there as name.png.
    static void ScreenPicture(const char* name)
    {
        SaveScreen(wxRect(wxPoint(0, 0), wxGetDisplaySize()), name);
    }
};

} // namespace

// Follows one dialog through its life. The command works as a switch: the first use shows the
// dialog, the second hides it, the third shows the same object again, so the pointer found at the
// start stays usable throughout.
TEST_F(PrimitiveDialogsProjectGuiTest, CorrespondencesPairPanesAAndBThroughTheCommand)
{
    CRegistrationView* view = OpenWithBothPanes();
    ASSERT_NE(nullptr, view);
    CRegistrationDocument& document = *view->GetRegistrationDocument();
    ASSERT_NE(nullptr, UpdatedItem(CRegistrationView::kCorrespondences));
    EXPECT_TRUE(UpdatedItem(CRegistrationView::kCorrespondences)->IsEnabled());
    EXPECT_FALSE(UpdatedItem(CRegistrationView::kCorrespondences)->IsChecked());

    SendCommand(CRegistrationView::kCorrespondences);
    auto* dialog = FindDialog<CCorrespondenceDialog>("Primitive Correspondences");
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_TRUE(UpdatedItem(CRegistrationView::kCorrespondences)->IsChecked());
    EXPECT_EQ((std::vector<std::string>{"s1", "s2", "s3", "c1"}), Rows(dialog, Corr::kListA));
    EXPECT_EQ((std::vector<std::string>{"s1", "s2", "s3", "c1"}), Rows(dialog, Corr::kListB));

    // List rows and highlight indices differ. Row 0 is s1, single point 0; row 3 is c1, the first
    // curve, so the curve highlight becomes 0 and not 3.
    SelectRows(dialog, Corr::kListA, {0});
    EXPECT_EQ(0, view->GetPaneA()->GetHighlight().highlightedSinglePoint);
    SelectRows(dialog, Corr::kListA, {3});
    EXPECT_EQ(0, view->GetPaneA()->GetHighlight().highlightedCurve) << "the selection shows in pane A";
    SelectRows(dialog, Corr::kListB, {3});
    EXPECT_EQ(0, view->GetPaneB()->GetHighlight().highlightedCurve);
    // SetValue sends no event, so the checkbox event is built by hand; its integer 1 is what a
    // handler reads as "checked".
    wxDynamicCast(dialog->FindWindow(Corr::kFlip), wxCheckBox)->SetValue(true);
    wxCommandEvent flip(wxEVT_CHECKBOX, Corr::kFlip);
    flip.SetInt(1);
    dialog->FindWindow(Corr::kFlip)->ProcessWindowEvent(flip);
    EXPECT_TRUE(view->GetPaneA()->GetHighlight().highlightedCurveReversed);
    Click(dialog, Corr::kPair);
    // The trailing star marks a pair whose curves run in opposite directions, which the check of
    // the stored pair below confirms through reversed.
    EXPECT_EQ((std::vector<std::string>{"Ac1 <--> Bc1*"}), Rows(dialog, Corr::kPairList));
    bool reversed = false;
    int other = -1;
    ASSERT_NE(nullptr, document.GetMeshDataB().GetLandmarks().GetActiveCorrespondence());
    EXPECT_TRUE(
        document.GetMeshDataB().GetLandmarks().GetActiveCorrespondence()->FindCurveB(0, other, reversed));
    EXPECT_TRUE(reversed);
    Click(dialog, Corr::kPairAll);
    ScreenPicture("project-correspondence-dialog");
    // Three single points and one curve give four pairs.
    EXPECT_EQ(4u, Rows(dialog, Corr::kPairList).size());
    EXPECT_TRUE(dialog->FindWindow(Corr::kAutoApply)->IsEnabled());

    // Deleting a primitive of pane B through the edit dialog refreshes this dialog before the call returns.
    SelectRows(dialog, Corr::kPairList, {0});
    // The two primitive lists hold only what is still unpaired. Pair All emptied them, so after
    // this Unpair list B shows just s1. Row 0 is the pair of s1 although c1 was paired first:
    // points come before curves in the pair list.
    Click(dialog, Corr::kUnpair);
    EXPECT_EQ((std::vector<std::string>{"s1"}), Rows(dialog, Corr::kListB));

    // s1 is free again and can be selected. This sets a highlight in pane A, without which the
    // check for -1 after hiding would prove nothing.
    SelectRows(dialog, Corr::kListA, {0});
    SendCommand(CRegistrationView::kCorrespondences);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_FALSE(UpdatedItem(CRegistrationView::kCorrespondences)->IsChecked());
    EXPECT_EQ(-1, view->GetPaneA()->GetHighlight().highlightedSinglePoint) << "hiding clears the highlights";
    SendCommand(CRegistrationView::kCorrespondences);
    EXPECT_TRUE(dialog->IsShown());
}

// Keeps the correspondence dialog open beside the edit dialog, so that a change made in one can be
// checked in the other. The rows of the kind list used here are 0 for single points, 1 for curves
// and 5 for the base plane.
TEST_F(PrimitiveDialogsProjectGuiTest, EditPrimitivesChangesPaneLandmarksAndTellsTheOtherDialog)
{
    CRegistrationView* view = OpenWithBothPanes();
    ASSERT_NE(nullptr, view);
    CRegistrationDocument& document = *view->GetRegistrationDocument();
    SendCommand(CRegistrationView::kCorrespondences);
    auto* correspondences = FindDialog<CCorrespondenceDialog>("Primitive Correspondences");
    ASSERT_NE(nullptr, correspondences);

    SendCommand(CRegistrationView::kEditPrimitives);
    auto* dialog = FindDialog<CEditPrimitivesDialog>("Edit Landmark Primitives");
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(UpdatedItem(CRegistrationView::kEditPrimitives)->IsChecked());
    EXPECT_EQ((std::vector<std::string>{"A: skull", "B: jaw"}), Rows(dialog, Edit::kModelList));
    EXPECT_EQ((std::vector<std::string>{"s1", "s2", "s3"}), Rows(dialog, Edit::kPrimitiveList));
    // No row has been selected by the test yet: opening the dialog already highlights the first
    // primitive of pane A.
    EXPECT_EQ(0, view->GetPaneA()->GetHighlight().highlightedSinglePoint);

    ScreenPicture("project-edit-primitives-dialog");
    // Flip of a curve: the view pairs A and B again and the correspondence dialog follows.
    Choose(dialog, Edit::kKindList, 1);
    // The first point's index is kept before the flip. Reversing an open curve puts its former
    // last point first, so the index at position 0 must change.
    const int start = document.GetMeshDataA().GetLandmarks().GetCurve(0).GetPointIndex(0);
    Click(dialog, Edit::kFlip);
    EXPECT_NE(start, document.GetMeshDataA().GetLandmarks().GetCurve(0).GetPointIndex(0));

    // Delete sends the landmark message: the correspondence dialog drops the row at once.
    Choose(dialog, Edit::kKindList, 0);
    SelectRows(dialog, Edit::kPrimitiveList, {1});
    Click(dialog, Edit::kDelete);
    // Row 1 is s2. Its slot stays in the data and is only marked incomplete, so later points keep
    // their indices: the third point is still listed as s3 and does not move up to s2.
    EXPECT_FALSE(document.GetMeshDataA().GetLandmarks().GetSinglePoint(1).IsComplete());
    EXPECT_EQ((std::vector<std::string>{"s1", "s3", "c1"}), Rows(correspondences, Corr::kListA));

    // The base plane's row highlights it in the current pane.
    Choose(dialog, Edit::kKindList, 5);
    EXPECT_TRUE(view->GetPaneA()->IsBasePlaneHighlighted());
    SendCommand(CRegistrationView::kEditPrimitives);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_FALSE(view->GetPaneA()->IsBasePlaneHighlighted());
    EXPECT_FALSE(UpdatedItem(CRegistrationView::kEditPrimitives)->IsChecked());
}

// Delete with model B and its dimensions chosen: the dialog stays on B's dimensions, so a second Delete
// removes B's next dimension too and never one of A's.
TEST_F(PrimitiveDialogsProjectGuiTest, DeleteStaysOnTheChosenModelAndKind)
{
    CRegistrationView* view = OpenWithBothPanes();
    ASSERT_NE(nullptr, view);
    CRegistrationDocument& document = *view->GetRegistrationDocument();
    CLandmarkData& a = document.GetMeshDataA().GetLandmarks();
    CLandmarkData& b = document.GetMeshDataB().GetLandmarks();
    // Both models get the same three dimensions, added before the dialog is created. With equal
    // data on both sides, a Delete that slipped over to model A would find something to remove and
    // show up in A's count.
    for (CLandmarkData* landmarks : {&a, &b})
    {
        landmarks->AddDimension(0, 1);
        landmarks->AddDimension(1, 2);
        landmarks->AddDimension(0, 2);
    }
    SendCommand(CRegistrationView::kEditPrimitives);
    auto* dialog = FindDialog<CEditPrimitivesDialog>("Edit Landmark Primitives");
    ASSERT_NE(nullptr, dialog);
    dialog->Raise();
    PumpUiEvents([dialog] { return dialog->IsShownOnScreen(); }, 2000);
    Choose(dialog, Edit::kModelList, 1);
    Choose(dialog, Edit::kKindList, 4);
    EXPECT_EQ((std::vector<std::string>{"Dim 1", "Dim 2", "Dim 3"}), Rows(dialog, Edit::kPrimitiveList));
    auto* models = wxDynamicCast(dialog->FindWindow(Edit::kModelList), wxChoice);
    auto* kinds = wxDynamicCast(dialog->FindWindow(Edit::kKindList), wxChoice);
    // Counts complete dimensions only, because GetNumberOfDimensions may still include the slot of
    // a deleted one.
    const auto countOf = [](const CLandmarkData& landmarks)
    {
        int complete = 0;
        for (int i = 0; i < landmarks.GetNumberOfDimensions(); ++i)
            complete += landmarks.GetDimension(i).IsComplete() ? 1 : 0;
        return complete;
    };
    // B goes from three dimensions to two and then to one. Row 0 is selected each time: the first
    // round removes Dim 1, the second whatever has moved to the top of the list.
    for (const int left : {2, 1})
    {
        SCOPED_TRACE(left);
        SelectRows(dialog, Edit::kPrimitiveList, {0});
        ClickButton(*dialog, Edit::kDelete);
        // Waits for the count to reach its target, with a limit; if it never does, the expectation
        // below reports the actual number.
        PumpUiEvents([&] { return countOf(b) == left; }, 5000);
        EXPECT_EQ(left, countOf(b));
        EXPECT_EQ(3, countOf(a)) << "pane A's dimensions are left alone";
        EXPECT_EQ(1, models->GetSelection()) << "the dialog stays on model B";
        EXPECT_EQ(4, kinds->GetSelection()) << "and on its dimensions";
        EXPECT_EQ(static_cast<std::size_t>(left), Rows(dialog, Edit::kPrimitiveList).size());
        EXPECT_TRUE(view->GetPaneA()->GetHighlight().highlightedDimensions.empty())
            << "nothing of pane A is highlighted for the next Delete";
    }
}

// A load into pane A while both dialogs are open: their lists show the new specimen, and a pair chosen
// from them joins the new specimen's primitives.
TEST_F(PrimitiveDialogsProjectGuiTest, OpenDialogsFollowALoadIntoA)
{
    {
        // The block ends the life of this database object before the program opens the same
        // project file.
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        CLandmarkData shell;
        // The shell gets two single points and no curve. Its rows s1, s2 differ from the skull's
        // s1, s2, s3, c1, so a list left over from the skull cannot pass for the new one.
        for (float x : {1.0f, -1.0f})
        {
            CLandmarkPoint point;
            point.position = Toolbox::CPoint<float>(x, 0, 0);
            shell.AddSinglePoint(shell.FindOrAddPoint(point, -1));
        }
        Toolbox::CMemoryFile meshFile, landmarkFile;
        Fill(meshFile, kOctahedron);
        shell.Write(landmarkFile);
        CImportQuestions questions;
        int id = 0;
        ASSERT_TRUE(database.ImportModel(meshFile, landmarkFile, "shell", ".ply", 0, questions, id));
        ASSERT_TRUE(database.UpdateFile());
    }
    CRegistrationView* view = OpenWithBothPanes();
    ASSERT_NE(nullptr, view);
    SendCommand(CRegistrationView::kCorrespondences);
    SendCommand(CRegistrationView::kEditPrimitives);
    auto* correspondences = FindDialog<CCorrespondenceDialog>("Primitive Correspondences");
    auto* edit = FindDialog<CEditPrimitivesDialog>("Edit Landmark Primitives");
    ASSERT_NE(nullptr, correspondences);
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ((std::vector<std::string>{"s1", "s2", "s3", "c1"}), Rows(correspondences, Corr::kListA));
    EXPECT_EQ((std::vector<std::string>{"A: skull", "B: jaw"}), Rows(edit, Edit::kModelList));

    LoadInto(*view, "shell", TreeCommandRules::kLoadIntoA);
    EXPECT_EQ((std::vector<std::string>{"s1", "s2"}), Rows(correspondences, Corr::kListA));
    EXPECT_EQ((std::vector<std::string>{"s1", "s2", "s3", "c1"}), Rows(correspondences, Corr::kListB));
    EXPECT_EQ((std::vector<std::string>{"A: shell", "B: jaw"}), Rows(edit, Edit::kModelList));
    EXPECT_EQ((std::vector<std::string>{"s1", "s2"}), Rows(edit, Edit::kPrimitiveList));

    // Rows are zero-based and, for single points, equal the point indices here: row 1 of A is the
    // shell's s2 and row 2 of B the jaw's s3, which is the pair (1, 2) looked up below. Pairing
    // takes s2 out of list A and leaves s1.
    SelectRows(correspondences, Corr::kListA, {1});
    SelectRows(correspondences, Corr::kListB, {2});
    Click(correspondences, Corr::kPair);
    const COneWayCurveCorrespondence* active =
        view->GetRegistrationDocument()->GetMeshDataA().GetLandmarks().GetActiveCorrespondence();
    ASSERT_NE(nullptr, active);
    EXPECT_GE(active->FindSinglePointPair(1, 2), 0) << "the shell's second point with the jaw's third";
    EXPECT_EQ((std::vector<std::string>{"s1"}), Rows(correspondences, Corr::kListA));
    EXPECT_EQ(1u, Rows(correspondences, Corr::kPairList).size());
}

TEST_F(PrimitiveDialogsProjectGuiTest, GroupingFromTheTreeReachesTheProject)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    Select(*view, "skull");
    ASSERT_TRUE(UpdatedItem(TreeCommandRules::kPrimitiveGrouping)->IsEnabled());
    using G = CLandmarkGroupingDialog;
    // The actor has to exist before the command is sent, since SendCommand does not return while
    // the modal dialog is open. The steps inside run on the open dialog, and the final Close lets
    // the command finish.
    CModalDialogActor actor(
        [&](wxDialog& shown)
        {
            EXPECT_EQ("Landmark Grouping", shown.GetTitle());
            EXPECT_EQ((std::vector<std::string>{"Group 1"}), Rows(&shown, G::kGroupCombo));
            auto& grouping = static_cast<G&>(shown);
            // The preview may hold some yellow before anything is selected, so the test compares
            // with this count and asks for more than ten additional pixels.
            const int yellowBefore = YellowPixels(*grouping.GetPreviewWindow());
            SelectRows(&shown, G::kPrimitiveList, {0, 3});
            EXPECT_GT(YellowPixels(*grouping.GetPreviewWindow()), yellowBefore + 10)
                << "the selected members are yellow";
            Click(&shown, G::kAdd);
            // ChangeValue sends no text event, unlike SetValue. The group was added as "Group 1";
            // finding "Orbit" in the project shows that the dialog takes the name from the control
            // itself.
            wxDynamicCast(shown.FindWindow(G::kGroupCombo), wxComboBox)->ChangeValue("Orbit");
            ScreenPicture("project-landmark-grouping-dialog");
            Click(&shown, G::kClose);
        });
    SendCommand(TreeCommandRules::kPrimitiveGrouping);
    // Without this check, a dialog that never opened would skip all the expectations inside the
    // actor unnoticed.
    EXPECT_TRUE(actor.HasActed());
    EXPECT_TRUE(m_reporter.Texts().empty());

    CRegistrationDocument& document = *view->GetRegistrationDocument();
    ASSERT_TRUE(document.Close());
    // Deleting the last view also deletes the document in wxWidgets, so neither view nor document
    // may be used from here on. The project is read from disk only after that.
    document.DeleteAllViews();
    PumpUiEvents([] { return false; }, 100);
    const CLandmarkData stored = StoredLandmarks(m_path, "skull");
    // An assertion and not an expectation, because the lines below ask for group 0 and need it to
    // exist.
    ASSERT_EQ(1, stored.GetNumberOfGroups());
    EXPECT_EQ("Orbit", stored.GetGroupName(stored.GetGroupId(0)));
    EXPECT_EQ((std::vector<std::string>{"s1", "c1"}), stored.GetGroupMembers(stored.GetGroupId(0)));
    EXPECT_EQ(0, StoredLandmarks(m_path, "jaw").GetNumberOfGroups());
}

TEST_F(PrimitiveDialogsProjectGuiTest, GroupingIsNotShownWhenTheLandmarksCannotBeRead)
{
    {
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        const int skull = database.FindItem("skull", 0, false);
        // Seven bytes of plain text take the place of the skull's landmark stream. The length is
        // the mark that the end of the test looks for.
        Toolbox::CMemoryFile damaged;
        damaged.WriteCharArray("damaged", 7);
        ASSERT_TRUE(database.SetFileData(database.GetCorrespondenceItem(skull, false), damaged));
        ASSERT_TRUE(database.UpdateFile());
    }
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    Select(*view, "skull");
    // No actor is waiting here. A grouping dialog shown by mistake would keep this call from
    // returning, as nothing would close it.
    SendCommand(TreeCommandRules::kPrimitiveGrouping);
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_EQ(nullptr, FindDialog<CLandmarkGroupingDialog>("Landmark Grouping"));
    CModelDatabase database;
    std::string error;
    ASSERT_TRUE(database.Open(m_path, Toolbox::CGenericFile::kAccessRead, error));
    Toolbox::CMemoryFile stored;
    ASSERT_TRUE(database.GetFileData(
        database.GetCorrespondenceItem(database.FindItem("skull", 0, false), false), stored));
    // A program that carried on with empty landmarks and saved them would have written a stream of
    // another length.
    EXPECT_EQ(7u, stored.GetSize()) << "the damaged stream was not replaced";
}

namespace
{
// What the project holds for a specimen's landmark data: the stream's length and the number of
// correspondences of the specimen and of its atlas copy.
struct CStoredCorrespondences
{
    // The starting values of -1 cannot come from a real specimen, so an unfilled record never
    // equals a filled one.
    long bytes = -1;
    int own = -1;
    int atlas = -1;
    bool operator==(const CStoredCorrespondences&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. A failed comparison then prints the three numbers and not the raw bytes of the object.
void PrintTo(const CStoredCorrespondences& s, std::ostream* os)
{
    *os << s.bytes << " bytes, " << s.own << " own and " << s.atlas << " atlas correspondences";
}

// The length is measured by writing the landmarks just read into a memory stream; its position
// afterwards is the number of bytes. Anything that adds to the landmark data changes this length,
// even where both correspondence counts stay the same. Without an atlas copy its count is 0.
CStoredCorrespondences Stored(const std::string& path, const std::string& model)
{
    CLandmarkData data = StoredLandmarks(path, model);
    Toolbox::CMemoryFile stream;
    data.Write(stream);
    const CLandmarkData* atlas = data.GetAtlas();
    return {stream.Tell(), data.GetNumberOfCorrespondences(),
            atlas ? atlas->GetNumberOfCorrespondences() : 0};
}

// Moves the morph slider to position as a drag of the user reports it.
void MoveMorphSlider(int position)
{
    auto* slider = wxDynamicCast(wxWindow::FindWindowById(CRegistrationView::kMorphSlider), wxSlider);
    ASSERT_NE(nullptr, slider);
    slider->SetValue(position);
    wxCommandEvent event(wxEVT_SLIDER, CRegistrationView::kMorphSlider);
    event.SetEventObject(slider);
    event.SetInt(position);
    slider->ProcessWindowEvent(event);
    // The predicate is never true, so events are handled for the full time and the panes can
    // follow the slider.
    PumpUiEvents([] { return false; }, 100);
}
} // namespace

// Pair everything, Auto Apply, save and reopen, then export the pair's landmark files three times: the
// project's landmark data, the correspondence dialog and pane C stay exactly as they were.
TEST_F(PrimitiveDialogsProjectGuiTest, ExportingChangesNeitherTheProjectNorWhatThePanesShow)
{
    CRegistrationView* view = OpenWithBothPanes();
    ASSERT_NE(nullptr, view);
    SendCommand(CRegistrationView::kCorrespondences);
    auto* dialog = FindDialog<CCorrespondenceDialog>("Primitive Correspondences");
    ASSERT_NE(nullptr, dialog);
    Click(dialog, Corr::kPairAll);
    Click(dialog, Corr::kAutoApply);
    wxDocument* document = view->GetDocument();
    // The project is closed and opened again so that the pairs compared below come from the file
    // and not from the dialog's memory. The old view and dialog are gone after this, which is why
    // both pointers are fetched anew.
    ASSERT_TRUE(document->Close());
    document->DeleteAllViews();
    PumpUiEvents([] { return false; }, 100);

    view = OpenWithBothPanes();
    ASSERT_NE(nullptr, view);
    SendCommand(CRegistrationView::kCorrespondences);
    dialog = FindDialog<CCorrespondenceDialog>("Primitive Correspondences");
    ASSERT_NE(nullptr, dialog);
    const std::vector<std::string> pairs = Rows(dialog, Corr::kPairList);
    ASSERT_EQ(4u, pairs.size());
    MoveMorphSlider(30);
    const int paneCPoints = view->GetPaneC()->GetLandmarks().GetNumberOfPoints();
    // With no points in pane C, the later comparisons would hold trivially.
    ASSERT_GT(paneCPoints, 0);

    std::vector<CStoredCorrespondences> stored;
    std::vector<std::uintmax_t> exported;
    // Later runs are compared with the first, so data that grew with each export would show as a
    // difference between them.
    for (int run = 0; run < 3; ++run)
    {
        SelectItems(*view, {"skull", "jaw"});
        const std::filesystem::path out = m_folder / ("out" + std::to_string(run));
        std::filesystem::create_directories(out);
        // Queued before the export command, because that command opens a modal dialog; the lambda
        // then runs inside the dialog's event loop. It captures locals of this round by reference,
        // so it must run before the round ends.
        m_app->CallAfter(
            [&]()
            {
                CExportDialog* exportDialog = ModalExportDialog();
                ASSERT_NE(nullptr, exportDialog);
                auto* formats = static_cast<wxListBox*>(exportDialog->FindWindow(CExportDialog::kFormatsId));
                // The format is found by the start of its label and not by its position, so the
                // order of the list does not matter.
                for (unsigned i = 0; i < formats->GetCount(); ++i)
                    if (formats->GetString(i).StartsWith("(*.corr)"))
                        formats->SetSelection(static_cast<int>(i));
                wxCommandEvent changed(wxEVT_LISTBOX, CExportDialog::kFormatsId);
                changed.SetEventObject(formats);
                exportDialog->ProcessWindowEvent(changed);
                static_cast<wxTextCtrl*>(exportDialog->FindWindow(CExportDialog::kFolderId))
                    ->SetValue(wxString::FromUTF8(out.string()));
                Click(exportDialog, wxID_OK);
            });
        SendCommand(kExport);
        // The export goes on after the command returns. Files, messages and stored data are
        // checked only once the view is no longer busy.
        PumpUiEvents([&] { return !view->IsBusy(); }, 10000);
        ASSERT_FALSE(view->IsBusy());
        // One message per run, naming the one correspondence file per specimen it wrote.
        ASSERT_EQ(1u, m_reporter.Texts().size()) << testing::PrintToString(m_reporter.Texts());
        EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find("jaw.ply.corr")) << m_reporter.Texts()[0];
        // Emptied so that the next run again expects exactly one message.
        m_reporter.Clear();
        stored.push_back(Stored(m_path, "jaw"));
        // With an error code, file_size reports a missing file through it and does not throw, so
        // the failure names its run.
        std::error_code error;
        exported.push_back(std::filesystem::file_size(out / "jaw.ply.corr", error));
        EXPECT_FALSE(error) << "run " << run;

        EXPECT_EQ(pairs, Rows(dialog, Corr::kPairList)) << "run " << run;
        // Hidden and shown again, the dialog rebuilds its lists from the panes.
        SendCommand(CRegistrationView::kCorrespondences);
        SendCommand(CRegistrationView::kCorrespondences);
        EXPECT_EQ(pairs, Rows(dialog, Corr::kPairList)) << "run " << run;
        EXPECT_EQ(paneCPoints, view->GetPaneC()->GetLandmarks().GetNumberOfPoints()) << "run " << run;
    }
    // The one correspondence, with the skull, is held by the jaw's own data and again by its atlas
    // copy.
    EXPECT_EQ(1, stored[0].own);
    EXPECT_EQ(1, stored[0].atlas);
    EXPECT_EQ(stored[0], stored[1]);
    EXPECT_EQ(stored[0], stored[2]);
    EXPECT_EQ(exported[0], exported[1]);
    EXPECT_EQ(exported[0], exported[2]);
    // The pairing still morphs: pane C finds every landmark again when the slider moves.
    MoveMorphSlider(31);
    MoveMorphSlider(30);
    EXPECT_EQ(paneCPoints, view->GetPaneC()->GetLandmarks().GetNumberOfPoints());
}

// A project whose landmark data repeat a correspondence is mended when it opens, and the user is told once.
TEST_F(PrimitiveDialogsProjectGuiTest, RepeatedCorrespondencesAreMendedWhenTheProjectOpens)
{
    {
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
            CMeshBlend::CMeshDatabase::Create(database.FindItem("jaw", 0, false), &database));
        CLandmarkData data = OctahedronLandmarks();
        data.SetModelName("jaw");
        // Two records under different names, "skull" and "copy", both point to the skull and pair
        // the same points 0 and 0. One of them is therefore a repeat, which gives the 1 in the
        // message.
        for (const char* name : {"skull", "copy"})
        {
            data.SelectCorrespondence(name);
            data.GetActiveCorrespondence()->SetNameB("skull");
            data.GetActiveCorrespondence()->SetSinglePointPair(0, 0);
        }
        ASSERT_TRUE(storage->WriteLandmarks(data));
    }
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(1u, m_reporter.Texts().size()) << testing::PrintToString(m_reporter.Texts());
    // A find result of 0 means that the message begins with this text; what follows it is left
    // open.
    EXPECT_EQ(0u, m_reporter.Texts()[0].find("This project held 1 repeated correspondence record"))
        << m_reporter.Texts()[0];
    EXPECT_EQ(1, StoredLandmarks(m_path, "jaw").GetNumberOfCorrespondences());
    wxDocument* document = view->GetDocument();
    ASSERT_TRUE(document->Close());
    document->DeleteAllViews();
    ASSERT_NE(nullptr, Open());
    // The reporter was not cleared after the first opening, so a count still at 1 shows that the
    // second opening had nothing to mend or tell.
    EXPECT_EQ(1u, m_reporter.Texts().size()) << "told once";
}
