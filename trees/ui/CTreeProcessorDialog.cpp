/*
 * Computes the edge blobs of one tree file on a worker thread while the dialog stays responsive. A
 * new path makes a storage and hands it to the tree window, whose tree Go then passes to the
 * worker. The worker's callbacks only write to m_shared under its mutex; a timer on the
 * user-interface thread copies that into the bars and texts. The callbacks return m_continue, so
 * clearing it ends a run, and m_finished tells the timer to join the worker and show the outcome.
 * m_running stays set from Go until that join and keeps the dialog open meanwhile.
 */
#include "trees/ui/CTreeProcessorDialog.h"

#include "trees/CEdgeBlobOptions.h"
#include "trees/TicksPerYear.h"
#include "trees/ui/CEvolutionaryTreeWindow.h"

#include "platform/wx/FileDialogFolder.h"
#include "platform/wx/ChosenFilePaths.h"
#include "platform/Reporter.h"
#include "trees/SummariseMessages.h"
#include "project/CTreeOnDisk.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/filename.h>

#include <algorithm>

namespace
{

constexpr int kRefreshTimer = 1;

// What went wrong in a run or its input, in a box captioned as an error.
void ShowError(const std::string& text)
{
    Platform::ShowMessage(text, "Tree Processor Error", Platform::MessageButtons::Ok,
                          Platform::MessageIcon::Error);
}

// Keeps a gauge value within its range of 0 to 100: step 3 of 8 gives 300 / 8 = 37, step 9 of 8
// gives 112 and is cut to 100, and a total of 0 gives 0.
int Percent(int step, int total)
{
    return total > 0 ? std::clamp(step * 100 / total, 0, 100) : 0;
}

} // namespace

CTreeProcessorDialog::CTreeProcessorDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Tree Processor", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_timer(this, kRefreshTimer)
{
    BuildControls();
    Bind(wxEVT_TEXT, &CTreeProcessorDialog::OnPathChanged, this, kPath);
    Bind(wxEVT_BUTTON, &CTreeProcessorDialog::OnBrowse, this, kBrowse);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Go(); }, kGo);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Stop(); }, kStop);
    // OK and Cancel share one handler, which decides whether wx's own closing of the dialog gets
    // the event.
    Bind(wxEVT_BUTTON, &CTreeProcessorDialog::OnEndButton, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CTreeProcessorDialog::OnEndButton, this, wxID_CANCEL);
    Bind(wxEVT_TIMER, &CTreeProcessorDialog::OnTimer, this, kRefreshTimer);
    Bind(wxEVT_CLOSE_WINDOW, &CTreeProcessorDialog::OnClose, this);
}

CTreeProcessorDialog::~CTreeProcessorDialog()
{
    // Cleared before the join: the worker function ignores the registry's stop flag and hears of a
    // stop only through its callbacks. In the other order the join would wait for the whole
    // computation.
    m_continue = false;
    m_worker.StopAndJoin();
    m_timer.Stop();
}

