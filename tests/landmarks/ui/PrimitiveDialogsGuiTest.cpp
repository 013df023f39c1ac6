// The four primitive dialogs as windows: notifications simulated on their real controls, the landmark
// data checked after each, the grouping dialogs shown modally with their preview pane.
#include "common/GuiTest.h"
#include "common/ModalDialogActor.h"
#include "landmarks/FakeLandmarkPane.h"
#include "landmarks/LandmarkTestSupport.h"

#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "landmarks/ui/CCorrespondenceDialog.h"
#include "landmarks/ui/CEditPrimitivesDialog.h"
#include "landmarks/ui/CLandmarkGroupingDialog.h"
#include "landmarks/ui/CSelectGroupDialog.h"

#include <gtest/gtest.h>
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/combobox.h>
#include <wx/dcscreen.h>
#include <wx/listbox.h>

#include <cstdlib>

using namespace LandmarkTest;

namespace
{

// Sends the button's event straight to its handlers instead of moving the mouse. Such an event
// would reach the handlers of a greyed button too, hence the check that it is enabled. A failed
// ASSERT leaves just this helper; the calling test goes on.
void Click(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(nullptr, button) << id;
    ASSERT_TRUE(button->IsEnabled()) << "control " << id << " is disabled";
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    // A command event climbs from the button to its parents, so the dialog's own handlers run
    // before this call returns and the test can check the data on its next line.
    button->ProcessWindowEvent(event);
}

// Selects exactly rows of a list box and sends its selection notification.
void SelectRows(wxWindow* dialog, int id, std::initializer_list<int> rows)
{
    auto* list = wxDynamicCast(dialog->FindWindow(id), wxListBox);
    ASSERT_NE(nullptr, list) << id;
    // In a multiple-selection list SetSelection adds to what is selected, so the old rows have to
    // go first. Neither call notifies the dialog, which is why the event is sent by hand below.
    list->DeselectAll();
    for (int row : rows)
        list->SetSelection(row);
    wxCommandEvent event(wxEVT_LISTBOX, id);
    event.SetEventObject(list);
    // The event carries the first row asked for, or -1 for none: {0, 4} sends 0 and {} sends -1.
    // The full selection has to be read from the list itself.
    event.SetInt(rows.size() ? *rows.begin() : -1);
    list->ProcessWindowEvent(event);
}

// Setting a wxChoice from code sends no notification, so the selection is made first and the event
// follows, letting handlers that read the control see the new row.
void Choose(wxWindow* dialog, int id, int row)
{
    auto* choice = wxDynamicCast(dialog->FindWindow(id), wxChoice);
    ASSERT_NE(nullptr, choice) << id;
    choice->SetSelection(row);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(choice);
    event.SetInt(row);
    choice->ProcessWindowEvent(event);
}

// The cast to wxItemContainer lets one helper read list boxes, choices and combo boxes. A missing
// control gives an empty vector.
std::vector<std::string> Rows(wxWindow* dialog, int id)
{
    auto* list = dynamic_cast<wxItemContainer*>(dialog->FindWindow(id));
    std::vector<std::string> rows;
    for (unsigned i = 0; list != nullptr && i < list->GetCount(); ++i)
        rows.push_back(list->GetString(i).utf8_string());
    return rows;
}

// With TESSOREL_SCREENSHOT_DIR set, the window's area of the screen is saved there as name.png.
void Screenshot(wxWindow* window, const char* name)
{
    const char* folder = std::getenv("TESSOREL_SCREENSHOT_DIR");
    if (folder == nullptr)
        return;
    // The pixels are copied from the screen, not from the window, so the window must be on top and
    // painted before the copy. The predicate stays false, so it does not end the pumping early.
    window->Raise();
    window->Update();
    PumpUiEvents([] { return false; }, 1000);
    const wxRect rect = window->GetScreenRect();
    wxBitmap bitmap(rect.width, rect.height);
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    // The bitmap must be released from the memory DC before it is saved, as wxWidgets does not
    // allow other use of it while it is selected.
    memory.SelectObject(wxNullBitmap);
    wxInitAllImageHandlers();
    bitmap.SaveFile(wxString(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

// Four single points, a curve, a patch and two dimensions on fresh points.
CLandmarkData SpecimenSet(const std::string& name)
{
    // The 20 points are used once each: 0 to 3 as single points, 4 to 6 for the curve, 7 to 15 for
    // the patch and 16 to 19 for the two dimensions.
    CLandmarkData set = SetWithPoints(20);
    set.SetModelName(name);
    for (int i = 0; i < 4; ++i)
        set.AddSinglePoint(i);
    set.AddCurve(4, 5, 6);
    set.AddPatch({7, 8, 9, 10, 11, 12, 13, 14, 15});
    set.AddDimension(16, 17);
    set.AddDimension(18, 19);
    return set;
}

class PrimitiveDialogsGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "panes", wxPoint(0, 0), wxSize(200, 200));
        frame->Show();
        a = SpecimenSet("alpha.ply");
        b = SpecimenSet("beta.ply");
        // Each set takes the other's model name as its active correspondence, so the names must
        // match those given to SpecimenSet.
        a.SelectCorrespondence("beta.ply");
        b.SelectCorrespondence("alpha.ply");
        paneA.landmarks = &a;
        paneA.modelName = "alpha";
        paneB.landmarks = &b;
        paneB.modelName = "beta";
    }
    // A top-level window is closed with Destroy, not delete, so that wxWidgets can first finish
    // its pending events.
    void TearDown() override { frame->Destroy(); }

    wxFrame* frame = nullptr;
    // The panes keep the addresses of these sets, so the sets are declared first and outlive them.
    CLandmarkData a, b;
    FakeLandmarkPane paneA, paneB;
};

} // namespace

