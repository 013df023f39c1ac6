/*
 * Drives a dialog that lists landmark primitives of two panes and edits the selected one. Three
 * lists depend on each other: the model row picks the pane, the kind row picks the type, and the
 * primitive row carries the index to edit, so they are rebuilt in that order. Edits start with
 * GetSelected, change the landmark data or ask the pane to do so, then repaint or notify the pane.
 * Edits that reorder or remove primitives rebuild the list and select a row again, because list
 * rows are snapshots. A pending swap changes what the next shown selection does.
 */
#include "landmarks/CEditPrimitivesDialogLogic.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CLandmarkPaneInterface.h"
#include "landmarks/CPrimitiveLabel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
using Label = CPrimitiveLabel;
using Logic = CEditPrimitivesDialogLogic;

constexpr int kFlipOperation = 0;
constexpr int kRotateLeftOperation = 1;
constexpr int kRotateRightOperation = 2;
constexpr int kReferenceFlag = 0;
constexpr int kMissingFlag = 1;
constexpr int kMissingSymmetryFlag = 2;

// The format may consume at most two ints; an unused second argument is ignored. Text beyond 95
// characters is cut off.
std::string Printf(const char* format, int a, int b = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Null for kinds that have no element, such as the base plane. The loops that dereference the
// result are bounded by CountOf, which is 0 for those kinds; the two switches must therefore cover
// the same kinds.
const CLandmarkElement* GetElement(const CLandmarkData& data, int kind, int index)
{
    switch (kind)
    {
    case Label::kSinglePoint:
        return &data.GetSinglePoint(index);
    case Label::kCurve:
        return &data.GetCurve(index);
    case Label::kPatch:
        return &data.GetPatch(index);
    case Label::kFlexiblePatch:
        return &data.GetFlexiblePatch(index);
    case Label::kDimension:
        return &data.GetDimension(index);
    default:
        return nullptr;
    }
}

int CountOf(const CLandmarkData& data, int kind)
{
    switch (kind)
    {
    case Label::kSinglePoint:
        return data.GetNumberOfSinglePoints();
    case Label::kCurve:
        return data.GetNumberOfCurves();
    case Label::kPatch:
        return data.GetNumberOfPatches();
    case Label::kFlexiblePatch:
        return data.GetNumberOfFlexiblePatches();
    case Label::kDimension:
        return data.GetNumberOfDimensions();
    default:
        return 0;
    }
}

// Applies the same completeness test as FormatPrimitiveRows, so the number in a kind row equals
// the number of primitive rows listed for it.
int CountComplete(const CLandmarkData& data, int kind)
{
    int count = 0;
    for (int i = 0; i < CountOf(data, kind); ++i)
        count += GetElement(data, kind, i)->IsComplete() ? 1 : 0;
    return count;
}

bool IsMissing(const CLandmarkData& data, int kind, int i)
{
    switch (kind)
    {
    case Label::kSinglePoint:
        return data.IsSinglePointMissing(i);
    case Label::kCurve:
        return data.CurveHasMissingPoint(i);
    case Label::kPatch:
        return data.PatchHasMissingPoint(i);
    case Label::kFlexiblePatch:
        return data.FlexiblePatchHasMissingPoint(i);
    default:
        return false;
    }
}

bool IsMissingSymmetry(const CLandmarkData& data, int kind, int i)
{
    switch (kind)
    {
    case Label::kSinglePoint:
        return data.IsSinglePointMissingSymmetry(i);
    case Label::kCurve:
        return data.CurveHasMissingSymmetry(i);
    case Label::kPatch:
        return data.PatchHasMissingSymmetry(i);
    case Label::kFlexiblePatch:
        return data.FlexiblePatchHasMissingSymmetry(i);
    default:
        return false;
    }
}

// The letters R, M, S that apply to the primitive, in this order.
std::string FlagLetters(const CLandmarkData& data, int kind, int i)
{
    std::string flags;
    if (GetElement(data, kind, i)->IsAutoApply())
        flags += 'R';
    if (IsMissing(data, kind, i))
        flags += 'M';
    if (IsMissingSymmetry(data, kind, i))
        flags += 'S';
    return flags;
}

// Flags come directly before the count: a curve with R and M set and 10 semi-landmarks ends in "
// (RM10)", a patch with S and density 5 by 7 in " (S5x7)". Single points and flexible patches get
// brackets only when a flag applies.
std::string FormatRow(const CLandmarkData& data, int kind, int i)
{
    const std::string flags = FlagLetters(data, kind, i);
    const std::string label = Label::Format(kind, i);
    switch (kind)
    {
    case Label::kCurve:
        return label + " (" + flags + std::to_string(data.GetCurve(i).GetSemiLandmarkCount()) + ")";
    case Label::kPatch:
        return label + " (" + flags +
               Printf("%dx%d", data.GetPatch(i).GetDensityU(), data.GetPatch(i).GetDensityV()) + ")";
    case Label::kDimension:
        return Printf("Dim %d", i + 1);
    default:
        return flags.empty() ? label : label + " (" + flags + ")";
    }
}

// The controls each kind enables besides "Swap" and "Close". Flexible patches enable only the controls
// that have a flexible-patch operation.
std::set<int> ControlsOfKind(int kind)
{
    const std::set<int> common = {Logic::kMoveUp,         Logic::kMoveDown,  Logic::kDelete,
                                  Logic::kAnnotation,     Logic::kReference, Logic::kMissing,
                                  Logic::kMissingSymmetry};
    std::set<int> controls;
    switch (kind)
    {
    case Label::kSinglePoint:
        controls = common;
        break;
    case Label::kCurve:
        controls = common;
        controls.insert({Logic::kFlip, Logic::kDensityU});
        break;
    case Label::kPatch:
        controls = common;
        controls.insert(
            {Logic::kFlip, Logic::kRotateLeft, Logic::kRotateRight, Logic::kDensityU, Logic::kDensityV});
        break;
    case Label::kFlexiblePatch:
        controls = {Logic::kMoveUp,    Logic::kMoveDown, Logic::kDelete,
                    Logic::kReference, Logic::kMissing,  Logic::kMissingSymmetry};
        break;
    case Label::kDimension:
        controls = {Logic::kMoveUp, Logic::kMoveDown, Logic::kDelete, Logic::kDistance,
                    Logic::kUnitCm, Logic::kUnitM,    Logic::kUnitIn, Logic::kUnitFt};
        break;
    case Label::kBasePlane:
        controls = {Logic::kFlip, Logic::kRotateLeft, Logic::kRotateRight};
        break;
    default:
        break;
    }
    // FinishSwap has no case for flexible patches, so the swap control is withheld from them.
    if (kind != Label::kFlexiblePatch)
        controls.insert(Logic::kSwap);
    return controls;
}
} // namespace

