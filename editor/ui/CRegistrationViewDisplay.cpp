// The project view's display switches, size choices, landmark tools, point editing, reference planes,
// spinning friction and the opacity dialog.
#include "editor/ui/CRegistrationView.h"

#include "editor/BasePlaneToolWords.h"
#include "editor/DisplayFlags.h"
#include "editor/EditLandmarksByClick.h"
#include "editor/ui/CTransparencyDialog.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "project/CMeshData.h"

#include <wx/utils.h>

namespace
{
// When a display switch is offered.
enum class CGate
{
    // No condition of its own, though OnUpdateDisplayToggle still sets nothing while pane A is
    // missing.
    Always,
    DataBounds, // pane A shows its data bounds
    Landmarks,  // pane A shows its landmarks
    CurvesShown // the curves-and-patches bit is set
};

// Ties a menu command to the display bit it flips and to the condition under which it is enabled.
struct CToggle
{
    int id;
    std::uint32_t bit;
    CGate gate;
};

// The one table behind binding, running and updating the display switches: a new row is enough to
// get all three. Ids must be unique, because FindToggle returns the first match; the order of the
// rows has no other effect.
constexpr CToggle kToggles[] = {
    {2022, DisplayFlags::kAxes, CGate::DataBounds},
    {2023, DisplayFlags::kBoundingBox, CGate::DataBounds},
    {2025, DisplayFlags::kPrincipalAxes, CGate::DataBounds},
    {2026, DisplayFlags::kKnots, CGate::Landmarks},
    {2027, DisplayFlags::kCurvesAndPatches, CGate::Landmarks},
    {2048, DisplayFlags::kOntoSurface, CGate::Always},
    {2036, DisplayFlags::kSemiPoints, CGate::Landmarks},
    {2037, DisplayFlags::kNormals, CGate::Landmarks},
    {2090, DisplayFlags::kDimensions, CGate::Always},
    {2091, DisplayFlags::kViewDependentDimensions, CGate::Always},
    {2028, DisplayFlags::kSurface, CGate::Always},
    {2024, DisplayFlags::kWire, CGate::Always},
    {2029, DisplayFlags::kTransparent, CGate::Always},
    {2031, DisplayFlags::kColor, CGate::Always},
    {2038, DisplayFlags::kCurvatureColoring, CGate::Always},
    {2039, DisplayFlags::kPatchColoring, CGate::CurvesShown},
    {2086, DisplayFlags::kSuggestiveContours, CGate::Always},
    {2033, DisplayFlags::kMorphedSurface, CGate::Always},
    {2034, DisplayFlags::kNoAlignment, CGate::Always},
};

constexpr int kShowDataBounds = 2043;
constexpr int kShowLandmarks = 2041;
// The five ids must stay consecutive and in the order of DisplayFlags::kFontBits, since the size
// index is the id minus this value: 2162 gives index 2.
constexpr int kFontFirst = 2160;     // Biggest .. Smallest: 2160 .. 2164
// Needs the same consecutive order as the font ids. This range must also stay below kFontFirst,
// because the size handlers tell the two groups apart by that border alone.
constexpr int kLandmarkFirst = 2153; // Biggest .. Smallest: 2153 .. 2157
constexpr int kBiggerFont = 2144;
constexpr int kSmallerFont = 2145;
// The two landmark step commands lie between the ranges, after 2157 and before 2160, so neither
// range binding catches them.
constexpr int kBiggerLandmarks = 2158;
constexpr int kSmallerLandmarks = 2159;
constexpr int kJoinPoints = 2055;
constexpr int kDeletePoints = 2056;
constexpr int kSplitPoints = 2057;
constexpr int kDefinePlane = 2125;
constexpr int kShowSagittal = 2126;
constexpr int kShowAxial = 2127;
constexpr int kShowCoronal = 2128;
constexpr int kChangeOpacity = 2077;
constexpr int kSpinningFriction = 2081;

// Tool command -> edit mode.
constexpr std::pair<int, int> kTools[] = {{2051, EditMode::kSinglePoint},  {2052, EditMode::kCurve},
                                          {2053, EditMode::kPatch},        {2152, EditMode::kFlexiblePatch},
                                          {2054, EditMode::kSelectPoints}, {2087, EditMode::kDimension}};

// The pointer refers to the constant table and stays valid for the life of the program; an id
// without a row gives null.
const CToggle* FindToggle(int id)
{
    for (const CToggle& toggle : kToggles)
        if (toggle.id == id)
            return &toggle;
    return nullptr;
}

// Returns -1 for a command that is not a tool, which OnTool takes as a sign to leave the current
// mode alone.
int ToolMode(int id)
{
    for (const auto& [command, mode] : kTools)
        if (command == id)
            return mode;
    return -1;
}

// The index (0 biggest .. 4 smallest) of the set bit of a size group; -1 when none is set.
int SizeIndex(std::uint32_t flags, const std::array<std::uint32_t, 5>& bits)
{
    // The search starts at the biggest size, so if more than one bit of the group were set, the
    // bigger size would be reported.
    for (int k = 0; k < 5; ++k)
        if ((flags & bits[k]) != 0)
            return k;
    return -1;
}

// Clears all five bits of the group before setting one, so exactly one size remains and flags
// outside the group are kept. If bits[3] was set and index is 1, the result has bits[1] and no
// longer bits[3]. The index is not checked here; callers must pass 0 to 4.
std::uint32_t ChooseSize(std::uint32_t flags, const std::array<std::uint32_t, 5>& bits, int index)
{
    for (const std::uint32_t bit : bits)
        flags &= ~bit;
    return flags | bits[index];
}

// Reference-plane kind of a Show command.
int PlaneKind(int id)
{
    // Gives 1 for axial, 2 for sagittal and 3 for any other id, which in practice is coronal. Zero
    // is left free because ShowReferencePlane is called with 0 when no plane is to be shown.
    return id == kShowAxial ? 1 : id == kShowSagittal ? 2 : 3;
}
} // namespace

