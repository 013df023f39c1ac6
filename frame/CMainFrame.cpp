/*
 * Builds the main MDI window and keeps it in step with the documents, the keyboard and a pinch
 * glove connection. Much of this is polled: each idle event refreshes the background, key
 * indicators, view-dependent menus and title, and each step compares with what is already shown
 * before changing it. Glove samples take another path: the client's callback stores the sample,
 * grows the calibration box while a calibration runs, and then tells the active view, which can
 * ask back for a hand pose. The glove client must be stopped while the frame and its views still
 * exist, because its callback holds a pointer to the frame.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/config.h>
#include <wx/docview.h>
#include <wx/utils.h>

#include "frame/CMainFrame.h"
#include "editor/ui/CRegistrationView.h"
#include "views/CQuorlCommonView.h"
#include "views/BuildMeshColorsMenu.h"

#include "views/BuildRenderMenu.h"
#include "frame/CConfigSettingsStore.h"
#include "frame/COptionsDialog.h"
#include "frame/CMdiClientHook.h"
#include "frame/CTessorelApp.h"
#include "views/CommandIds.h"
#include "frame/CreateMainMenuBar.h"
#include "frame/CreateMainToolBar.h"
#include "views/LoadResourceBitmap.h"
#include "frame/PinchGloveClient.h"
#include "platform/Reporter.h"
#include "platform/wx/ChosenFilePaths.h"

namespace
{

// The negative width makes field 0 take the space left over by the three fixed fields of 40
// pixels. UpdateKeyIndicators writes to fields 1 to 3, so a change in the number of fields has to
// be matched there.
constexpr int kStatusFieldWidths[] = {-1, 40, 40, 40};
constexpr int kProgramIconId = 128;

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CMainFrame, wxDocMDIParentFrame)
    EVT_SIZE(CMainFrame::OnSize)
    EVT_IDLE(CMainFrame::OnIdle)
    EVT_CLOSE(CMainFrame::OnCloseWindow)
    EVT_MENU_OPEN(CMainFrame::OnMenuOpen)
    EVT_DROP_FILES(CMainFrame::OnDropFiles)
    EVT_MENU(CommandId::AppExit, CMainFrame::OnExit)
    EVT_MENU(CommandId::Options, CMainFrame::OnOptions)
    EVT_MENU(CommandId::BlendMeshes, CMainFrame::OnBlendMeshes)
    EVT_MENU(CommandId::TreeProcessor, CMainFrame::OnTreeProcessor)
    EVT_MENU(CommandId::GloveConnect, CMainFrame::OnGloveConnect)
    EVT_MENU(CommandId::GloveCalibrate, CMainFrame::OnGloveCalibrate)
    EVT_MENU(CommandId::GloveReset, CMainFrame::OnGloveReset)
    EVT_MENU(CommandId::ViewToolBar, CMainFrame::OnToggleToolBar)
    EVT_MENU(CommandId::ViewStatusBar, CMainFrame::OnToggleStatusBar)
    EVT_UPDATE_UI(CommandId::GloveConnect, CMainFrame::OnUpdateGloveConnect)
    EVT_UPDATE_UI(CommandId::GloveCalibrate, CMainFrame::OnUpdateGloveCalibrate)
    EVT_UPDATE_UI(CommandId::GloveReset, CMainFrame::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(CommandId::Options, CMainFrame::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(CommandId::BlendMeshes, CMainFrame::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(CommandId::AppExit, CMainFrame::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(CommandId::ViewToolBar, CMainFrame::OnUpdateToolBar)
    EVT_UPDATE_UI(CommandId::ViewStatusBar, CMainFrame::OnUpdateStatusBar)
wxEND_EVENT_TABLE()
    // clang-format on

    CMainFrame::CMainFrame(CTessorelApp& app, wxDocManager* manager)
    : wxDocMDIParentFrame(manager, nullptr, wxID_ANY, "Tessorel", wxDefaultPosition, wxSize(1024, 768),
                          wxDEFAULT_FRAME_STYLE | wxFRAME_NO_WINDOW_MENU),
      m_app(app)
{
    // The icon is optional: when the bitmap does not load, the frame keeps its default icon and
    // construction goes on.
    const wxBitmap icon = LoadResourceBitmap(kProgramIconId, GetBitmapMaskColour());
    if (icon.IsOk())
    {
        wxIcon programIcon;
        programIcon.CopyFromBitmap(icon);
        SetIcon(programIcon);
    }
    wxMenuBar* menuBar = CreateMainMenuBar();
    SetMenuBar(menuBar);
    if (wxMenu* recent = FindRecentFilesMenu(*menuBar);
        recent != nullptr && manager->GetFileHistory() != nullptr)
    {
        // The menu has to be registered with the file history first; files opened later then
        // appear in it as well as those added here.
        manager->FileHistoryUseMenu(recent);
        manager->FileHistoryAddFilesToMenu(recent);
    }
    // The bars come before the layout, so that the client size measured there already leaves out
    // the space they take.
    CreateBars();
    m_background = new CMdiClientHook(this);
    LayoutClientArea();
    // The box gets its starting values before loading, because LoadSettings leaves the settings
    // untouched when there is no configuration object.
    m_settings.box.Reset();
    LoadSettings();
}

CMainFrame::~CMainFrame()
{
    // Covers a frame destroyed without a close event. After a normal close the client is already
    // gone and the call returns at once.
    StopGloveClient();
    if (wxDocManager* manager = GetDocumentManager();
        manager != nullptr && manager->GetFileHistory() != nullptr)
    {
        // The file history keeps a plain pointer to the menu, which dies with the frame's menu
        // bar. Without the removal, a later history update would reach a deleted menu.
        if (wxMenu* recent = FindRecentFilesMenu(*GetMenuBar()))
            manager->FileHistoryRemoveMenu(recent);
    }
}

void CMainFrame::CreateBars()
{
    wxToolBar* toolBar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxTB_DOCKABLE);
    CreateMainToolBar(*toolBar);
    CreateStatusBar(static_cast<int>(std::size(kStatusFieldWidths)));
    GetStatusBar()->SetStatusWidths(static_cast<int>(std::size(kStatusFieldWidths)), kStatusFieldWidths);
    SetStatusText("Ready", 0);
}

void CMainFrame::LayoutClientArea()
{
    // The MDI client window and the background get the same rectangle, so UpdateBackground can
    // switch between them by showing or hiding the background alone.
    const wxSize size = GetClientSize();
    if (wxWindow* client = GetClientWindow())
        client->SetSize(0, 0, size.GetWidth(), size.GetHeight());
    // The background is null until the constructor has made it, and a size event can arrive before
    // then, for example while the bars are created.
    if (m_background != nullptr)
        m_background->SetSize(0, 0, size.GetWidth(), size.GetHeight());
}

void CMainFrame::UpdateBackground()
{
    if (m_background == nullptr)
        return;
    // The background is wanted exactly when no document window is active. When it is already in
    // that state nothing is done, which avoids a layout and repaint on each idle event.
    const bool noDocumentWindow = GetActiveChild() == nullptr;
    if (noDocumentWindow == m_background->IsShown())
        return;
    m_background->Show(noDocumentWindow);
    if (noDocumentWindow)
    {
        // The background is laid out again and raised, since it shares its rectangle with the
        // client window and would otherwise be able to end up behind it.
        LayoutClientArea();
        m_background->Raise();
    }
}

void CMainFrame::UpdateKeyIndicators()
{
    wxStatusBar* statusBar = GetStatusBar();
    if (statusBar == nullptr || statusBar->GetFieldsCount() < 4)
        return;
    const struct
    {
        wxKeyCode key;
        const char* text;
    } indicators[] = {{WXK_CAPITAL, "CAP"}, {WXK_NUMLOCK, "NUM"}, {WXK_SCROLL, "SCRL"}};
    // Indicator i belongs in field i + 1, as field 0 holds the message text: NUM has index 1 and
    // goes to field 2. The text is set only when it differs, so idle time does not keep repainting
    // the bar.
    for (int i = 0; i < 3; ++i)
    {
        const wxString text = wxGetKeyState(indicators[i].key) ? indicators[i].text : "";
        if (statusBar->GetStatusText(i + 1) != text)
            statusBar->SetStatusText(text, i + 1);
    }
}

void CMainFrame::StopGloveClient()
{
    if (!m_gloveClient)
        return;
    // Streaming ends before the client is destroyed, and the views are told last, when
    // HasGloveClient already returns false. The last sample is kept, so GetHandPose still answers
    // after a disconnect.
    m_gloveClient->StopStreaming();
    m_gloveClient.reset();
    ForEachCommonView([](CQuorlCommonView& view) { view.StopPinchGlove(); });
}

void CMainFrame::ForEachCommonView(const std::function<void(CQuorlCommonView&)>& action)
{
    wxDocManager* manager = GetDocumentManager();
    if (manager == nullptr)
        return;
    for (wxDocument* document : manager->GetDocumentsVector())
        for (wxView* view : document->GetViewsVector())
            if (auto* commonView = dynamic_cast<CQuorlCommonView*>(view))
                action(*commonView);
}

void CMainFrame::LoadSettings()
{
    // The false argument keeps wxWidgets from creating a configuration object on demand. Without
    // an existing one, the current settings simply stay.
    if (wxConfigBase* config = wxConfigBase::Get(false))
    {
        const CConfigSettingsStore store(*config, "Settings");
        m_settings.Load(store);
    }
}

void CMainFrame::SaveSettings() const
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
    {
        CConfigSettingsStore store(*config, "Settings");
        m_settings.Save(store);
        // Flush writes the values out now instead of leaving them in memory until the
        // configuration object is destroyed.
        config->Flush();
    }
}

void CMainFrame::CompleteDynamicMenus()
{
    wxMenuBar* menuBar = GetMenuBar();
    if (menuBar == nullptr)
        return;
    for (size_t i = 0; i < menuBar->GetMenuCount(); ++i)
    {
        // The label is compared with its ampersand, ignoring case. The loop does not stop at the
        // first match, so each menu with this label is completed.
        if (!menuBar->GetMenuLabel(i).IsSameAs("&Project", false))
            continue;
        m_app.BuildPluginMenu(*menuBar->GetMenu(i));
        // The active view offers the colour sets of its focused mesh pane.
        wxDocManager* manager = GetDocumentManager();
        auto* view = dynamic_cast<CQuorlCommonView*>(manager ? manager->GetCurrentView() : nullptr);
        CMeshColorSetList colorSets;
        // The colour sets are passed on only when the view reports some; a null pointer stands for
        // both no suitable view and a view without sets.
        const bool hasSets = view != nullptr && view->GetMeshColorSets(colorSets);
        m_app.BuildMeshColorsMenu(*menuBar->GetMenu(i), hasSets ? &colorSets : nullptr);
    }
}

void CMainFrame::OnGloveSample(const PinchGloveSample& sample)
{
    // The sample is stored and the box grown before the view hears of it, so a GetHandPose call
    // made from the view's handler uses this sample and the current box.
    m_lastSample = sample;
    m_hasSample = true;
    if (m_calibrating)
        m_settings.box.Grow(sample.hands[0].position, sample.hands[1].position);
    // Only the active view follows the gloves: the others keep their last picture.
    wxDocManager* manager = GetDocumentManager();
    if (auto* view =
            dynamic_cast<CQuorlCommonView*>(manager != nullptr ? manager->GetCurrentView() : nullptr))
        view->OnPinchGloveData();
}

bool CMainFrame::GetHandPose(int hand, const std::array<float, 6>& target, CHandPose& pose) const
{
    // The range test also protects the array index below: a hand of -1 would become a huge number
    // in the cast.
    if ((hand != 0 && hand != 1) || !m_hasSample)
        return false;
    pose = ComputeHandPose(m_lastSample.hands[static_cast<std::size_t>(hand)], m_settings.box, target);
    return true;
}

void CMainFrame::OnSize(wxSizeEvent& /*event*/)
{
    // The event is not skipped, so the base frame's own size handler does not run and this layout
    // is the one that counts.
    LayoutClientArea();
}