// The results are the unit codes of CDimension. An unknown button falls back to 1, centimetres.
int CEditPrimitivesDialogLogic::UnitsOfButton(int controlId)
{
    switch (controlId)
    {
    case kUnitM:
        return 2;
    case kUnitIn:
        return 3;
    case kUnitFt:
        return 4;
    default:
        return 1;
    }
}

// Inverse of UnitsOfButton for 1 to 4. Units 0 and unknown codes select the centimetre button, so
// one button can be shown for any value.
int CEditPrimitivesDialogLogic::ButtonOfUnits(int units)
{
    switch (units)
    {
    case 2:
        return kUnitM;
    case 3:
        return kUnitIn;
    case 4:
        return kUnitFt;
    default:
        return kUnitCm;
    }
}

// Translates a row number into the value stored with that row. The two differ once incomplete
// primitives are left out: if primitives 0 and 2 are complete, row 1 holds data 2. The fallback
// covers an empty list and a selection of -1.
int CEditPrimitivesDialogLogic::CList::SelectedData(int fallback) const
{
    return selection >= 0 && selection < static_cast<int>(rows.size()) ? rows[selection].data : fallback;
}

// Each row keeps the primitive's index in the landmark data, since skipped incomplete primitives
// make row numbers unusable as indices. The base plane is a single fixed row with data 0.
std::vector<Logic::CRow> CEditPrimitivesDialogLogic::FormatPrimitiveRows(const CLandmarkData& landmarks,
                                                                         int kind)
{
    std::vector<CRow> rows;
    if (kind == Label::kBasePlane)
        return {CRow{"Transverse/axial", 0}};
    for (int i = 0; i < CountOf(landmarks, kind); ++i)
        if (GetElement(landmarks, kind, i)->IsComplete())
            rows.push_back(CRow{FormatRow(landmarks, kind, i), i});
    return rows;
}