// Connects the commands at run time and pairs each with an update handler. The ids come from the
// tables and constants above, so a handler shared by several commands must find out from the event
// id which one was meant.
void CRegistrationView::BindDisplayCommands()
{
    for (const CToggle& toggle : kToggles)
    {
        Bind(wxEVT_MENU, &CRegistrationView::OnDisplayToggle, this, toggle.id);
        Bind(wxEVT_UPDATE_UI, &CRegistrationView::OnUpdateDisplayToggle, this, toggle.id);
    }
    for (const int id : {kShowDataBounds, kShowLandmarks})
    {
        Bind(wxEVT_MENU, &CRegistrationView::OnMasterSwitch, this, id);
        Bind(wxEVT_UPDATE_UI, &CRegistrationView::OnUpdateMasterSwitch, this, id);
    }
    // Both ends of a bound range are included, so this covers 2153 to 2157, and the font range
    // below covers 2160 to 2164.
    Bind(wxEVT_MENU, &CRegistrationView::OnSizeChoice, this, kLandmarkFirst, kLandmarkFirst + 4);
    Bind(wxEVT_UPDATE_UI, &CRegistrationView::OnUpdateSizeChoice, this, kLandmarkFirst, kLandmarkFirst + 4);
    Bind(wxEVT_MENU, &CRegistrationView::OnSizeChoice, this, kFontFirst, kFontFirst + 4);
    Bind(wxEVT_UPDATE_UI, &CRegistrationView::OnUpdateSizeChoice, this, kFontFirst, kFontFirst + 4);
    for (const int id : {kBiggerFont, kSmallerFont, kBiggerLandmarks, kSmallerLandmarks})
    {
        Bind(wxEVT_MENU, &CRegistrationView::OnSizeStep, this, id);
        Bind(wxEVT_UPDATE_UI, &CRegistrationView::OnUpdateSizeStep, this, id);
    }
    for (const auto& [id, mode] : kTools)
    {
        Bind(wxEVT_MENU, &CRegistrationView::OnTool, this, id);
        Bind(wxEVT_UPDATE_UI, &CRegistrationView::OnUpdateTool, this, id);
    }
    for (const int id : {kJoinPoints, kSplitPoints, kDeletePoints})
    {
        Bind(wxEVT_MENU, &CRegistrationView::OnPointCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &CRegistrationView::OnUpdatePointCommand, this, id);
    }
    for (const int id : {kDefinePlane, kShowAxial, kShowSagittal, kShowCoronal})
    {
        Bind(wxEVT_MENU, &CRegistrationView::OnPlaneCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &CRegistrationView::OnUpdatePlaneCommand, this, id);
    }
    Bind(wxEVT_MENU, &CRegistrationView::OnChangeOpacity, this, kChangeOpacity);
    Bind(wxEVT_UPDATE_UI, &CRegistrationView::OnUpdateChangeOpacity, this, kChangeOpacity);
    Bind(wxEVT_MENU, &CRegistrationView::OnViewSpinningFriction, this, kSpinningFriction);
    Bind(wxEVT_UPDATE_UI, &CRegistrationView::OnUpdateViewSpinningFriction, this, kSpinningFriction);
}