TEST_F(PrimitiveDialogsGuiTest, CorrespondenceDialogPairsAndUnpairsThroughItsControls)
{
    using D = CCorrespondenceDialog;
    auto* dialog = new D(frame);
    dialog->Attach(&paneA, &paneB);
    // The callback holds the raw dialog pointer, so pane B must not report a change once the
    // dialog is destroyed.
    paneB.onLandmarksChanged = [dialog] { dialog->UpdateLists(); };
    dialog->Show();
    // Single points come first, then curves, then patches; the two dimensions are not listed. Row
    // 5 is therefore p1.
    EXPECT_EQ((std::vector<std::string>{"s1", "s2", "s3", "s4", "c1", "p1"}), Rows(dialog, D::kListA));
    EXPECT_FALSE(dialog->FindWindow(D::kPair)->IsEnabled());
    EXPECT_FALSE(dialog->FindWindow(D::kFlip)->IsEnabled());

    SelectRows(dialog, D::kListA, {5});
    SelectRows(dialog, D::kListB, {5});
    EXPECT_TRUE(dialog->FindWindow(D::kFlip)->IsEnabled());
    EXPECT_TRUE(dialog->FindWindow(D::kRotation)->IsEnabled());
    EXPECT_EQ(0, paneB.patch);
    Click(dialog, D::kPair);
    EXPECT_EQ((std::vector<std::string>{"Ap1 <--> Bp1 0"}), Rows(dialog, D::kPairList));
    EXPECT_EQ(1, a.GetActiveCorrespondence()->GetNumberOfPatchPairs());
    // Greyed, Auto Apply says what it needs.
    EXPECT_FALSE(dialog->FindWindow(D::kAutoApply)->IsEnabled());
    EXPECT_EQ("Auto Apply needs at least 4 pairs (1 pair now)",
              dialog->FindWindow(D::kAutoApply)->GetToolTipText().utf8_string());

    Click(dialog, D::kPairAll);
    // Four single points, one curve and one patch make six; the patch pair made earlier is not
    // added twice.
    EXPECT_EQ(6u, Rows(dialog, D::kPairList).size());
    EXPECT_TRUE(dialog->FindWindow(D::kAutoApply)->IsEnabled());
    Screenshot(dialog, "correspondence-dialog");

    SelectRows(dialog, D::kPairList, {0});
    EXPECT_EQ(0, paneA.singlePoint);
    EXPECT_EQ(0, paneB.singlePoint);
    Click(dialog, D::kUnpair);
    EXPECT_EQ(5u, Rows(dialog, D::kPairList).size());
    EXPECT_EQ(-1, a.GetActiveCorrespondence()->FindSinglePointPair(0, 0));

    SelectRows(dialog, D::kListB, {0});
    Click(dialog, D::kDelete);
    EXPECT_EQ(1, paneB.landmarksChanged);
    EXPECT_FALSE(b.GetSinglePoint(0).IsComplete());

    Click(dialog, D::kReset);
    EXPECT_TRUE(Rows(dialog, D::kPairList).empty());
    // A point is highlighted first, so that the -1 after Close shows a real change.
    SelectRows(dialog, D::kListA, {0});
    Click(dialog, D::kClose);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(-1, paneA.singlePoint) << "Close clears the highlights";
    dialog->Destroy();
}

