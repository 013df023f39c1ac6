#include "trees/ui/CEvolutionaryTreeDialog.h"

#include "trees/CEdgeBlobOptions.h"
#include "trees/CEvolutionaryTree.h"
#include "trees/CMeshLoadingInterface.h"
#include "trees/CTreeEditor.h"
#include "trees/EdgeBlobsComputed.h"
#include "trees/MeasureModelAlongTree.h"
#include "trees/MinValsText.h"
#include "trees/SummariseMessages.h"
#include "trees/ui/CEvolutionaryTreeWindow.h"
#include "trees/ui/ShowStatusWord.h"
#include "trees/ui/TreeWindowEvents.h"
#include "views/CApplicationServices.h"
#include "views/CApplicationSettings.h"

#include "platform/wx/ToWxString.h"

#include "platform/CWorkerRegistry.h"
#include "toolbox/CCrossMutex.h"
#include "platform/Reporter.h"
#include "toolbox/WriteWholeFile.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/mdi.h>
#include <wx/progdlg.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace
{

constexpr int kMargin = 6;

// The worker's progress, read by the progress dialog on the user-interface thread.
struct CBlobProgress
{
    std::atomic<int> step{0};
    std::atomic<int> total{1};
    std::atomic<bool> cancelled{false};
};

} // namespace

CEvolutionaryTreeDialog::CEvolutionaryTreeDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Evolutionary Tree", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    BuildControls();
    Bind(EVT_TREE_REDRAW, &CEvolutionaryTreeDialog::Forward, this);
    Bind(EVT_TREE_EXTENT, &CEvolutionaryTreeDialog::Forward, this);
    Bind(EVT_TREE_NODE_CLICKED, &CEvolutionaryTreeDialog::Forward, this);
    Bind(EVT_TREE_SELECTION_CHANGED, &CEvolutionaryTreeDialog::OnSelectionChanged, this);
    Bind(wxEVT_BUTTON, &CEvolutionaryTreeDialog::OnButton, this);
    Bind(wxEVT_CHECKBOX, &CEvolutionaryTreeDialog::OnRateOfChange, this, kRateOfChange);
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent& e) { m_window->SetUseProcrustesDistance(e.IsChecked()); },
        kProcrustes);
    // A name or an age is taken whole when the user leaves its field (Enter, Tab, a click elsewhere),
    // never a keystroke at a time.
    Bind(
        wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { CommitEdits(); }, kName);
    Bind(
        wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { CommitEdits(); }, kTime);
    for (wxTextCtrl* field : {m_name, m_time})
        field->Bind(wxEVT_KILL_FOCUS,
                    [this](wxFocusEvent& event)
                    {
                        event.Skip();
                        if (!IsBeingDeleted())
                            CommitEdits();
                    });
    Bind(wxEVT_TEXT, &CEvolutionaryTreeDialog::OnNameTyped, this, kName);
    // A refusal made by the same action as a choice of node (a click on another node that left the field)
    // stays shown with that choice; once the action is over, the next choice takes the words away.
    Bind(wxEVT_IDLE,
         [this](wxIdleEvent& event)
         {
             m_refusalJustMade = false;
             event.Skip();
         });
    Bind(wxEVT_COMBOBOX, &CEvolutionaryTreeDialog::OnModelChosen, this, kModel);
    Bind(wxEVT_COMBOBOX, &CEvolutionaryTreeDialog::OnCompareChosen, this, kCompare);
    // Escape first undoes what was typed into a field, visibly; with nothing typed it closes the dialog as
    // its close box does, wherever the focus is (there is no Cancel button for the default handling).
    Bind(wxEVT_CHAR_HOOK,
         [this](wxKeyEvent& event)
         {
             if (event.GetKeyCode() != WXK_ESCAPE)
                 event.Skip();
             else if (HasTypedEdits())
                 ShowNode();
             else
                 Close();
         });
    // However the dialog closes, what was typed is taken, or refused with words.
    Bind(wxEVT_CLOSE_WINDOW,
         [this](wxCloseEvent& event)
         {
             event.Skip();
             TakeEditsOnClose();
             if (m_closed)
                 m_closed();
         });
    ShowNode();
}

