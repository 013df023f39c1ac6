/*
 * Builds the window of one open project, keeps its three panes laid out, and turns slider
 * positions into morph requests for pane C. OnCreate gets the frame and child windows through the
 * creation hooks, lends the document's two specimens to panes A and B, lays everything out and
 * then asks for the first morph; OnClose undoes this in a strict order. Pane pointers are raw and
 * become null when their window dies, so code that may run late tests them first. The busy and
 * closing flags are shared state that holds morphs back, and ComputeMorph is where the request for
 * pane C is put together.
 */
#include "editor/ui/CRegistrationView.h"

#include "editor/DisplayFlags.h"
#include "editor/ui/CRegistrationDocument.h"
#include "editor/ui/CSplitterChildFrame.h"
#include "editor/ui/CViewRetrodeformation.h"
#include "editor/ui/ProjectHints.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "editor/ui/panes/CMeshPaneLandmarks.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "toolbox/CProgressManager.h"
#include "views/BuildMeshColorsMenu.h"
#include "views/CHaptics.h"
#include "views/CApplicationServices.h"
#include "views/CreateHapticsDevice.h"
#include "editor/ui/CDatabaseTreeView.h"

#include <filesystem>

wxIMPLEMENT_DYNAMIC_CLASS(CRegistrationView, CQuorlCommonView);

namespace
{
const wxColour kBackground(196, 196, 196);
} // namespace

// The haptics object made here belongs to the view; ResetPanes lends it to the panes that do not
// get the application's device.
CRegistrationView::CRegistrationView()
    : m_displayFlags(DisplayFlags::kViewDefault), m_clipboardMesh(1), m_haptics(CreateHapticsDevice(0))
{
    BindDisplayCommands();
    Bind(wxEVT_UPDATE_UI, &CRegistrationView::OnUpdateRecord, this, kRecord);
}

CRegistrationView::~CRegistrationView()
{
    CloseEvolutionaryTree();
    // The record thread must be gone before this view (the common view's destructor stops only its own
    // part of a capture).
    StopRecording();
    // A pane window can outlive this view, and its destroy event would then call a handler on a
    // deleted object. Panes already gone are null here and need no unbinding.
    for (CMeshDataRegistrationWindow* pane : {m_paneA, m_paneB})
        if (pane != nullptr)
            pane->Unbind(wxEVT_DESTROY, &CRegistrationView::OnPaneDestroyed, this);
    // The weak reference empties itself when pane C's window goes, so it is tested before the raw
    // pointer is used.
    if (m_paneCAlive)
        m_paneC->Unbind(wxEVT_DESTROY, &CRegistrationView::OnPaneDestroyed, this);
}

// Destroy events are command events and also climb up from a pane's own child windows. The sender
// is therefore compared with each pane, so that a dying child does not make the view forget a
// living pane.
void CRegistrationView::OnPaneDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() == m_paneA)
        m_paneA = nullptr;
    if (event.GetEventObject() == m_paneB)
        m_paneB = nullptr;
    // The record thread uses pane C: it ends first. Then the view forgets pane C as it does A and B.
    if (event.GetEventObject() == m_paneC)
    {
        StopRecording();
        m_paneC = nullptr;
    }
}

CRegistrationDocument* CRegistrationView::GetRegistrationDocument() const
{
    return dynamic_cast<CRegistrationDocument*>(GetDocument());
}

CDatabaseTreeView* CRegistrationView::GetTreeView() const
{
    // The cast holds because CreateViewFrame stores nothing but a CSplitterChildFrame in this weak
    // reference. Once the frame is destroyed the reference is null, and so is the answer.
    auto* frame = static_cast<CSplitterChildFrame*>(m_splitterFrame.get());
    return frame ? frame->GetTreeView() : nullptr;
}