TEST_F(PrimitiveDialogsGuiTest, EditPrimitivesDialogEditsThroughItsControls)
{
    using L = CEditPrimitivesDialogLogic;
    auto* dialog = new CEditPrimitivesDialog(frame);
    dialog->Attach(&paneA, &paneB);
    dialog->Show();
    dialog->UpdateModelList();
    EXPECT_EQ((std::vector<std::string>{"A: alpha", "B: beta"}), Rows(dialog, L::kModelList));
    EXPECT_EQ((std::vector<std::string>{"s1", "s2", "s3", "s4"}), Rows(dialog, L::kPrimitiveList));

    // Showing a selection fills the fields and changes nothing.
    a.ClearModified();
    // Row 4 of the kind list gives the dimensions, row 1 the curves and row 0 the single points.
    Choose(dialog, L::kKindList, 4);
    SelectRows(dialog, L::kPrimitiveList, {1});
    EXPECT_FALSE(a.IsModified());
    EXPECT_FALSE(a.GetDimension(1).HasMeasurement());
    auto* distance = wxDynamicCast(dialog->FindWindow(L::kDistance), wxTextCtrl);
    // SetValue sends a text event, unlike ChangeValue, so the dialog takes the number without a
    // notification sent by hand.
    distance->SetValue("12.5");
    EXPECT_FLOAT_EQ(12.5f, a.GetDimension(1).GetLength());
    EXPECT_EQ(1, a.GetDimension(1).GetUnits());
    // Leaving the row and returning refills the field from the data, hence six decimals instead of
    // the typed 12.5.
    SelectRows(dialog, L::kPrimitiveList, {0});
    SelectRows(dialog, L::kPrimitiveList, {1});
    EXPECT_EQ("12.500000", distance->GetValue().utf8_string());

    Choose(dialog, L::kKindList, 1);
    // No row is picked after the kind changes, yet the edit reaches curve 0.
    wxDynamicCast(dialog->FindWindow(L::kDensityU), wxTextCtrl)->SetValue("2");
    EXPECT_EQ(3, a.GetCurve(0).GetSemiLandmarkCount());
    EXPECT_EQ("c1 (3)", Rows(dialog, L::kPrimitiveList).at(0));
    EXPECT_FALSE(dialog->FindWindow(L::kRotateLeft)->IsEnabled());
    Click(dialog, L::kFlip);
    EXPECT_EQ(6, a.GetCurve(0).GetPointIndex(0));
    EXPECT_EQ(1, paneA.primitivesChanged);

    Choose(dialog, L::kKindList, 0);
    const int first = a.GetSinglePoint(0).GetPointIndex();
    SelectRows(dialog, L::kPrimitiveList, {0});
    // Swapping takes two steps: the button arms it, and the next row selected completes it, here
    // exchanging s1 with s3.
    Click(dialog, L::kSwap);
    EXPECT_EQ("Swaping", dialog->FindWindow(L::kSwap)->GetLabel().utf8_string());
    Screenshot(dialog, "edit-primitives-dialog");
    SelectRows(dialog, L::kPrimitiveList, {2});
    EXPECT_EQ(first, a.GetSinglePoint(2).GetPointIndex());
    EXPECT_EQ("Swap", dialog->FindWindow(L::kSwap)->GetLabel().utf8_string());

    Choose(dialog, L::kModelList, 1);
    SelectRows(dialog, L::kPrimitiveList, {3});
    Click(dialog, L::kDelete);
    EXPECT_EQ(1, paneB.landmarksChanged);
    EXPECT_FALSE(b.GetSinglePoint(3).IsComplete());
    Click(dialog, CEditPrimitivesDialog::kClose);
    EXPECT_FALSE(dialog->IsShown());
    dialog->Destroy();
}