CEvolutionaryTreeDialog::~CEvolutionaryTreeDialog()
{
    if (m_mainFrame)
        m_mainFrame->Unbind(wxEVT_IDLE, &CEvolutionaryTreeDialog::OnMainIdle, this);
    m_window->StopAndJoin();
}

void CEvolutionaryTreeDialog::SetTreeName(const std::string& name)
{
    SetTitle("Evolutionary Tree - " + Platform::ToWxString(name));
}

void CEvolutionaryTreeDialog::FollowOwner(wxWindow* owner)
{
    wxMDIChildFrame* frame = nullptr;
    for (wxWindow* w = owner; w != nullptr && frame == nullptr; w = w->GetParent())
        frame = wxDynamicCast(w, wxMDIChildFrame);
    m_ownerFrame = frame;
    wxMDIParentFrame* main = frame != nullptr ? frame->GetMDIParent() : nullptr;
    if (main == m_mainFrame.get())
        return;
    if (m_mainFrame)
        m_mainFrame->Unbind(wxEVT_IDLE, &CEvolutionaryTreeDialog::OnMainIdle, this);
    m_mainFrame = main;
    if (main != nullptr)
        main->Bind(wxEVT_IDLE, &CEvolutionaryTreeDialog::OnMainIdle, this);
}

void CEvolutionaryTreeDialog::OnMainIdle(wxIdleEvent& event)
{
    event.Skip();
    if (!m_ownerFrame || !m_mainFrame || IsBeingDeleted())
        return;
    // Only another child window in front hides the dialog: none active (while windows come and go)
    // changes nothing.
    const wxMDIChildFrame* active = m_mainFrame->GetActiveChild();
    if (active == nullptr)
        return;
    const bool inFront = active == m_ownerFrame.get();
    if (!inFront && IsShown())
    {
        m_hiddenForOther = true;
        Hide();
    }
    else if (inFront && m_hiddenForOther)
    {
        m_hiddenForOther = false;
        Show();
    }
}