// The set and order of rows do not depend on the landmarks; only the counts vary. UpdateKindList
// relies on this when it restores the selection by row number. Three complete curves give "( 3)
// Curves".
std::vector<Logic::CRow> CEditPrimitivesDialogLogic::FormatKindRows(const CLandmarkData& landmarks)
{
    const std::pair<const char*, int> kinds[] = {{"(%2d) Single points", Label::kSinglePoint},
                                                 {"(%2d) Curves", Label::kCurve},
                                                 {"(%2d) Patches", Label::kPatch},
                                                 {"(%2d) Flexible patches", Label::kFlexiblePatch},
                                                 {"(%2d) Dimensions", Label::kDimension}};
    std::vector<CRow> rows;
    for (const auto& [format, kind] : kinds)
        rows.push_back(CRow{Printf(format, CountComplete(landmarks, kind)), kind});
    rows.push_back(CRow{"Transverse/axial plane", Label::kBasePlane});
    return rows;
}

// Six decimals are written, so 12.5 becomes "12.500000".
std::string CEditPrimitivesDialogLogic::FormatDistance(float length)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(length));
    return text;
}

// Only stores the pointers; the lists stay as they are until UpdateModelList runs. Either pane may
// be null.
void CEditPrimitivesDialogLogic::Attach(CLandmarkPaneInterface* paneA, CLandmarkPaneInterface* paneB)
{
    m_panes = {paneA, paneB};
}

// The "None loaded" row carries -1 and so maps to null, as does a missing selection.
CLandmarkPaneInterface* CEditPrimitivesDialogLogic::PaneOfData(int data) const
{
    return data == 0 || data == 1 ? m_panes[data] : nullptr;
}

CLandmarkData* CEditPrimitivesDialogLogic::CurrentLandmarks() const
{
    return m_current != nullptr ? m_current->GetPaneLandmarks() : nullptr;
}

int CEditPrimitivesDialogLogic::CurrentKind() const
{
    return m_kinds.SelectedData(Label::kNone);
}

// Gate for the editing methods. A true result also guarantees that m_current is not null, because
// the landmarks are obtained through it; callers use m_current afterwards without a check. The
// index is a primitive index, not a row. Both outputs are written even when the result is false.
bool CEditPrimitivesDialogLogic::GetSelected(CLandmarkData*& landmarks, int& index) const
{
    landmarks = CurrentLandmarks();
    index = m_primitives.SelectedData(-1);
    return landmarks != nullptr && m_primitives.selection >= 0;
}

bool CEditPrimitivesDialogLogic::IsEnabled(int controlId) const
{
    return m_enabled.count(controlId) > 0;
}