// Needs the program's top window to be an MDI parent; otherwise no frame is made, m_splitterFrame
// stays empty and OnCreate refuses to go on.
wxFrame* CRegistrationView::CreateViewFrame(wxDocument* document)
{
    auto* parent = dynamic_cast<wxMDIParentFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    if (parent == nullptr)
        return nullptr;
    auto* frame = new CSplitterChildFrame(document, this, parent, document->GetUserReadableName());
    m_splitterFrame = frame;
    return frame;
}

// The panes sit in a client window of their own, while the slider is a child of the surrounding
// panel, beside the progress bar it shares the strip with. Hence two size handlers: the client's
// lays out the panes, the panel's places the slider.
wxWindow* CRegistrationView::CreateViewWindow(wxWindow* parent)
{
    auto* client = new wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN);
    client->SetBackgroundColour(kBackground);
    m_client = client;
    CreatePanes(client);
    // The slider starts in the middle, so the first morph OnCreate asks for is at t = 0.5.
    m_morphSlider = new wxSlider(parent, kMorphSlider, 50, 0, 100);
    m_morphSlider->SetPageSize(5);
    m_morphSlider->Bind(wxEVT_SLIDER, &CRegistrationView::OnMorphSlider, this);
    client->Bind(wxEVT_SIZE, &CRegistrationView::OnClientSize, this);
    parent->Bind(wxEVT_SIZE, &CRegistrationView::OnPanelSize, this);
    return client;
}

void CRegistrationView::CreatePanes(wxWindow* client)
{
    const char* captions[] = {"A", "B", "C"};
    for (int pane = 0; pane < 3; ++pane)
    {
        // Adding the index to the first id relies on kButtonA, kButtonB and kButtonC being
        // consecutive. The position is off the client until RecalcLayout places the button.
        m_buttons[pane] =
            new wxButton(client, kButtonA + pane, captions[pane], wxPoint(-20, -20), wxSize(30, 30));
        m_buttons[pane]->Bind(wxEVT_BUTTON, &CRegistrationView::OnCaptionButton, this);
        if (pane == 0)
            m_paneA = new CMeshDataRegistrationWindow(client, kPaneA, "A");
        else if (pane == 1)
            m_paneB = new CMeshDataRegistrationWindow(client, kPaneB, "B");
        else
            m_paneC = new CPointSetRegistrationWindow(client, kPaneC, "Primary");
    }
    for (int pane = 0; pane < 3; ++pane)
    {
        GetPane(pane)->SetOpacity(m_opacity);
        // All three panes get the address of one mesh held by this view, so they share a single
        // clipboard.
        GetPane(pane)->SetClipboardMesh(&m_clipboardMesh);
        // A pane takes the focus when the user clicks it (or its caption button): orientation files act on it.
        GetPane(pane)->Bind(wxEVT_SET_FOCUS,
                            [this, pane](wxFocusEvent& event)
                            {
                                m_chosenPane = pane;
                                event.Skip();
                            });
    }
    // The panes may go before this view (with the main frame): the view then forgets them.
    m_paneA->Bind(wxEVT_DESTROY, &CRegistrationView::OnPaneDestroyed, this);
    m_paneB->Bind(wxEVT_DESTROY, &CRegistrationView::OnPaneDestroyed, this);
    m_paneC->Bind(wxEVT_DESTROY, &CRegistrationView::OnPaneDestroyed, this);
    m_paneCAlive = m_paneC;
    // The panes' messages are command events, which climb from a child to its parent: one binding
    // on the client serves all three panes.
    client->Bind(EVT_PANE_LANDMARKS_CHANGED, [this](wxCommandEvent&) { OnLandmarksChanged(); });
    client->Bind(EVT_PANE_SEARCH_PENDING, [this](wxCommandEvent&) { ShowSearchWait(); });
    client->Bind(EVT_PANE_READ_ONLY_EDIT, [this](wxCommandEvent&) { OnReadOnlyEdit(); });
    client->Bind(EVT_PANE_STATUS_TEXT,
                 [this](wxCommandEvent& event) { ShowStatusText(event.GetString().utf8_string()); });
    client->Bind(EVT_PANE_SET_EDIT_MODE, [this](wxCommandEvent& event) { OnSetEditMode(event.GetInt()); });
    client->Bind(EVT_PANE_TOGGLE_DISPLAY_FLAG, [this](wxCommandEvent& event)
                 { ToggleDisplayFlag(static_cast<std::uint32_t>(event.GetInt())); });
    // Colour components run from 0 to 1, so 8-bit values are divided by 255: 156 becomes about
    // 0.61.
    m_paneA->SetMeshColor(1.0f, 156.0f / 255.0f, 119.0f / 255.0f);
    m_paneB->SetMeshColor(175.0f / 255.0f, 198.0f / 255.0f, 224.0f / 255.0f);
    ConnectPrimitiveDialogs(client);
}