void CEvolutionaryTreeDialog::BuildControls()
{
    m_window = new CEvolutionaryTreeWindow(this, kTreeWindowId);
    m_window->SetMinSize(wxSize(480, 300));
    m_procrustes = new wxCheckBox(this, kProcrustes, "Use &Procrustes Distance");
    m_rate = new wxCheckBox(this, kRateOfChange, "Use Rate of Shape Change");
    m_modify = new wxButton(this, kModify, "M&odify >>");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* checks = new wxBoxSizer(wxVERTICAL);
    checks->Add(m_procrustes);
    checks->Add(m_rate);
    buttons->Add(checks, 1);
    buttons->Add(new wxButton(this, kComputeBlob, "ComputeBlob"), 0, wxRIGHT, kMargin);
    buttons->Add(m_modify);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(m_window, 1, wxEXPAND | wxALL, kMargin);
    // The tree window's keys, which nothing else shows.
    left->Add(new wxStaticText(this, kKeysHint,
                               "Click an edge to show its shape. Space: play or stop the morph. "
                               "M: save the animation."),
              0, wxLEFT | wxRIGHT | wxBOTTOM, kMargin);
    left->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kMargin);

    m_name = new wxTextCtrl(this, kName, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    m_model = new wxComboBox(this, kModel, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
    m_compare =
        new wxComboBox(this, kCompare, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
    m_time = new wxTextCtrl(this, kTime, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    m_panel = new wxBoxSizer(wxVERTICAL);
    const auto row = [&](const char* label, wxWindow* control)
    {
        m_panel->Add(new wxStaticText(this, wxID_ANY, label));
        m_panel->Add(control, 0, wxEXPAND | wxBOTTOM, kMargin);
    };
    row("&Name:", m_name);
    m_nameRefusal = new wxStaticText(this, kNameRefusal, "");
    m_nameRefusal->SetForegroundColour(wxColour(170, 0, 0));
    m_panel->Add(m_nameRefusal, 0, wxEXPAND | wxBOTTOM, kMargin);
    row("&Model:", m_model);
    row("&Compare Model:", m_compare);
    row("&Millions of Years Ago:", m_time);
    m_ageRefusal = new wxStaticText(this, kAgeRefusal, "");
    m_ageRefusal->SetForegroundColour(wxColour(170, 0, 0));
    m_panel->Add(m_ageRefusal, 0, wxEXPAND | wxBOTTOM, kMargin);
    for (const auto& [id, label] :
         {std::pair{int(kMoveUp), "Move &Up"}, std::pair{int(kMoveDown), "Move &Down"},
          std::pair{int(kDelete), "D&elete"}, std::pair{int(kAddChild), "Add &Child"}})
        m_panel->Add(new wxButton(this, id, label), 0, wxEXPAND | wxBOTTOM, 2);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(left, 1, wxEXPAND);
    top->Add(m_panel, 0, wxEXPAND | wxALL, kMargin);
    // The name's words take room only when shown: the dialog's least size leaves them out.
    m_nameRefusal->Hide();
    SetSizerAndFit(top);
    top->Hide(m_panel, true);
    m_ageRefusal->Hide();
    Layout();
    Fit();
}

void CEvolutionaryTreeDialog::StartLoading(wxWindow* owner, const CMeshBlend::CTreeInterface* storage,
                                           CMeshLoadingInterface* meshLoader)
{
    m_owner = owner;
    FollowOwner(owner);
    m_meshLoader = meshLoader;
    m_window->SetTreeStorage(storage, meshLoader != nullptr && meshLoader->IsPreview());
    m_window->AttachLoader(true, meshLoader);
    FillCombos();
    if (m_window->GetTree().GetNodeCount() > 0 && m_window->GetTree().GetChildCount(0) == 0)
    {
        if (!m_modifyMode)
            SetModifyMode(true);
        m_window->SetCurrentNode(0);
    }
    ShowNode();
}

void CEvolutionaryTreeDialog::FillCombos()
{
    m_models = CTreeEditor(m_window->GetTree()).ListModels();
    for (wxComboBox* combo : {m_model, m_compare})
    {
        combo->Clear();
        for (const std::string& name : m_models)
            combo->Append(Platform::ToWxString(name));
    }
}

std::string CEvolutionaryTreeDialog::ChosenModel(const wxComboBox& combo) const
{
    const int chosen = combo.GetSelection();
    if (chosen >= 0 && chosen < int(m_models.size()))
        return m_models[static_cast<std::size_t>(chosen)];
    return combo.GetValue().utf8_string();
}

void CEvolutionaryTreeDialog::ShowNode()
{
    CTreeEditor editor(m_window->GetTree());
    // Specimens imported or removed while the dialog is open are listed as the storage holds them now.
    if (editor.ListModels() != m_models)
        FillCombos();
    const CTreeEditor::CFields fields = editor.Describe(m_currentNode, m_models);
    for (const int id : {int(kName), int(kModel), int(kCompare), int(kTime), int(kDelete), int(kAddChild)})
        FindWindow(id)->Enable(fields.enabled);
    FindWindow(kMoveUp)->Enable(fields.canMoveUp);
    FindWindow(kMoveDown)->Enable(fields.canMoveDown);
    // Filled without change events: showing a node changes nothing in it.
    m_name->ChangeValue(Platform::ToWxString(fields.name));
    m_shownName = fields.name;
    m_time->ChangeValue(wxString::FromUTF8(fields.time));
    m_shownTime = fields.time;
    ShowModels(fields.modelIndex, fields.missingModel, fields.enabled);
}

void CEvolutionaryTreeDialog::ShowModels(int modelIndex, const std::string& missingModel, bool enabled)
{
    // No node chosen: the boxes show nothing rather than the model of a node that went.
    SelectOrClear(*m_model, modelIndex);
    if (!missingModel.empty())
        m_model->wxTextEntry::ChangeValue(Platform::ToWxString(missingModel));
    ShowCompared(enabled);
}

void CEvolutionaryTreeDialog::RefreshModels()
{
    CTreeEditor editor(m_window->GetTree());
    if (editor.ListModels() != m_models)
        FillCombos();
    const CTreeEditor::CFields fields = editor.Describe(m_currentNode, m_models);
    ShowModels(fields.modelIndex, fields.missingModel, fields.enabled);
}

void CEvolutionaryTreeDialog::ShowCompared(bool enabled)
{
    // The model the tree window is coloured by stays shown whatever node is chosen; else "none.ply".
    const auto compared = std::find(m_models.begin(), m_models.end(), m_comparedModel);
    SelectOrClear(*m_compare, !enabled                     ? -1
                              : compared != m_models.end() ? int(compared - m_models.begin())
                                                           : int(m_models.size()) - 1);
}

void CEvolutionaryTreeDialog::SelectOrClear(wxComboBox& combo, int index)
{
    const int wanted = index >= 0 && index < int(combo.GetCount()) ? index : wxNOT_FOUND;
    if (wanted != wxNOT_FOUND)
    {
        if (combo.GetSelection() != wanted)
            combo.SetSelection(wanted);
        return;
    }
    // A read-only box keeps showing its last entry unless its text is emptied as well (its own SetValue
    // takes only listed entries).
    combo.SetSelection(wxNOT_FOUND);
    if (!combo.GetValue().empty())
        combo.wxTextEntry::ChangeValue(wxEmptyString);
}

void CEvolutionaryTreeDialog::SetModifyMode(bool on)
{
    m_modifyMode = on;
    m_window->SetModifyMode(on);
    m_modify->SetLabel(on ? "&Navigate <<" : "M&odify >>");
    GetSizer()->Show(m_panel, on, true);
    m_nameRefusal->Show(on && !m_nameRefusal->GetLabel().empty());
    m_ageRefusal->Show(on && !m_ageRefusal->GetLabel().empty());
    // The width the panel takes while shown; a hidden panel measures nothing.
    if (on)
        m_panelWidth = m_panel->CalcMin().GetWidth() + 2 * kMargin;
    const wxSize size = GetSize();
    SetSize(size.GetWidth() + (on ? m_panelWidth : -m_panelWidth), size.GetHeight());
    Layout();
    // Modify mode starts at the root, so that its fields can be edited at once.
    m_window->SetCurrentNode(on && m_window->GetTree().GetNodeCount() > 0 ? 0 : -1);
}

void CEvolutionaryTreeDialog::Forward(wxCommandEvent& event)
{
    if (m_owner)
        m_owner->GetEventHandler()->ProcessEvent(event);
}

void CEvolutionaryTreeDialog::OnSelectionChanged(wxCommandEvent& event)
{
    // What was typed for the node left is taken first. Words about that node go with the choice of another,
    // unless the choosing itself refused what was typed (the click left the field): those name the node
    // and stay until the next choice.
    CommitEdits();
    m_currentNode = event.GetInt();
    ShowNode();
    if (!m_refusalJustMade)
    {
        ShowRefusal(*m_nameRefusal, {});
        ShowRefusal(*m_ageRefusal, {});
        m_nameWordsWhileTyping = false;
    }
    m_refusalJustMade = false;
}

void CEvolutionaryTreeDialog::TreeChanged()
{
    m_window->TreeEdited();
    ShowNode();
}

void CEvolutionaryTreeDialog::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == kModify)
        SetModifyMode(!m_modifyMode);
    else if (id == kComputeBlob)
        ComputeBlobs();
    else if (id == kAddChild || id == kDelete || id == kMoveUp || id == kMoveDown)
        EditStructure(id);
    else
        event.Skip();
}

void CEvolutionaryTreeDialog::EditStructure(int button)
{
    // What was typed for the chosen node is its own: it is taken (or refused) before the edit, which may
    // renumber the nodes so that the chosen id names another node afterwards.
    CommitEdits();
    CTreeEditor editor(m_window->GetTree());
    const int node = m_currentNode;
    // A delete that takes more than the chosen node says what goes and may be declined.
    if (const std::string question = button == kDelete ? editor.DescribeSubtreeDeletion(node) : std::string();
        !question.empty() && Platform::ShowMessage({question, "Delete", Platform::MessageButtons::YesNo,
                                                    Platform::MessageIcon::Question, true}) !=
                                 Platform::MessageAnswer::Yes)
        return;
    // The node chosen after the edit: the new child, none after a delete, the moved node itself. A move
    // keeps the blobs (ids and branches stay): the cursor stays on its edge where the edge is drawn now.
    int chosen = node;
    bool edited = false;
    if (button == kMoveUp || button == kMoveDown)
        edited = button == kMoveUp ? editor.MoveUp(node) : editor.MoveDown(node);
    else
        edited = EditBlobs(
            [&]
            {
                chosen = button == kAddChild ? editor.AddChild(node) : -1;
                return button == kAddChild ? chosen >= 0 : editor.Delete(node);
            },
            editor);
    if (!edited)
        return;
    // The fields show the chosen node before the window says so: nothing shown for the old node is
    // taken for the node that now carries its id.
    m_currentNode = chosen;
    ShowNode();
    m_window->SetCurrentNode(chosen);
    TreeChanged();
}

bool CEvolutionaryTreeDialog::CommitEdits()
{
    // A node an edit just removed takes nothing.
    if (m_currentNode < 0 || m_window->GetTree().GetNode(m_currentNode).id != m_currentNode)
        return true;
    const bool named = CommitName();
    return CommitTime() && named;
}

bool CEvolutionaryTreeDialog::HasTypedEdits() const
{
    return m_currentNode >= 0 && (m_name->GetValue().utf8_string() != m_shownName ||
                                  m_time->GetValue().utf8_string() != m_shownTime);
}

void CEvolutionaryTreeDialog::TakeEditsOnClose()
{
    if (!HasTypedEdits() || m_window->GetTree().GetNode(m_currentNode).id != m_currentNode)
        return;
    // The words under a field go with the dialog: a box says those of each field refused.
    std::string words;
    const auto add = [&](bool taken, const std::string& refusal)
    {
        if (!taken)
            words += (words.empty() ? "" : "\n") + refusal;
    };
    add(CommitName(), m_nameWords);
    add(CommitTime(), m_ageWords);
    if (!words.empty())
        Platform::ShowMessage(words);
}

bool CEvolutionaryTreeDialog::CommitName()
{
    const std::string typed = m_name->GetValue().utf8_string();
    // Only text the user changed is taken: the field may still show a node an edit just removed.
    if (m_currentNode < 0 || typed == m_shownName || typed == m_window->GetTree().GetName(m_currentNode))
        return true;
    std::string refusal;
    CTreeEditor editor(m_window->GetTree());
    const bool taken = editor.Rename(m_currentNode, typed, &refusal);
    // A refused name leaves the stored one, which the field shows again.
    if (!taken)
        m_name->ChangeValue(Platform::ToWxString(m_window->GetTree().GetName(m_currentNode)));
    m_shownName = m_window->GetTree().GetName(m_currentNode);
    ShowRefusal(*m_nameRefusal, refusal);
    m_nameWordsWhileTyping = false;
    m_refusalJustMade = m_refusalJustMade || !refusal.empty();
    if (taken)
        m_window->TreeEdited();
    return taken;
}

bool CEvolutionaryTreeDialog::CommitTime()
{
    const std::string typed = m_time->GetValue().utf8_string();
    if (m_currentNode < 0 || typed == m_shownTime)
        return true;
    std::string refusal;
    CTreeEditor editor(m_window->GetTree());
    const bool taken = EditBlobs([&] { return editor.SetTimeText(m_currentNode, typed, &refusal); }, editor);
    // The field shows the stored age: the one taken, or the one a refused age left.
    const CTreeEditor::CFields fields = editor.Describe(m_currentNode, m_models);
    m_time->ChangeValue(wxString::FromUTF8(fields.time));
    m_shownTime = fields.time;
    ShowRefusal(*m_ageRefusal, refusal);
    m_refusalJustMade = m_refusalJustMade || !refusal.empty();
    if (taken)
        m_window->TreeEdited();
    return taken;
}

void CEvolutionaryTreeDialog::OnNameTyped(wxCommandEvent&)
{
    // A name the tree file cannot hold is never taken, changed or cut short: the words say so while the
    // field holds it, and leaving the field refuses it whole.
    const std::string why = CEvolutionaryTree::DescribeUnwritableText(m_name->GetValue().utf8_string());
    if (!why.empty())
        ShowRefusal(*m_nameRefusal, "This name cannot be taken: " + why + ".");
    else if (m_nameWordsWhileTyping)
        ShowRefusal(*m_nameRefusal, {});
    m_nameWordsWhileTyping = !why.empty();
}

void CEvolutionaryTreeDialog::ShowRefusal(wxStaticText& words, const std::string& text)
{
    (&words == m_nameRefusal ? m_nameWords : m_ageWords) = text;
    const wxString label = Platform::ToWxString(text);
    if (label == words.GetLabel())
        return;
    words.SetLabel(label);
    words.Wrap(std::max(m_time->GetSize().GetWidth(), 120));
    words.Show(m_modifyMode && !text.empty());
    Layout();
    // The panel grows by the words' lines: the dialog grows with it rather than hiding its buttons.
    const wxSize needed = GetSizer()->ComputeFittingWindowSize(this);
    if (needed.GetHeight() > GetSize().GetHeight())
        SetSize(GetSize().GetWidth(), needed.GetHeight());
}

void CEvolutionaryTreeDialog::OnModelChosen(wxCommandEvent&)
{
    if (m_currentNode < 0)
        return;
    CTreeEditor editor(m_window->GetTree());
    std::string refusal;
    if (EditBlobs([&] { return editor.SetModel(m_currentNode, ChosenModel(*m_model), &refusal); }, editor))
        m_window->TreeEdited();
    else if (!refusal.empty())
    {
        // The combo shows the node's model again: the one chosen was not taken.
        ShowNode();
        Platform::ShowMessage(refusal);
    }
}

bool CEvolutionaryTreeDialog::EditBlobs(const std::function<bool()>& edit, const CTreeEditor& editor)
{
    // The loader lets go of the blobs the edit may drop; its edges are found anew.
    m_window->StopAndJoin();
    m_window->AttachLoader(false, m_meshLoader);
    if (CTreeLoadingInterface* loader = m_window->GetLoader())
        loader->ClearEdges();
    const bool edited = edit();
    m_window->AttachLoader(true, m_meshLoader);
    if (CTreeLoadingInterface* loader = m_window->GetLoader())
        loader->SetBoundsDirty();
    if (editor.DroppedBlobs())
    {
        // No edge has a shape now, and a delete renumbers the edges: the place marker goes, and so do
        // the comparison's colours measured on the dropped shapes.
        if (CTreeLoadingInterface* loader = m_window->GetLoader())
            loader->SetCursor(-1, 0);
        m_window->SetComparison({});
        m_comparedModel.clear();
        ShowCompared(m_currentNode >= 0);
        ForgetShownShape();
        if (m_blobsComputed)
            m_blobsComputed();
        ShowStatusWord(kComputeBlobNeeded);
    }
    return edited;
}

void CEvolutionaryTreeDialog::ForgetDroppedBlobs()
{
    if (m_window->GetStorage() == nullptr || HasEdgeBlobs(*m_window->GetStorage(), m_window->GetTree()))
        return;
    m_window->StopAndJoin();
    m_window->AttachLoader(false, m_meshLoader);
    if (CTreeLoadingInterface* loader = m_window->GetLoader())
        loader->ClearEdges();
    m_window->AttachLoader(true, m_meshLoader);
    if (CTreeLoadingInterface* loader = m_window->GetLoader())
    {
        loader->SetBoundsDirty();
        loader->SetCursor(-1, 0);
    }
    m_window->SetComparison({});
    m_comparedModel.clear();
    ForgetShownShape();
    if (m_blobsComputed)
        m_blobsComputed();
    ShowStatusWord(kComputeBlobNeeded);
    ShowNode();
    m_window->Refresh();
}

void CEvolutionaryTreeDialog::ForgetShownShape()
{
    // The workers are joined (EditBlobs): the lock is free unless a reader on this thread holds it.
    if (m_meshLoader == nullptr ||
        !m_meshLoader->GetLock().Lock("CEvolutionaryTreeDialog::ForgetShownShape", true))
        return;
    m_meshLoader->ForgetShape();
    m_meshLoader->GetLock().Unlock();
    // The views draw again without the shape.
    m_window->NotifyRedraw();
}

void CEvolutionaryTreeDialog::OnCompareChosen(wxCommandEvent&)
{
    Compare(ChosenModel(*m_compare), false);
}

void CEvolutionaryTreeDialog::OnRateOfChange(wxCommandEvent& event)
{
    m_window->SetComparison({});
    m_comparedModel.clear();
    ShowCompared(m_currentNode >= 0);
    if (event.IsChecked())
        Compare("", true);
}

void CEvolutionaryTreeDialog::Compare(const std::string& model, bool rate)
{
    CTreeLoadingInterface* loader = m_window->GetLoader();
    if (loader == nullptr)
        return;
    // Shapes of blobs made before an edit are no longer the tree's: nothing is measured on them.
    m_comparedModel.clear();
    if (m_window->GetStorage() != nullptr && !HasEdgeBlobs(*m_window->GetStorage(), m_window->GetTree()))
    {
        m_window->SetComparison({});
        ShowCompared(m_currentNode >= 0);
        Platform::ShowMessage(kComputeBlobNeeded);
        return;
    }
    wxBusyCursor busy;
    CComparisonResults results;
    CComparisonEntries entries;
    float shortest = 0;
    std::string error;
    CAlignmentOptions alignment;
    alignment.report = [](const std::string& text) { Platform::ShowMessage(text); };
    const bool measured = MeasureModelAlongTree(m_window->GetTree(), *loader, model, rate ? 1 : 500,
                                                alignment, results, shortest, error);
    const bool coloured =
        rate ? ColourRateOfChange(results, shortest, entries) : ColourComparison(results, entries);
    m_window->SetComparison(entries);
    if (!rate && coloured)
        m_comparedModel = model;
    ShowCompared(m_currentNode >= 0);
    if (!rate && coloured)
    {
        // The comparison's diagnostic text, in the current folder.
        const std::string text = FormatMinValsText(results);
        std::string writeError;
        if (!WriteWholeFile("MinVals.txt",
                            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                            writeError))
            Platform::ShowMessage(writeError);
    }
    if (!measured)
        Platform::ShowMessage(error);
    else if (!coloured)
        Platform::ShowMessage("No edge of the tree has a shape to compare with.");
}

bool CEvolutionaryTreeDialog::ComputeBlobs()
{
    CTreeLoadingInterface* loader = m_window->GetLoader();
    // Detached while the blobs are rewritten: no drawing opens them meanwhile.
    m_window->AttachLoader(false, m_meshLoader);
    if (loader != nullptr)
        loader->ClearEdges();
    CBlobProgress progress;
    CEdgeBlobOptions options;
    // Read at the press: the setting may have changed since the tree was shown.
    const auto* app = CApplicationServices::Get();
    options.useTpsSliding = app != nullptr && app->GetSettings().Get().useTpsSliding;
    options.overall.SetProgressCallback(
        [](int step, int total, void* data)
        {
            auto& p = *static_cast<CBlobProgress*>(data);
            p.step = step;
            p.total = std::max(1, total);
            return !p.cancelled.load();
        },
        &progress);
    options.detail.SetProgressCallback(
        [](int, int, void* data) { return !static_cast<CBlobProgress*>(data)->cancelled.load(); }, &progress);
    // The loaders' messages come per specimen, step and edge: they are gathered and shown once at the end.
    std::mutex guard;
    std::vector<std::string> messages;
    options.alignment.report = [&](const std::string& text)
    {
        std::lock_guard<std::mutex> lock(guard);
        messages.push_back(text);
    };
    std::string error;
    bool done = false;
    std::atomic<bool> finished{false};
    {
        Platform::CWorkerRegistry worker;
        CEvolutionaryTree& tree = m_window->GetTree();
        worker.Start(
            [&](const std::atomic<bool>&)
            {
                done = tree.ComputeEdgeBlobs(options, error);
                finished = true;
            });
        wxProgressDialog dialog("Evolutionary Tree", "Computing blobs for each tree edge...", 100, this,
                                wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
        while (!finished.load())
        {
            const int percent = 100 * progress.step.load() / progress.total.load();
            if (!dialog.Update(std::min(99, percent)))
                progress.cancelled = true;
            wxTheApp->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        worker.JoinAll();
    }
    m_window->AttachLoader(true, m_meshLoader);
    // The display tree's branches follow the new blobs; colours measured on the old ones go.
    m_window->TreeEdited();
    if (done)
    {
        m_window->SetComparison({});
        m_comparedModel.clear();
        ShowCompared(m_currentNode >= 0);
    }
    if (m_blobsComputed)
        m_blobsComputed();
    ShowStatusWord(done                        ? "Edge blobs computed."
                   : progress.cancelled.load() ? "Computing edge blobs was cancelled."
                                               : "Computing edge blobs failed.");
    std::string text = SummariseMessages(messages);
    if (!done)
        text = error + (text.empty() ? "" : "\n\n" + text);
    if (!text.empty())
        Platform::ShowMessage(text);
    return done;
}