void CEditPrimitivesDialogLogic::UpdateModelList()
{
    // The pane the user chose stays chosen while it is loaded: a refresh after an edit must not move the
    // next edit onto the other specimen.
    const int chosen = m_models.SelectedData(-1);
    // Cleared first so that no pane stays current if neither is loaded; RefreshPrimitiveList sets
    // it again.
    m_current = nullptr;
    // A pane counts as loaded only with both a source and landmarks.
    const auto loaded = [](CLandmarkPaneInterface* pane)
    { return pane != nullptr && pane->HasPaneSource() && pane->GetPaneLandmarks() != nullptr; };
    m_models = CList{};
    if (!loaded(m_panes[0]) && !loaded(m_panes[1]))
    {
        m_models.rows.push_back(CRow{"None loaded", -1});
        m_models.enabled = false;
    }
    else
    {
        if (loaded(m_panes[0]))
            m_models.rows.push_back(CRow{"A: " + m_panes[0]->GetPaneModelName(), 0});
        if (loaded(m_panes[1]))
            m_models.rows.push_back(CRow{"B: " + m_panes[1]->GetPaneModelName(), 1});
    }
    // The first loaded pane is the default. The search goes by data, not row: if B was alone in
    // row 0 and A is now loaded too, B is found again in row 1.
    m_models.selection = 0;
    for (int row = 0; row < static_cast<int>(m_models.rows.size()); ++row)
        if (chosen >= 0 && m_models.rows[row].data == chosen)
            m_models.selection = row;
    // Kinds come before primitives, because the primitive list is filled for the kind selected
    // here.
    UpdateKindList();
    RefreshPrimitiveList(false);
}

void CEditPrimitivesDialogLogic::UpdateKindList()
{
    // Read before the list is replaced, which would lose it.
    const int remembered = m_kinds.selection;
    m_kinds = CList{};
    CLandmarkPaneInterface* pane = PaneOfData(m_models.SelectedData(-1));
    if (pane == nullptr || pane->GetPaneLandmarks() == nullptr)
    {
        // The empty list makes CurrentKind return kNone, which in turn leaves the primitive list
        // empty.
        m_kinds.enabled = false;
        return;
    }
    m_kinds.rows = FormatKindRows(*pane->GetPaneLandmarks());
    m_kinds.selection =
        remembered >= 0 && remembered < static_cast<int>(m_kinds.rows.size()) ? remembered : 0;
}

// With keepSelection the row, the highlights and the edit fields survive, which suits edits made
// while the user is typing in a field. Without it the highlights are cleared, row 0 is selected
// and ShowSelection refills the fields; callers wanting another row follow up with SelectAndShow.
void CEditPrimitivesDialogLogic::RefreshPrimitiveList(bool keepSelection)
{
    const int remembered = m_primitives.selection;
    m_primitives = CList{};
    if (!keepSelection)
        ClearPaneHighlights();
    m_current = PaneOfData(m_models.SelectedData(-1));
    CLandmarkData* landmarks = CurrentLandmarks();
    if (landmarks != nullptr)
        m_primitives.rows = FormatPrimitiveRows(*landmarks, CurrentKind());
    const int rows = static_cast<int>(m_primitives.rows.size());
    // Clamping covers a list that became shorter: remembered row 7 of a list that now has 5 rows
    // becomes row 4.
    if (rows > 0)
        m_primitives.selection = keepSelection ? std::clamp(remembered, 0, rows - 1) : 0;
    EnableForKind(landmarks != nullptr ? CurrentKind() : Label::kNone);
    // ShowSelection completes a pending swap, so m_swapping must already be false when a swap
    // itself triggers this refresh.
    if (!keepSelection)
        ShowSelection();
}

void CEditPrimitivesDialogLogic::EnableForKind(int kind)
{
    m_enabled = ControlsOfKind(kind);
}

// Covers both panes, since the highlight may belong to the model that was selected before.
void CEditPrimitivesDialogLogic::ClearPaneHighlights()
{
    for (CLandmarkPaneInterface* pane : m_panes)
        if (pane != nullptr)
        {
            pane->ClearHighlight();
            pane->SetBasePlaneHighlight(false);
            pane->RepaintPane();
        }
}