// The base call comes first because it creates the panes through CreateViewWindow; everything
// below uses them without a null test. A false answer means there is no usable project or frame.
bool CRegistrationView::OnCreate(wxDocument* document, long flags)
{
    if (!CQuorlCommonView::OnCreate(document, flags))
        return false;
    CRegistrationDocument* project = GetRegistrationDocument();
    if (project == nullptr || !m_splitterFrame)
        return false;
    // The specimens stay the document's property. OnClose sets these pointers to null before the
    // document goes.
    m_paneA->SetMeshData(&project->GetMeshDataA());
    m_paneB->SetMeshData(&project->GetMeshDataB());
    m_paneA->SetBounds(m_paneA->ComputeSpecimenBounds());
    m_paneB->SetBounds(m_paneB->ComputeSpecimenBounds());
    const auto& extent = project->GetExtent();
    m_paneC->SetBounds({extent[0], extent[1], extent[2], extent[3], extent[4], extent[5]});
    for (int pane = 0; pane < 3; ++pane)
        GetPane(pane)->SetEditMode(0);
    ResetPanes();
    ApplyDisplayFlags();
    static_cast<CSplitterChildFrame*>(m_splitterFrame.get())->Split(GetViewPanel());
    // The strip is laid out again when its status text changes: the slider follows the bar then too.
    if (wxWindow* bar = GetViewPanel()->FindWindow(kProgressBarId))
        bar->Bind(wxEVT_SIZE,
                  [this](wxSizeEvent& event)
                  {
                      // PlaceSlider resizes the bar and so can bring this event back. It measures
                      // up to the Cancel button, not the bar's present width, so the repeat finds
                      // the same size and the chain ends.
                      event.Skip();
                      CallAfter(&CRegistrationView::PlaceSlider);
                  });
    if (CDatabaseTreeView* tree = GetTreeView())
        tree->SetOwnerView(this);
    // The layout must come before the morph, which is computed without touching the layout.
    RecalcLayout();
    ShowMorphAtSlider();
    return true;
}