void CTreeProcessorDialog::BuildControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    m_path = new wxTextCtrl(this, kPath);
    pathRow->Add(new wxStaticText(this, wxID_ANY, "&Tree file:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    pathRow->Add(m_path, 1, wxRIGHT, 6);
    pathRow->Add(new wxButton(this, kBrowse, "&Browse"));
    top->Add(pathRow, 0, wxEXPAND | wxALL, 6);
    m_window = new CEvolutionaryTreeWindow(this, kTreeWindow);
    m_window->SetMinSize(wxSize(480, 260));
    // The only row with a stretch factor, so it takes up the height when the dialog grows.
    top->Add(m_window, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    auto* goRow = new wxBoxSizer(wxHORIZONTAL);
    m_ticks = new wxTextCtrl(this, kTicks, "1");
    goRow->Add(new wxStaticText(this, wxID_ANY, "Ticks per year:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    goRow->Add(m_ticks, 0, wxRIGHT, 6);
    goRow->Add(new wxButton(this, kGo, "&Go"), 0, wxRIGHT, 6);
    goRow->Add(new wxButton(this, kStop, "&Stop"));
    top->Add(goRow, 0, wxALL, 6);
    // The range of 100 matches what Percent returns; the same holds for the detail bar.
    m_overallBar = new wxGauge(this, kOverallBar, 100);
    m_overallText = new wxStaticText(this, kOverallText, "Ready.");
    m_detailBar = new wxGauge(this, kDetailBar, 100);
    m_detailText = new wxStaticText(this, kDetailText, "");
    for (wxWindow* control : {static_cast<wxWindow*>(m_overallBar), static_cast<wxWindow*>(m_overallText),
                              static_cast<wxWindow*>(m_detailBar), static_cast<wxWindow*>(m_detailText)})
        top->Add(control, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);
    // The idle state, as EnableControls(true) leaves it: everything usable except Stop.
    FindWindow(kStop)->Disable();
}

// Runs at each change of the text, typed or set by OnBrowse, so storage and tree window follow the
// path letter by letter.
void CTreeProcessorDialog::OnPathChanged(wxCommandEvent&)
{
    const wxFileName path(m_path->GetValue());
    std::string folder = Platform::PathFromWx(path.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR));
    // A bare name such as "a.tree" has no folder part and is looked for in the current folder.
    if (folder.empty())
        folder = "./";
    m_storage = CMeshBlend::CTreeOnDisk::Create(folder, Platform::PathFromWx(path.GetFullName()));
    // The window gets a plain pointer; m_storage remains the owner and has to live as long as the
    // window uses it.
    m_window->SetTreeStorage(m_storage.get(), false);
    // What reading the tree said, as opening it elsewhere says it; a path still being typed names no file
    // and is not called unreadable.
    const std::string what = "the tree file " + m_path->GetValue().utf8_string();
    const std::string read = path.FileExists() ? m_window->DescribeTreeRead(what) : std::string();
    ShowWholeLine(*m_overallText, read.empty() ? "Ready." : read);
}

void CTreeProcessorDialog::OnBrowse(wxCommandEvent&)
{
    static const char* const kTreeFilter = "Tree files (*.tree)|*.tree|All Files (*.*)|*.*";
    wxFileDialog dialog(this, "Open", Platform::PathToWx(Platform::GetFileDialogFolder()), "", kTreeFilter,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    Platform::LetFiltersMatchStoredNames(dialog, kTreeFilter);
    if (dialog.ShowModal() == wxID_OK)
    {
        Platform::RememberFileDialogFolder(Platform::GetChosenPath(dialog));
        // SetValue sends a text event, so OnPathChanged loads the chosen tree; ChangeValue would
        // set the text without loading.
        m_path->SetValue(Platform::PathToWx(Platform::GetChosenPath(dialog)));
    }
}

// Locking the path and Browse during a run does more than tidy the dialog: a new path would
// replace the storage and the tree window's tree data while the worker is using them.
void CTreeProcessorDialog::EnableControls(bool idle)
{
    for (const int id : {int(kPath), int(kTicks), int(wxID_OK), int(wxID_CANCEL), int(kBrowse), int(kGo)})
        FindWindow(id)->Enable(idle);
    FindWindow(kStop)->Enable(!idle);
}

void CTreeProcessorDialog::Go()
{
    // One run at a time, since the flags, m_error and m_shared serve a single worker.
    if (m_running)
        return;
    CEdgeBlobOptions options;
    std::string error;
    // Parsed before anything else is touched, so a wrong number leaves the controls and the last
    // outcome as they were.
    if (!ParseTicksPerYear(m_ticks->GetValue().utf8_string(), options.stepsPerUnit, error))
    {
        ShowError(error);
        return;
    }
    options.warp = true;
    // The loaders' messages ("Could not open file: ...") are gathered and shown once when the run ends:
    // they come per specimen and again for every edge.
    options.alignment.report = [this](const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_shared.guard);
        m_shared.messages.push_back(text);
    };
    // The four callbacks below capture nothing and get the dialog through the data pointer. They
    // run during the computation, off the user-interface thread, so they store values and leave
    // the controls alone. Returning false asks the computation to end.
    options.detail.SetProgressCallback(
        [](int step, int total, void* data)
        {
            auto& me = *static_cast<CTreeProcessorDialog*>(data);
            std::lock_guard<std::mutex> lock(me.m_shared.guard);
            me.m_shared.detailStep = step;
            me.m_shared.detailTotal = total;
            return me.m_continue.load();
        },
        this);
    options.overall.SetProgressCallback(
        [](int step, int total, void* data)
        {
            auto& me = *static_cast<CTreeProcessorDialog*>(data);
            std::lock_guard<std::mutex> lock(me.m_shared.guard);
            me.m_shared.overallStep = step;
            me.m_shared.overallTotal = total;
            return me.m_continue.load();
        },
        this);
    options.detail.SetMessageCallback(
        [](const char* text, void* data)
        {
            auto& me = *static_cast<CTreeProcessorDialog*>(data);
            std::lock_guard<std::mutex> lock(me.m_shared.guard);
            // Copied into a string, so the text need not outlive the call. The flag spares the
            // timer from setting unchanged labels at every tick.
            me.m_shared.detailText = text;
            me.m_shared.textsChanged = true;
            return me.m_continue.load();
        },
        this);
    options.overall.SetMessageCallback(
        [](const char* text, void* data)
        {
            auto& me = *static_cast<CTreeProcessorDialog*>(data);
            std::lock_guard<std::mutex> lock(me.m_shared.guard);
            me.m_shared.overallText = text;
            me.m_shared.textsChanged = true;
            return me.m_continue.load();
        },
        this);
    // The tree window's own workers must be done first, as the run works on the same tree.
    m_window->StopAndJoin();
    // Set again before the start: after a Stop it is still false and would end the new run at its
    // first report.
    m_continue = true;
    m_finished = false;
    m_running = true;
    m_error.clear();
    // No lock is needed, as no worker is running at this point.
    m_shared.messages.clear();
    // Nothing of an earlier run stays on the status lines.
    m_overallText->SetLabel("");
    m_detailText->SetLabel("");
    EnableControls(false);
    CEvolutionaryTree& tree = m_window->GetTree();
    m_worker.ResetStop();
    // The options are copied into the function because Go returns while the run goes on. The tree
    // is taken by reference and stays with m_window.
    m_worker.Start(
        [this, &tree, options](const std::atomic<bool>&)
        {
            tree.ComputeEdgeBlobs(options, m_error);
            // Set last: once the timer sees it true, the worker has finished writing m_error,
            // which has no lock of its own.
            m_finished = true;
        });
    m_timer.Start(50);
}

// Each tick shows the latest progress; the first one after the worker has finished also ends the
// run. Progress is copied before that test, so the final values still reach the bars.
void CTreeProcessorDialog::OnTimer(wxTimerEvent&)
{
    {
        std::lock_guard<std::mutex> lock(m_shared.guard);
        m_detailBar->SetValue(Percent(m_shared.detailStep, m_shared.detailTotal));
        m_overallBar->SetValue(Percent(m_shared.overallStep, m_shared.overallTotal));
        if (m_shared.textsChanged)
        {
            m_detailText->SetLabel(wxString::FromUTF8(m_shared.detailText));
            m_overallText->SetLabel(wxString::FromUTF8(m_shared.overallText));
            m_shared.textsChanged = false;
        }
    }
    if (!m_finished.load())
        return;
    // Stopped before the error box can open, because a modal box goes on dispatching events and
    // further ticks would enter this ending again.
    m_timer.Stop();
    // The wait is short, as m_finished is the last thing the worker function sets. The tree and
    // the controls are released only after it.
    m_worker.JoinAll();
    m_running = false;
    // The outcome stays on the overall status line. A refusal or a failure is also told in one error box
    // with the loaders' messages; a stop the user asked for is not.
    if (!m_error.empty())
        ShowWholeLine(*m_overallText, m_error);
    EnableControls(true);
    m_window->Refresh();
    std::vector<std::string> messages;
    {
        std::lock_guard<std::mutex> lock(m_shared.guard);
        // Taken out under the lock and shown without it; the swap also leaves the shared list
        // empty.
        messages.swap(m_shared.messages);
    }
    std::string box = SummariseMessages(messages);
    // With error E and loader messages M the box reads E, a blank line, then M; without messages
    // it is E alone. After Stop m_continue is false, so only M is shown, or no box if there is
    // none.
    if (!m_error.empty() && m_continue.load())
        box = m_error + (box.empty() ? "" : "\n\n" + box);
    if (!box.empty())
        ShowError(box);
}

void CTreeProcessorDialog::ShowWholeLine(wxStaticText& line, const std::string& text)
{
    // Wrapped to the line's width, the dialog growing to show every line of it.
    line.SetLabel(wxString::FromUTF8(text));
    // The 12 are the left and right borders of 6 that BuildControls gives the status lines. Wrap
    // puts line breaks into the label itself, so the full text is set anew before each call.
    line.Wrap(GetClientSize().GetWidth() - 12);
    const wxSize size = GetSize();
    const wxSize best = GetBestSize();
    // The dialog grows but never shrinks here: at 500 by 400 with a best size of 480 by 430 it
    // becomes 500 by 430.
    SetSize(std::max(size.GetWidth(), best.GetWidth()), std::max(size.GetHeight(), best.GetHeight()));
    // Needed when the size stays the same, since no size event then arranges the controls around
    // the new text.
    Layout();
}

void CTreeProcessorDialog::OnClose(wxCloseEvent& event)
{
    // A close that cannot be vetoed goes through even during a run; the destructor then stops and
    // joins the worker.
    if (m_running && event.CanVeto())
    {
        event.Veto();
        return;
    }
    event.Skip();
}

void CTreeProcessorDialog::OnEndButton(wxCommandEvent& event)
{
    // Escape arrives as Cancel even while the button is disabled: a run is never left behind.
    if (!m_running)
        event.Skip();
}