void CRegistrationView::OnDisplayToggle(wxCommandEvent& event)
{
    const CToggle* toggle = FindToggle(event.GetId());
    if (toggle == nullptr)
        return;
    // Declared outside the if so that the busy cursor lasts until the function returns and thus
    // covers the flag change below.
    std::unique_ptr<wxBusyCursor> wait;
    if (toggle->bit == DisplayFlags::kOntoSurface)
        wait = std::make_unique<wxBusyCursor>();
    ToggleDisplayFlag(toggle->bit);
    // The bit is read after the toggle, so a clear bit means that transparency was just switched
    // off. The opacity dialog is hidden with it, since its own command is enabled only while
    // transparency is on.
    if (toggle->bit == DisplayFlags::kTransparent && (m_displayFlags & DisplayFlags::kTransparent) == 0 &&
        m_opacityDialog)
        m_opacityDialog->Hide();
}

void CRegistrationView::OnUpdateDisplayToggle(wxUpdateUIEvent& event)
{
    const CToggle* toggle = FindToggle(event.GetId());
    if (toggle == nullptr || m_paneA == nullptr)
        return;
    // Pane A's state decides for the whole view. The tick is set apart from the gate, so a switch
    // that is greyed out still shows whether its bit is set.
    bool enabled = true;
    if (toggle->gate == CGate::DataBounds)
        enabled = m_paneA->AreDataBoundsShown();
    else if (toggle->gate == CGate::Landmarks)
        enabled = m_paneA->AreLandmarksShown();
    else if (toggle->gate == CGate::CurvesShown)
        enabled = (m_displayFlags & DisplayFlags::kCurvesAndPatches) != 0;
    event.Enable(enabled);
    event.Check((m_displayFlags & toggle->bit) != 0);
}

// Flips the data bounds or the landmarks in all live panes. The new state is worked out once from
// pane A and then given to each pane, so panes that differed end up alike: if A shows landmarks
// and another pane does not, both hide them.
void CRegistrationView::OnMasterSwitch(wxCommandEvent& event)
{
    if (m_paneA == nullptr)
        return;
    const bool bounds = event.GetId() == kShowDataBounds;
    const bool show = !(bounds ? m_paneA->AreDataBoundsShown() : m_paneA->AreLandmarksShown());
    for (CRegistrationWindow* pane : GetLivePanes())
    {
        if (bounds)
            pane->SetShowDataBounds(show);
        else
            pane->SetShowLandmarks(show);
        pane->Refresh(false);
    }
}

void CRegistrationView::OnUpdateMasterSwitch(wxUpdateUIEvent& event)
{
    event.Enable(m_paneA != nullptr);
    if (m_paneA != nullptr)
        event.Check(event.GetId() == kShowDataBounds ? m_paneA->AreDataBoundsShown()
                                                     : m_paneA->AreLandmarksShown());
}

// Id 2161 is a font choice with index 1, and 2154 is a landmark choice with index 1. The bound
// ranges keep the index within 0 to 4, as ChooseSize requires.
void CRegistrationView::OnSizeChoice(wxCommandEvent& event)
{
    const bool font = event.GetId() >= kFontFirst;
    const int index = event.GetId() - (font ? kFontFirst : kLandmarkFirst);
    m_displayFlags =
        ChooseSize(m_displayFlags, font ? DisplayFlags::kFontBits : DisplayFlags::kLandmarkBits, index);
    ApplyDisplayFlags();
}

void CRegistrationView::OnUpdateSizeChoice(wxUpdateUIEvent& event)
{
    const bool font = event.GetId() >= kFontFirst;
    const int index = event.GetId() - (font ? kFontFirst : kLandmarkFirst);
    event.Enable(true);
    // When no bit of the group is set, SizeIndex gives -1, which matches no entry, so none is
    // ticked.
    event.Check(SizeIndex(m_displayFlags, font ? DisplayFlags::kFontBits : DisplayFlags::kLandmarkBits) ==
                index);
}