// An invalid row becomes -1, which resolves to no pane and empties the two dependent lists.
void CEditPrimitivesDialogLogic::SelectModel(int row)
{
    m_models.selection = row >= 0 && row < static_cast<int>(m_models.rows.size()) ? row : -1;
    ClearPaneHighlights();
    UpdateKindList();
    RefreshPrimitiveList(false);
}

// An invalid row selects no kind, which yields no primitive rows.
void CEditPrimitivesDialogLogic::SelectKind(int row)
{
    m_kinds.selection = row >= 0 && row < static_cast<int>(m_kinds.rows.size()) ? row : -1;
    RefreshPrimitiveList(false);
}

void CEditPrimitivesDialogLogic::SelectPrimitive(int row)
{
    m_primitives.selection = row >= 0 && row < static_cast<int>(m_primitives.rows.size()) ? row : -1;
    ShowSelection();
}

// Clamps where SelectPrimitive rejects, so callers may pass a row computed before the list
// changed. An empty list gives -1, and then nothing is shown.
void CEditPrimitivesDialogLogic::SelectAndShow(int row)
{
    const int rows = static_cast<int>(m_primitives.rows.size());
    m_primitives.selection = rows > 0 ? std::clamp(row, 0, rows - 1) : -1;
    ShowSelection();
}

// Requires a current pane, which a successful GetSelected ensures. The index is ignored for the
// base plane.
void CEditPrimitivesDialogLogic::HighlightSelected(int index)
{
    switch (CurrentKind())
    {
    case Label::kSinglePoint:
        m_current->HighlightSinglePoint(index);
        break;
    case Label::kCurve:
        m_current->HighlightCurve(index, false);
        break;
    case Label::kPatch:
        m_current->HighlightPatch(index, false, 0);
        break;
    case Label::kFlexiblePatch:
        m_current->HighlightFlexiblePatch(index);
        break;
    case Label::kDimension:
        m_current->SetHighlightedDimensions({index});
        break;
    case Label::kBasePlane:
        m_current->SetBasePlaneHighlight(true);
        break;
    }
}

// Brings highlights and edit fields in line with the selected primitive. While a swap is pending,
// the selection is taken as its second partner instead and the fields are filled by the refresh
// that follows.
void CEditPrimitivesDialogLogic::ShowSelection()
{
    CLandmarkData* landmarks = nullptr;
    int i = -1;
    if (!GetSelected(landmarks, i))
        return;
    if (m_swapping)
    {
        FinishSwap(*landmarks, i);
        return;
    }
    // The base plane highlight is removed from both panes, but only the other pane is repainted
    // here; the current one is repainted once at the end, after its new highlight is set.
    for (CLandmarkPaneInterface* pane : m_panes)
        if (pane != nullptr)
        {
            pane->SetBasePlaneHighlight(false);
            if (pane != m_current)
                pane->RepaintPane();
        }
    const int kind = CurrentKind();
    HighlightSelected(i);
    // Fields that the new kind does not fill would otherwise keep the previous primitive's values.
    // The base plane has no element, so its fields stay empty.
    m_distance.clear();
    m_annotation.clear();
    m_densityU.clear();
    m_densityV.clear();
    m_reference = m_missing = m_missingSymmetry = false;
    if (kind == Label::kDimension)
    {
        const CDimension& dimension = landmarks->GetDimension(i);
        // Without a measurement the distance stays empty and the previously chosen unit is kept.
        if (dimension.HasMeasurement())
        {
            m_distance = FormatDistance(dimension.GetLength());
            // The round trip through the button maps any unit code outside 2 to 4 to 1, so m_units
            // matches a button that exists.
            m_units = UnitsOfButton(ButtonOfUnits(dimension.GetUnits()));
        }
    }
    else if (const CLandmarkElement* element = GetElement(*landmarks, kind, i))
    {
        m_annotation = element->GetName();
        m_reference = element->IsAutoApply();
        m_missing = IsMissing(*landmarks, kind, i);
        m_missingSymmetry = IsMissingSymmetry(*landmarks, kind, i);
        if (kind == Label::kCurve)
            m_densityU = std::to_string(landmarks->GetCurve(i).GetSemiLandmarkCount());
        if (kind == Label::kPatch)
        {
            m_densityU = std::to_string(landmarks->GetPatch(i).GetDensityU());
            m_densityV = std::to_string(landmarks->GetPatch(i).GetDensityV());
        }
    }
    m_current->RepaintPane();
}