void CMainFrame::OnIdle(wxIdleEvent& event)
{
    UpdateBackground();
    UpdateKeyIndicators();
    SyncActiveView();
    UpdateTitle();
    event.Skip();
}

void CMainFrame::OnCloseWindow(wxCloseEvent& event)
{
    // Skipping the event lets the base class go on to close the documents; until then the views
    // are still there to receive StopPinchGlove.
    StopGloveClient(); // before the documents close
    event.Skip();
}

void CMainFrame::OnMenuOpen(wxMenuEvent& event)
{
    // Only the "&Project" menu's own opening completes it: a submenu that opens is never rebuilt.
    wxMenu* menu = event.GetMenu();
    // A top-level menu has no parent, and a popup menu has no menu bar. The menu is looked up in
    // its own bar and compared by pointer, so another menu's opening does not pass.
    if (menu != nullptr && menu->GetParent() == nullptr && menu->GetMenuBar() != nullptr)
    {
        const int index = menu->GetMenuBar()->FindMenu("&Project");
        if (index != wxNOT_FOUND && menu->GetMenuBar()->GetMenu(static_cast<size_t>(index)) == menu)
            CompleteDynamicMenus();
    }
    event.Skip();
}

void CMainFrame::SyncActiveView()
{
    wxDocManager* manager = GetDocumentManager();
    wxView* view = manager != nullptr ? manager->GetCurrentView() : nullptr;
    // The weak reference turns null when its view is destroyed, so the pointer alone would miss
    // the closing of the last view: null would equal null. The flag is still true then and differs
    // from "no view", so the update goes ahead.
    if (view == m_menuView.get() && m_hasMenuView == (view != nullptr))
        return;
    // The text a finished task left in the status bar belongs to the project it ran in: another project
    // chosen or opened shows its own line, or none; once that project is closed the bar rests. The project
    // the text belongs to is followed by a weak reference, so that a moment without an active view (while
    // windows come and go) takes nothing away.
    auto* project = dynamic_cast<CRegistrationView*>(view);
    if (GetStatusBar() != nullptr && GetStatusBar()->GetFieldsCount() > 0)
    {
        if (project != nullptr && project != m_statusProject.get())
        {
            const std::string own = project->GetStatusText();
            SetStatusText(own.empty() ? wxString("Ready") : wxString::FromUTF8(own), 0);
        }
        else if (project == nullptr && m_hadStatusProject && m_statusProject.get() == nullptr)
            SetStatusText("Ready", 0);
    }
    // Only a project view replaces the reference. Going from project A to an image view and back
    // to A therefore leaves the status text alone, because A is still the remembered project.
    if (project != nullptr)
        m_statusProject = project;
    // Taken after the reference is updated. Once a closed project has led to "Ready", this becomes
    // false, so later view changes without a project do not overwrite the text again.
    m_hadStatusProject = m_statusProject.get() != nullptr;
    m_menuView = view;
    m_hasMenuView = view != nullptr;
    // The rendering options go into the menu bar that is shown: the view frame's own, else the main one.
    auto* commonView = dynamic_cast<CQuorlCommonView*>(view);
    auto* viewFrame = view != nullptr ? dynamic_cast<wxFrame*>(view->GetFrame()) : nullptr;
    wxMenuBar* menuBar =
        viewFrame != nullptr && viewFrame->GetMenuBar() != nullptr ? viewFrame->GetMenuBar() : GetMenuBar();
    if (commonView != nullptr)
    {
        commonView->BuildRenderMenu(menuBar);
    }
    else
    {
        // A view that is not a common view is treated like no view at all: an empty option list
        // goes to the main menu bar.
        std::vector<CRenderOption> none;
        ::BuildRenderMenu(none, GetMenuBar());
    }
}