// Moves the font or landmark size by one place within its group and applies the flags to the view.
void CRegistrationView::OnSizeStep(wxCommandEvent& event)
{
    const int id = event.GetId();
    const auto& bits =
        id == kBiggerFont || id == kSmallerFont ? DisplayFlags::kFontBits : DisplayFlags::kLandmarkBits;
    // Index 0 is the biggest size, so going bigger means stepping down: from index 2, bigger gives
    // 1 and smaller gives 3.
    const int step = id == kBiggerFont || id == kBiggerLandmarks ? -1 : 1;
    const int index = SizeIndex(m_displayFlags, bits);
    // The test of index itself is needed as well as the range test: with no size set, index is -1,
    // and a step of +1 would give 0 and pick the biggest size.
    if (index < 0 || index + step < 0 || index + step > 4)
        return;
    m_displayFlags = ChooseSize(m_displayFlags, bits, index + step);
    ApplyDisplayFlags();
}

void CRegistrationView::OnUpdateSizeStep(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    const auto& bits =
        id == kBiggerFont || id == kSmallerFont ? DisplayFlags::kFontBits : DisplayFlags::kLandmarkBits;
    const int step = id == kBiggerFont || id == kBiggerLandmarks ? -1 : 1;
    const int index = SizeIndex(m_displayFlags, bits);
    // The same condition under which OnSizeStep acts, so the entry is greyed out at either end of
    // the scale. The two must be changed together.
    event.Enable(index >= 0 && index + step >= 0 && index + step <= 4);
}