TEST_F(PrimitiveDialogsGuiTest, GroupingDialogRunsModallyWithItsPreview)
{
    using G = CLandmarkGroupingDialog;
    CLandmarkData grouped;
    {
        G dialog(frame);
        // The landmarks must be in place before Initialize, which fills the controls.
        dialog.GetMeshData().GetLandmarks() = SpecimenSet("gamma.ply");
        dialog.Initialize();
        ASSERT_NE(nullptr, dialog.GetPreviewWindow());
        EXPECT_EQ(4, dialog.GetPreviewWindow()->GetEditMode());
        EXPECT_EQ(0x6F0u, dialog.GetPreviewWindow()->GetDisplayFlags());
        EXPECT_TRUE(dialog.GetPreviewWindow()->IsReadOnly());
        EXPECT_EQ((std::vector<std::string>{"Group 1"}), Rows(&dialog, G::kGroupCombo));
        // ShowModal blocks until the dialog closes, so the actor must exist beforehand and do the
        // clicking from inside the modal loop. HasActed then proves that its checks ran.
        CModalDialogActor actor(
            [&](wxDialog& shown)
            {
                SelectRows(&shown, G::kPrimitiveList, {0, 4});
                Click(&shown, G::kAdd);
                auto* combo = wxDynamicCast(shown.FindWindow(G::kGroupCombo), wxComboBox);
                combo->ChangeValue("Orbit");
                Screenshot(&shown, "landmark-grouping-dialog");
                Click(&shown, G::kClose);
            });
        EXPECT_EQ(wxID_OK, dialog.ShowModal());
        EXPECT_TRUE(actor.HasActed());
        grouped = dialog.GetMeshData().GetLandmarks();
    }
    ASSERT_EQ(1, grouped.GetNumberOfGroups());
    EXPECT_EQ("Orbit", grouped.GetGroupName(1));
    EXPECT_EQ((std::vector<std::string>{"s1", "c1"}), grouped.GetGroupMembers(1));
}

TEST_F(PrimitiveDialogsGuiTest, SelectGroupDialogChoosesGroupsWithItsPreview)
{
    CLandmarkData grouped = SpecimenSet("gamma.ply");
    grouped.AddGroup();
    grouped.SetGroupName(1, "Orbit");
    grouped.AssignGroup({"s1", "c1"}, 1);
    using S = CSelectGroupDialog;
    S select(frame);
    select.GetMeshData().GetLandmarks() = grouped;
    select.SetGroupIds({1});
    select.Initialize();
    // The entry for all primitives takes row 0, so group 1 stands at row 1.
    EXPECT_EQ((std::vector<std::string>{"All Landmark Primitives", "Orbit"}), Rows(&select, S::kGroupList));
    CModalDialogActor actor(
        [&](wxDialog& shown)
        {
            SelectRows(&shown, S::kGroupList, {});
            EXPECT_FALSE(shown.FindWindow(S::kOk)->IsEnabled());
            SelectRows(&shown, S::kGroupList, {1});
            Screenshot(&shown, "select-group-dialog");
            Click(&shown, S::kOk);
        });
    EXPECT_EQ(wxID_OK, select.ShowModal());
    EXPECT_EQ(std::vector<int>{1}, select.GetGroupIds());
    // Member names count from 1 and indices from 0, so s1 and c1 both come back as 0.
    EXPECT_EQ(std::vector<int>{0}, select.GetSelection().singlePoints);
    EXPECT_EQ(std::vector<int>{0}, select.GetSelection().curves);
}