// Both index and m_swapSource are primitive indices of the current kind.
void CEditPrimitivesDialogLogic::FinishSwap(CLandmarkData& landmarks, int index)
{
    switch (CurrentKind())
    {
    case Label::kSinglePoint:
        landmarks.SwapSinglePoints(index, m_swapSource);
        break;
    case Label::kCurve:
        landmarks.SwapCurves(index, m_swapSource);
        break;
    case Label::kPatch:
        landmarks.SwapPatches(index, m_swapSource);
        break;
    case Label::kDimension:
        landmarks.SwapDimensions(index, m_swapSource);
        break;
    }
    // Must be reset before the refresh below: RefreshPrimitiveList calls ShowSelection, which
    // would enter this method again while the flag is set.
    m_swapping = false;
    m_swapSource = -1;
    m_swapText = "Swap";
    // Saved because the refresh moves the selection to row 0.
    const int row = m_primitives.selection;
    m_current->NotifyPrimitivesChanged();
    RefreshPrimitiveList(false);
    SelectAndShow(row);
}

// Both the bounds test and the final selection work on rows, while the landmark data receives the
// primitive index.
void CEditPrimitivesDialogLogic::Move(bool up)
{
    CLandmarkData* landmarks = nullptr;
    int i = -1;
    if (!GetSelected(landmarks, i))
        return;
    const int row = m_primitives.selection;
    const int last = static_cast<int>(m_primitives.rows.size()) - 1;
    // The first row cannot go up and the last cannot go down; returning here also avoids a
    // needless notification.
    if ((up && row == 0) || (!up && row == last))
        return;
    switch (CurrentKind())
    {
    case Label::kSinglePoint:
        landmarks->MoveSinglePoint(i, up);
        break;
    case Label::kCurve:
        landmarks->MoveCurve(i, up);
        break;
    case Label::kPatch:
        landmarks->MovePatch(i, up);
        break;
    case Label::kFlexiblePatch:
        landmarks->MoveFlexiblePatch(i, up);
        break;
    case Label::kDimension:
        landmarks->MoveDimension(i, up);
        break;
    }
    m_current->NotifyPrimitivesChanged();
    RefreshPrimitiveList(false);
    // The selection follows the moved primitive, so repeated presses keep moving it: from row 2,
    // moving up selects row 1.
    SelectAndShow(up ? row - 1 : row + 1);
}

void CEditPrimitivesDialogLogic::MoveUp()
{
    Move(true);
}

void CEditPrimitivesDialogLogic::MoveDown()
{
    Move(false);
}

void CEditPrimitivesDialogLogic::Delete()
{
    CLandmarkData* landmarks = nullptr;
    int i = -1;
    if (!GetSelected(landmarks, i))
        return;
    // Row and kind are read before deletion, because the refreshes it triggers may change both
    // selections.
    const int row = m_primitives.selection;
    const int kind = CurrentKind();
    if (kind == Label::kDimension)
    {
        // Dimensions are deleted directly in the landmark data, so the notification and repaint
        // are issued here; other kinds go through the pane's DeletePrimitive.
        landmarks->DeleteDimension(i);
        m_current->NotifyLandmarksChanged();
        m_current->RepaintPane();
    }
    else if (kind != Label::kBasePlane)
        m_current->DeletePrimitive(kind, i);
    else
        return;
    // The pane's message refreshes the dialogs through the project view (which may choose pane A again).
    UpdateKindList();
    // The kind rows were rebuilt just before, because their counts include the deleted primitive.
    RefreshPrimitiveList(false);
    // Keeps the position, or steps back at the end: deleting row 4 of 5 leaves 4 rows and selects
    // row 3. The size is cast before subtracting, so an empty list gives -1 instead of a wrapped
    // unsigned value.
    SelectAndShow(std::min(row, static_cast<int>(m_primitives.rows.size()) - 1));
}