// Sets the edit mode in panes A and B, the two mesh panes, and ends the base plane tool, so that
// it does not stay active beside the newly chosen one.
void CRegistrationView::SelectTool(int mode)
{
    for (CMeshDataRegistrationWindow* pane : {m_paneA, m_paneB})
        if (pane != nullptr)
            pane->SetEditMode(mode);
    EndBasePlaneTool();
    // Refreshes menu and button states at once, through all child windows, instead of waiting for
    // the next idle update.
    if (wxWindow* top = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr)
        top->UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

// Clears the defining state in all live panes, not only the focused one, because the tool may have
// been started in another pane.
void CRegistrationView::EndBasePlaneTool()
{
    for (CRegistrationWindow* pane : GetLivePanes())
        pane->SetDefiningBasePlane(false);
    // The status line is emptied only if it still holds the base plane tool's words, so a message
    // shown since by something else is kept.
    if (IsBasePlaneToolText(GetStatusText()))
        ShowStatusText("");
}

void CRegistrationView::OnTool(wxCommandEvent& event)
{
    const int mode = ToolMode(event.GetId());
    if (mode >= 0)
        SelectTool(mode);
}

void CRegistrationView::OnUpdateTool(wxUpdateUIEvent& event)
{
    event.Enable(true);
    // Pane A can speak for both mesh panes because SelectTool gives them the same mode.
    event.Check(m_paneA != nullptr && m_paneA->GetEditMode() == ToolMode(event.GetId()));
}

// Works on the mesh pane that has the focus and does nothing without one. The last branch needs no
// id test, because only the join, split and delete commands are bound to this handler.
void CRegistrationView::OnPointCommand(wxCommandEvent& event)
{
    CMeshDataRegistrationWindow* pane = GetFocusedMeshPane();
    if (pane == nullptr)
        return;
    if (event.GetId() == kJoinPoints)
        pane->JoinSelectedPoints();
    else if (event.GetId() == kSplitPoints)
        pane->SplitSelectedPoints();
    else
        pane->DeleteSelectedPoints();
}

void CRegistrationView::OnUpdatePointCommand(wxUpdateUIEvent& event)
{
    const CMeshDataRegistrationWindow* pane = GetFocusedMeshPane();
    if (pane == nullptr)
    {
        event.Enable(false);
        return;
    }
    // Each command asks the pane its own question, so with the same selection one of them can be
    // enabled while another is not.
    event.Enable(event.GetId() == kJoinPoints    ? pane->CanJoinSelectedPoints()
                 : event.GetId() == kSplitPoints ? pane->CanSplitSelectedPoints()
                                                 : pane->CanDeleteSelectedPoints());
}

// Handles both the switch for the define tool and the three commands that show a reference plane.
// A second choice of the same command undoes the first.
void CRegistrationView::OnPlaneCommand(wxCommandEvent& event)
{
    CMeshDataRegistrationWindow* pane = GetFocusedMeshPane();
    if (pane == nullptr)
        return;
    if (event.GetId() == kDefinePlane)
    {
        // Must be read before EndBasePlaneTool, which clears the flag in all panes. Read
        // afterwards it would always come out true, and the command could no longer switch the
        // tool off.
        const bool start = !pane->IsDefiningBasePlane();
        // Ending the tool everywhere first leaves at most one pane defining a plane, and removes
        // the old status words before new ones are shown.
        EndBasePlaneTool();
        pane->SetDefiningBasePlane(start);
        // Takes away any reference plane shown in this pane, whether the tool is starting or
        // stopping.
        pane->ShowReferencePlane(0);
        // The tool says its gesture as it starts; its words go when it ends.
        if (start && pane->GetMeshData() != nullptr)
            ShowStatusText(DescribeBasePlaneTool(pane->GetMeshData()->GetLandmarks()));
    }
    else
    {
        const int kind = PlaneKind(event.GetId());
        // One plane is asked for at a time. With axial (1) shown, choosing axial again passes 0
        // and hides it, while choosing coronal passes 3 and shows that instead.
        pane->ShowReferencePlane(pane->IsReferencePlaneShown(kind) ? 0 : kind);
        EndBasePlaneTool();
    }
    pane->Refresh(false);
}

void CRegistrationView::OnUpdatePlaneCommand(wxUpdateUIEvent& event)
{
    const CMeshDataRegistrationWindow* pane = GetFocusedMeshPane();
    if (pane == nullptr)
    {
        event.Enable(false);
        event.Check(false);
        return;
    }
    if (event.GetId() == kDefinePlane)
    {
        event.Enable(pane->CanDefineBasePlane());
        event.Check(pane->IsDefiningBasePlane());
        return;
    }
    // A plane can be shown only once the pane has a complete base plane, whereas the define
    // command above has its own condition.
    event.Enable(pane->HasCompleteBasePlane());
    event.Check(pane->IsReferencePlaneShown(PlaneKind(event.GetId())));
}

// Keeps the value in the view as well as handing it to the live panes, and redraws each one. The
// value is passed on as given, without a range check.
void CRegistrationView::SetOpacity(float opacity)
{
    m_opacity = opacity;
    for (CRegistrationWindow* pane : GetLivePanes())
    {
        pane->SetOpacity(opacity);
        pane->Refresh(false);
    }
}

void CRegistrationView::OnChangeOpacity(wxCommandEvent& /*event*/)
{
    // The dialog is made on first use and then reused. It is hidden right after creation so that
    // the toggle below, which reverses the current state, opens it on the first call.
    if (!m_opacityDialog)
    {
        m_opacityDialog = new CTransparencyDialog(GetFrame(), this);
        m_opacityDialog->Hide();
    }
    m_opacityDialog->Show(!m_opacityDialog->IsShown());
}

// Enabled only while the transparency bit is set, the same bit whose clearing makes
// OnDisplayToggle hide the dialog.
void CRegistrationView::OnUpdateChangeOpacity(wxUpdateUIEvent& event)
{
    event.Enable((m_displayFlags & DisplayFlags::kTransparent) != 0);
    event.Check(m_opacityDialog && m_opacityDialog->IsShown());
}

void CRegistrationView::OnViewSpinningFriction(wxCommandEvent& /*event*/)
{
    if (m_paneA == nullptr)
        return;
    // The new setting is the reverse of pane A's and goes to all live panes, so trackballs that
    // differed are brought into line.
    const bool friction = !m_paneA->GetTrackball().GetFriction();
    for (CRegistrationWindow* pane : GetLivePanes())
        pane->GetTrackball().SetFriction(friction);
}

void CRegistrationView::OnUpdateViewSpinningFriction(wxUpdateUIEvent& event)
{
    event.Enable(m_paneA != nullptr);
    // The null test must stand before the trackball is read, because this handler also runs when
    // there is no pane A; the entry is then disabled and unticked.
    event.Check(m_paneA != nullptr && m_paneA->GetTrackball().GetFriction());
}