bool CRegistrationView::OnClose(bool deleteWindow)
{
    // Set before anything is torn down, so that a pair change or the end of a task during closing
    // asks for no new morph. It is taken back if the base class refuses to close.
    m_closing = true;
    // Pane C lets go of the tree's loader while it still exists; the workers are joined first.
    CloseEvolutionaryTree();
    // The frame goes below, once the tree has let go of the document.
    if (!CQuorlCommonView::OnClose(false))
    {
        m_closing = false;
        return false;
    }
    DestroyPrimitiveDialogs();
    // The document and this view go next; the panes write their landmarks and let go of the document now
    // (a pane destroyed later writes nothing more).
    for (CMeshDataRegistrationWindow* pane : {m_paneA, m_paneB})
        if (pane != nullptr)
        {
            // Writing has to come before the specimen is taken away, since the landmarks are
            // stored for that specimen.
            pane->WritePaneLandmarks();
            pane->SetMeshData(nullptr);
        }
    // The tree forgets the document and drops its items before its window goes: the box it may show needs
    // an owner that stays, the program's main window.
    if (CDatabaseTreeView* tree = GetTreeView())
        tree->DetachAndClear(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    if (deleteWindow && GetFrame())
    {
        // The view forgets the frame at once, so nothing reaches the dying window through it
        // afterwards.
        GetFrame()->Destroy();
        SetFrame(nullptr);
    }
    return true;
}

void CRegistrationView::CancelTasks()
{
    CQuorlCommonView::CancelTasks();
    if (CDatabaseTreeView* tree = GetTreeView())
        tree->WaitForWorkers();
    // Tested directly, because the getter would create the object just to cancel it.
    if (m_retrodeformation)
        m_retrodeformation->CancelAndWait();
}

// Any index other than 0 or 1 gives pane C. The result can be null, so callers that may run after
// a pane is gone must test it.
CRegistrationWindow* CRegistrationView::GetPane(int pane) const
{
    if (pane == 0)
        return m_paneA;
    if (pane == 1)
        return m_paneB;
    return m_paneC;
}

std::vector<CRegistrationWindow*> CRegistrationView::GetLivePanes() const
{
    std::vector<CRegistrationWindow*> panes;
    for (int pane = 0; pane < 3; ++pane)
        if (CRegistrationWindow* window = GetPane(pane))
            panes.push_back(window);
    return panes;
}

// A pane that is gone counts as not loading. A search still being built blocks just as a load
// does.
bool CRegistrationView::IsBlocked() const
{
    return m_busy || (m_paneA && (m_paneA->IsLoading() || m_paneA->IsSearchPending())) ||
           (m_paneB && (m_paneB->IsLoading() || m_paneB->IsSearchPending()));
}

CMeshDataRegistrationWindow* CRegistrationView::GetFocusedMeshPane() const
{
    const wxWindow* focus = wxWindow::FindFocus();
    if (focus != nullptr && focus == m_paneA)
        return m_paneA;
    if (focus != nullptr && focus == m_paneB)
        return m_paneB;
    return nullptr;
}

bool CRegistrationView::GetMeshColorSets(CMeshColorSetList& list) const
{
    const CMeshDataRegistrationWindow* pane = GetFocusedMeshPane();
    // The loading test comes before the mesh is read, because a load worker may be filling that
    // mesh. On each false answer the caller's list is left untouched.
    if (pane == nullptr || pane->GetMeshData() == nullptr || pane->IsLoading())
        return false;
    const CMesh& mesh = pane->GetMeshData()->GetMesh();
    if (mesh.GetVertexCount() == 0 || mesh.GetColorSetCount() == 0)
        return false;
    list.names.clear();
    for (int k = 0; k < mesh.GetColorSetCount(); ++k)
    {
        CMesh::ColorSet set;
        std::string name;
        mesh.GetColorSet(k, set, name);
        list.names.push_back(name);
    }
    list.current = mesh.GetCurrentColorSet();
    return true;
}

void CRegistrationView::ToggleDisplayFlag(std::uint32_t bit)
{
    m_displayFlags ^= bit;
    ApplyDisplayFlags();
}

void CRegistrationView::ApplyDisplayFlags()
{
    for (CRegistrationWindow* pane : GetLivePanes())
    {
        // Panes hold their own copy of the flags, so a change of m_displayFlags shows only after
        // this loop has run.
        pane->SetDisplayFlags(m_displayFlags);
        pane->Refresh(false);
    }
}

// Goes by slot, not by pane letter, because the haptics depend on the place: the pane in the main
// slot gets the application's device, the other two the view's own. Without application services
// all three get the view's own. Run it again when another pane takes the main slot.
void CRegistrationView::ResetPanes()
{
    for (int slot = 0; slot < 3; ++slot)
    {
        CRegistrationWindow* pane = GetPane(m_layout.GetPane(static_cast<CPaneLayout::Slot>(slot)));
        if (pane == nullptr)
            continue;
        pane->GetTrackball().StopSpin();
        auto* app = CApplicationServices::Get();
        pane->SetHaptics(slot == CPaneLayout::kMain && app ? &app->GetHaptics() : m_haptics.get());
        pane->ShowReferencePlane(0);
        pane->SetPlaneOffset(0.0f);
    }
    // Also in a pane the new layout hides.
    EndBasePlaneTool();
}

void CRegistrationView::RecalcLayout()
{
    if (!m_client)
        return;
    const wxSize size = m_client->GetClientSize();
    for (int slot = 0; slot < 3; ++slot)
    {
        const auto which = static_cast<CPaneLayout::Slot>(slot);
        const int pane = m_layout.GetPane(which);
        const CPaneLayout::CSlotRects rects = m_layout.Compute(which, size.GetWidth(), size.GetHeight());
        const bool shown = m_layout.IsShown(which);
        // The button gets its new size before ShowCaption, which measures that width to decide how
        // much of the caption fits.
        m_buttons[pane]->SetSize(rects.button.x, rects.button.y, rects.button.width, rects.button.height);
        m_buttons[pane]->Show(shown);
        ShowCaption(pane);
        if (CRegistrationWindow* window = GetPane(pane))
        {
            window->SetSize(rects.pane.x, rects.pane.y, rects.pane.width, rects.pane.height);
            window->Show(shown);
        }
    }
}

void CRegistrationView::SetCaption(int pane, const wxString& caption)
{
    m_captions[pane] = caption;
    ShowCaption(pane);
}

// Works from the whole text in m_captions, never from the label, so a caption cut in a narrow
// layout comes back in full when the button grows. A button 124 wide leaves 100 for text; one of
// 24 or less leaves no room, and the caption is then set uncut.
void CRegistrationView::ShowCaption(int pane)
{
    wxButton* button = m_buttons[pane];
    if (button == nullptr)
        return;
    const wxString& caption = m_captions[pane];
    // The button's frame and padding take this much of its width beside the text.
    constexpr int kTextMargin = 24;
    const int room = button->GetSize().GetWidth() - kTextMargin;
    wxString shown = caption;
    if (room > 0)
    {
        wxClientDC dc(button);
        // The text must be measured in the button's font; the drawing context's own font could
        // give another width and a wrong cut.
        dc.SetFont(button->GetFont());
        shown = wxControl::Ellipsize(caption, dc, wxELLIPSIZE_END, room);
    }
    // A caption set anew lays the window out again, which redraws every pane: only a new one is set.
    if (button->GetLabel() != shown)
        button->SetLabel(shown);
    // Only a cut caption needs a tool tip; an empty one here means that an old tip is removed.
    const wxString tip = shown == caption ? wxString() : caption;
    if (button->GetToolTipText() != tip)
    {
        if (tip.empty())
            button->UnsetToolTip();
        else
            button->SetToolTip(tip);
    }
}

void CRegistrationView::ShowAllPanes()
{
    if (m_layout.ShowAll())
        RecalcLayout();
}

void CRegistrationView::OnClientSize(wxSizeEvent& event)
{
    event.Skip();
    RecalcLayout();
}

void CRegistrationView::OnPanelSize(wxSizeEvent& event)
{
    event.Skip();
    // The common view lays the strip out in its own size handler; the slider takes its right half after.
    CallAfter(&CRegistrationView::PlaceSlider);
}

// Splits the strip between bar and slider. With the bar at x = 10 and Cancel at x = 311 the room
// is 301 and half is 150: the bar becomes 149 wide, leaving a gap of one pixel, and the slider
// runs from 160 for 151 up to Cancel. The odd pixel goes to the slider.
void CRegistrationView::PlaceSlider()
{
    wxWindow* panel = GetViewPanel();
    wxWindow* bar = panel ? panel->FindWindow(kProgressBarId) : nullptr;
    if (bar == nullptr || !m_morphSlider)
        return;
    // The bar's room reaches Cancel whatever an earlier placing left of it: placing twice gives the same.
    wxWindow* cancel = panel->FindWindow(kCancelButtonId);
    const wxRect rect = bar->GetRect();
    const int room = cancel != nullptr ? std::max(cancel->GetRect().x - rect.x, 0) : rect.width;
    const int half = room / 2;
    bar->SetSize(rect.x, rect.y, std::max(half - 1, 0), rect.height);
    m_morphSlider->SetSize(rect.x + half, rect.y, room - half, rect.height);
}

void CRegistrationView::OnMorphSlider(wxCommandEvent& event)
{
    MorphTo(event.GetInt());
}

// Does nothing while the view is blocked, even if the user has already moved the slider;
// SetBusy(false) later lets pane C catch up with it.
void CRegistrationView::MorphTo(int position)
{
    if (m_paneA == nullptr || m_paneB == nullptr || m_paneC == nullptr || IsBlocked())
        return;
    // Setting the value from code sends no slider event, so this does not call back into
    // OnMorphSlider.
    if (m_morphSlider && m_morphSlider->GetValue() != position)
        m_morphSlider->SetValue(position);
    ShowAllPanes();
    ComputeMorph(position);
}

// Unlike MorphTo, this is held back only by the busy flag, not by a load or a pending search.
void CRegistrationView::ShowMorphAtSlider()
{
    if (m_paneA == nullptr || m_paneB == nullptr || m_paneC == nullptr || m_busy || !m_morphSlider)
        return;
    ComputeMorph(m_morphSlider->GetValue());
}

// Joins the stages a morph passes through: queued, waiting for a specimen's search, and running in
// pane C. Testing one alone would answer false between them.
bool CRegistrationView::IsMorphRequested() const
{
    return m_morphRequested || (m_paneA != nullptr && m_paneA->IsSearchPending()) ||
           (m_paneB != nullptr && m_paneB->IsSearchPending()) ||
           (m_paneC != nullptr && m_paneC->IsMorphRunning());
}

// Callers must have checked that all three panes exist; they are dereferenced here. Positions 0 to
// 100 become t from 0 to 1, so 25 gives 0.25. Without a document the project folder is empty.
void CRegistrationView::ComputeMorph(int position, bool quiet, bool catchUp, bool background)
{
    const std::filesystem::path project =
        GetDocument() != nullptr ? std::filesystem::path(GetDocument()->GetFilename().utf8_string())
                                 : std::filesystem::path();
    CProgressManager progress;
    InitProgressManager(progress);
    CPointSetRegistrationWindow::CMorphRequest request;
    request.t = static_cast<float>(position) / 100.0f;
    // A recording takes frames while the slider moves: the pair is only aligned, never warped.
    request.noWarp = m_recording;
    request.quiet = quiet;
    request.catchUp = catchUp;
    request.background = background;
    request.projectFolder = project.parent_path().string();
    request.database = GetProjectDatabase();
    // The progress manager is a local variable, so this pointer is valid only until ComputeMorph
    // returns.
    request.progress = &progress;
    m_paneC->ComputeMorph(*m_paneA, *m_paneB, request);
}

void CRegistrationView::FollowPairInPaneC()
{
    if (m_paneC == nullptr || m_closing)
        return;
    // Marked before the request, so that the queued morph already finds the pair changed when it
    // runs.
    m_paneC->MarkPairChanged();
    RequestMorphAtSlider(EMorphFollow::PairChanged);
}

void CRegistrationView::SetBusy(bool busy)
{
    // The flag is cleared before the request is made, because a morph is skipped while the view is
    // busy. It is a plain flag, not a counter: one call with false ends the busy state however
    // often it was set.
    m_busy = busy;
    if (!busy && m_paneC != nullptr && !m_closing)
        RequestMorphAtSlider(EMorphFollow::CatchUp);
}