// Shared by flip and both rotations. Kinds without an orientation, and rotation of a curve, return
// before the pane is notified.
void CEditPrimitivesDialogLogic::Orient(int operation)
{
    CLandmarkData* landmarks = nullptr;
    int i = -1;
    if (!GetSelected(landmarks, i))
        return;
    switch (CurrentKind())
    {
    case Label::kCurve:
        if (operation != kFlipOperation)
            return;
        landmarks->FlipCurve(i);
        break;
    case Label::kPatch:
        // The rotation call takes a direction flag: true turns right, false left.
        if (operation == kFlipOperation)
            landmarks->FlipPatch(i);
        else
            landmarks->RotatePatch(i, operation == kRotateRightOperation);
        break;
    case Label::kBasePlane:
        if (operation == kFlipOperation)
            landmarks->FlipBasePlane();
        else
            landmarks->RotateBasePlane(operation == kRotateRightOperation);
        break;
    default:
        return;
    }
    m_current->NotifyPrimitivesChanged();
    m_current->RepaintPane();
}

void CEditPrimitivesDialogLogic::Flip()
{
    Orient(kFlipOperation);
}

void CEditPrimitivesDialogLogic::RotateLeft()
{
    Orient(kRotateLeftOperation);
}

void CEditPrimitivesDialogLogic::RotateRight()
{
    Orient(kRotateRightOperation);
}

// The first press records the source and waits; the next ShowSelection with a valid selection
// performs the swap. A second press before that cancels it without touching the landmarks.
void CEditPrimitivesDialogLogic::Swap()
{
    if (m_swapping)
    {
        m_swapSource = -1;
        m_swapText = "Swap";
        m_swapping = false;
        return;
    }
    if (m_primitives.selection < 0)
        return;
    // The primitive index is kept rather than the row, as the swap calls expect indices.
    m_swapSource = m_primitives.SelectedData(-1);
    m_swapText = "Swaping";
    m_swapping = true;
}

// The text is kept even when nothing is selected. The primitive list needs no refresh, because its
// rows are built from kind, index, flags and densities, not from names.
void CEditPrimitivesDialogLogic::ChangeAnnotation(const std::string& text)
{
    m_annotation = text;
    CLandmarkData* landmarks = nullptr;
    int i = -1;
    if (!GetSelected(landmarks, i))
        return;
    switch (CurrentKind())
    {
    case Label::kSinglePoint:
        m_current->HighlightSinglePoint(i);
        landmarks->SetSinglePointName(i, text);
        break;
    case Label::kCurve:
        m_current->HighlightCurve(i, false);
        landmarks->SetCurveName(i, text);
        break;
    case Label::kPatch:
        m_current->HighlightPatch(i, false, 0);
        landmarks->SetPatchName(i, text);
        break;
    }
    m_current->RepaintPane();
}

void CEditPrimitivesDialogLogic::ChangeDistance(const std::string& text, int units)
{
    m_distance = text;
    // Units outside 1 to 4 fall back to centimetres, so "none" cannot be chosen here.
    m_units = units >= 1 && units <= 4 ? units : 1;
    CLandmarkData* landmarks = nullptr;
    int i = -1;
    if (!GetSelected(landmarks, i))
        return;
    if (CurrentKind() == Label::kDimension)
    {
        // Text that is not a number reads as 0.
        const float value = static_cast<float>(std::strtod(text.c_str(), nullptr));
        // Trailing text after a number is ignored, so "1.5 cm" is read as 1.5. A length of 0
        // counts as not measured in HasMeasurement.
        m_current->SetHighlightedDimensions({i});
        landmarks->SetDimensionMeasurement(i, value, m_units);
    }
    m_current->RepaintPane();
}