void CMainFrame::UpdateTitle()
{
    wxDocManager* manager = GetDocumentManager();
    wxDocument* document = manager != nullptr ? manager->GetCurrentDocument() : nullptr;
    const wxString title = document != nullptr ? wxString("Tessorel - ") + document->GetUserReadableName()
                                               : wxString("Tessorel");
    // Runs on each idle event, so the caption is set only when it really changes.
    if (GetTitle() != title)
        SetTitle(title);
}

void CMainFrame::OnDropFiles(wxDropFilesEvent& event)
{
    wxDocManager* manager = GetDocumentManager();
    for (int i = 0; i < event.GetNumberOfFiles(); ++i)
    {
        // A name the window system could not hand over whole is refused with the reason, not looked for.
        const std::string path = Platform::PathFromWx(event.GetFiles()[i]);
        // Each dropped file is handled on its own: a refused name shows its message and the loop
        // continues with the next file.
        if (const std::string lost = Platform::DescribeLostFileName(path); !lost.empty())
            Platform::ShowMessage(lost, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
        else
            manager->CreateDocument(Platform::PathToWx(path), wxDOC_SILENT);
    }
}

void CMainFrame::OnExit(wxCommandEvent& /*event*/)
{
    // Close sends a close event, so leaving through the menu takes the same path through
    // OnCloseWindow as closing the window.
    Close();
}

void CMainFrame::OnOptions(wxCommandEvent& /*event*/)
{
    COptionsDialog dialog(this, m_app);
    dialog.ShowModal();
}

void CMainFrame::OnGloveConnect(wxCommandEvent& /*event*/)
{
    // The command is a toggle: with a client present it disconnects and does nothing more.
    if (HasGloveClient())
    {
        StopGloveClient();
        return;
    }
    {
        // The inner block ends the busy cursor before the failure message appears.
        wxBusyCursor wait;
        m_gloveClient = std::make_unique<PinchGloveClient>(m_settings.pinchServer, m_settings.GetPortNumber(),
                                                           [this](const PinchGloveSample& sample)
                                                           { OnGloveSample(sample); });
        // Streaming is tried only on a connected client, and the views switch on their glove
        // cursor only after it has started.
        if (m_gloveClient->IsConnected() && m_gloveClient->StartStreaming(1))
        {
            ForEachCommonView([](CQuorlCommonView& view) { view.StartPinchGlove(); });
            return;
        }
        // A failed client is dropped, so HasGloveClient stays false, the menu item stays unchecked
        // and the next click tries again.
        m_gloveClient.reset();
    }
    Platform::ShowMessage("Could not connect to pinch glove server");
}

void CMainFrame::OnGloveCalibrate(wxCommandEvent& /*event*/)
{
    // The box starts from the hands' present positions, taken from the client if there is one,
    // else from the newest sample. With neither, the existing box is kept and grows from there.
    if (m_gloveClient)
        m_settings.box.StartFrom(m_gloveClient->GetHandPosition(0), m_gloveClient->GetHandPosition(1));
    else if (m_hasSample)
        m_settings.box.StartFrom(m_lastSample.hands[0].position, m_lastSample.hands[1].position);
    // While the message is open, arriving samples see this flag in OnGloveSample and widen the box
    // to hold both hands.
    m_calibrating = true;
    Platform::ShowMessage("Move gloves to find the available range.\n\nClick Ok when finished.",
                          "Calibrate gloves");
    m_calibrating = false;
    // The box is shrunk only after growing has been switched off, and saved last, so the stored
    // values are the final ones.
    m_settings.box.ShrinkToThreeQuarters();
    SaveSettings();
}

void CMainFrame::OnGloveReset(wxCommandEvent& /*event*/)
{
    // Changes the box in memory only; this handler does not save the settings.
    m_settings.box.Reset();
}

void CMainFrame::OnToggleToolBar(wxCommandEvent& /*event*/)
{
    if (wxToolBar* toolBar = GetToolBar())
    {
        toolBar->Show(!toolBar->IsShown());
        // Showing or hiding a bar does not resize the frame, so a size event is sent to make
        // OnSize fit the client area and background to the new space.
        SendSizeEvent();
    }
}

void CMainFrame::OnToggleStatusBar(wxCommandEvent& /*event*/)
{
    if (wxStatusBar* statusBar = GetStatusBar())
    {
        statusBar->Show(!statusBar->IsShown());
        SendSizeEvent();
    }
}

void CMainFrame::OnUpdateGloveConnect(wxUpdateUIEvent& event)
{
    event.Enable(true);
    event.Check(HasGloveClient());
}

void CMainFrame::OnUpdateGloveCalibrate(wxUpdateUIEvent& event)
{
    // Calibration needs arriving samples to widen the box, so it is offered only while a client
    // exists.
    event.Enable(HasGloveClient());
}

void CMainFrame::OnUpdateAlwaysEnabled(wxUpdateUIEvent& event)
{
    event.Enable(true);
}

void CMainFrame::OnUpdateToolBar(wxUpdateUIEvent& event)
{
    // The tick is read from the bar itself, so no separate flag has to be kept in step with it.
    event.Check(GetToolBar() != nullptr && GetToolBar()->IsShown());
}

void CMainFrame::OnUpdateStatusBar(wxUpdateUIEvent& event)
{
    event.Check(GetStatusBar() != nullptr && GetStatusBar()->IsShown());
}