void CEditPrimitivesDialogLogic::ChangeDensity(const std::string& u, const std::string& v)
{
    m_densityU = u;
    m_densityV = v;
    CLandmarkData* landmarks = nullptr;
    int i = -1;
    if (!GetSelected(landmarks, i))
        return;
    // Text without a leading number reads as 0, and "12x" reads as 12. For a curve only the first
    // value is used.
    const int densityU = std::atoi(u.c_str());
    const int densityV = std::atoi(v.c_str());
    if (CurrentKind() == Label::kCurve)
    {
        m_current->HighlightCurve(i, false);
        landmarks->SetCurveSemiLandmarkCount(i, densityU);
    }
    else if (CurrentKind() == Label::kPatch)
    {
        m_current->HighlightPatch(i, false, 0);
        landmarks->SetPatchDensity(i, densityU, densityV);
    }
    // The row text contains the density and must be rebuilt. Keeping the selection avoids
    // ShowSelection, which would overwrite what the user is typing; the fields therefore hold the
    // typed text until a primitive is shown again.
    RefreshPrimitiveList(true);
    m_current->RepaintPane();
}

// Common path of the three checkboxes. The dialog's own flag is stored first, even without a
// selection; a flag other than reference or missing is handled as missing symmetry.
void CEditPrimitivesDialogLogic::SetFlag(int flag, bool value)
{
    (flag == kReferenceFlag ? m_reference : flag == kMissingFlag ? m_missing : m_missingSymmetry) = value;
    CLandmarkData* landmarks = nullptr;
    int i = -1;
    if (!GetSelected(landmarks, i))
        return;
    const int kind = CurrentKind();
    // Dimensions and the base plane carry none of these flags, so the method ends before
    // highlighting anything.
    if (kind != Label::kSinglePoint && kind != Label::kCurve && kind != Label::kPatch &&
        kind != Label::kFlexiblePatch)
        return;
    HighlightSelected(i);
    if (flag == kReferenceFlag)
    {
        if (kind == Label::kSinglePoint)
            landmarks->SetSinglePointAutoApply(i, value);
        else if (kind == Label::kCurve)
            landmarks->SetCurveAutoApply(i, value);
        else if (kind == Label::kPatch)
            landmarks->SetPatchAutoApply(i, value);
        else
            landmarks->SetFlexiblePatchAutoApply(i, value);
    }
    else if (flag == kMissingFlag)
    {
        if (kind == Label::kSinglePoint)
            landmarks->SetSinglePointMissing(i, value);
        else if (kind == Label::kCurve)
            landmarks->SetCurveMissing(i, value);
        else if (kind == Label::kPatch)
            landmarks->SetPatchMissing(i, value);
        else
            landmarks->SetFlexiblePatchMissing(i, value);
    }
    else
    {
        if (kind == Label::kSinglePoint)
            landmarks->SetSinglePointMissingSymmetry(i, value);
        else if (kind == Label::kCurve)
            landmarks->SetCurveMissingSymmetry(i, value);
        else if (kind == Label::kPatch)
            landmarks->SetPatchMissingSymmetry(i, value);
        else
            landmarks->SetFlexiblePatchMissingSymmetry(i, value);
    }
    // The letters R, M and S in the row text depend on these flags, so the rows are rebuilt while
    // the same row stays selected.
    RefreshPrimitiveList(true);
    m_current->RepaintPane();
}

void CEditPrimitivesDialogLogic::SetAutoApplyReference(bool value)
{
    SetFlag(kReferenceFlag, value);
}

void CEditPrimitivesDialogLogic::SetMissing(bool value)
{
    SetFlag(kMissingFlag, value);
}

void CEditPrimitivesDialogLogic::SetMissingSymmetry(bool value)
{
    SetFlag(kMissingSymmetryFlag, value);
}
