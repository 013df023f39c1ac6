#pragma once

#include <wx/dialog.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CEvolutionaryTreeWindow;
class CMeshLoadingInterface;
class CTreeEditor;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxCommandEvent;
class wxIdleEvent;
class wxKeyEvent;
class wxMDIChildFrame;
class wxMDIParentFrame;
class wxSizer;
class wxStaticText;
class wxTextCtrl;
namespace CMeshBlend
{
class CTreeInterface;
}

// The modeless "Evolutionary Tree" dialog: it hosts the tree window, switches its display (Procrustes
// branch lengths, rate of shape change, comparison with a model), computes the edge blobs and, in modify
// mode, edits the nodes (name, model, time, sibling order, deletion, children), storing the tree after
// each applied change. The tree window's events go on to the owner given to StartLoading.
class CEvolutionaryTreeDialog : public wxDialog
{
public:
    enum
    {
        kTreeWindowId = 100,
        kName = 1009,
        kTime = 1010,
        kModify = 1035,
        kDelete = 1036,
        kComputeBlob = 1037,
        kProcrustes = 1075,
        kModel = 1087,
        kMoveUp = 1091,
        kMoveDown = 1092,
        kCompare = 1093,
        kAddChild = 1094,
        kRateOfChange = 1115,
        kKeysHint = 1116,
        kAgeRefusal = 1117,
        kNameRefusal = 1118,
    };

    explicit CEvolutionaryTreeDialog(wxWindow* parent);
    // Stops the window's playback and workers first.
    ~CEvolutionaryTreeDialog() override;

    // Shows the stored tree with a loader for meshLoader (preview or accurate by the mesh loader; none:
    // accurate without shapes). A tree of a lone root opens modify mode with the root chosen. owner
    // receives the tree window's events. When owner lies in a child window of the program's main window,
    // the dialog goes with it: hidden while another child window is in front, shown again when owner's
    // comes back, so that the dialog shown always edits the tree of the window in front.
    void StartLoading(wxWindow* owner, const CMeshBlend::CTreeInterface* storage,
                      CMeshLoadingInterface* meshLoader);
    // Names the tree the dialog edits in its title: "Evolutionary Tree - name".
    void SetTreeName(const std::string& name);
    // Runs after the edge blobs were computed (the views update).
    void SetBlobsComputedHandler(std::function<void()> handler) { m_blobsComputed = std::move(handler); }
    // Runs when the dialog is closed (its close box, Escape), after what was typed was taken or refused
    // and any box that said so was answered: a handler that destroys the dialog does not run under it.
    void SetClosedHandler(std::function<void()> handler) { m_closed = std::move(handler); }

    CEvolutionaryTreeWindow& GetTreeWindow() { return *m_window; }
    bool IsModifyMode() const { return m_modifyMode; }
    // Computes the edge blobs on a worker behind a progress dialog with Cancel, sliding the semi-landmarks
    // as the "UseTPSSliding" setting says at the press. False with a message when refused, stopped or
    // failed; done, the status bar says so.
    bool ComputeBlobs();
    // After the tree's blobs were dropped outside the dialog (a leaf's specimen deleted or renamed in the
    // project): the loader lets go of its edges, the shape shown and the comparison's colours go, the status
    // bar says ComputeBlob is needed and the chosen node's fields are shown again. Nothing while the tree
    // still has its blobs.
    void ForgetDroppedBlobs();
    // After the project's items changed (a specimen imported, deleted or renamed): the Model and Compare
    // Model lists are filled again as the storage holds them now and show the chosen node's model (or its
    // name as missing); the name and age fields, and what was typed there, stay.
    void RefreshModels();

private:
    void BuildControls();
    void FollowOwner(wxWindow* owner);
    // Hides the dialog while its owner's child window is not the one in front, and brings it back.
    void OnMainIdle(wxIdleEvent& event);
    void FillCombos();
    // The stored name of the model a combo's selection names (shown names may carry replacement marks).
    std::string ChosenModel(const wxComboBox& combo) const;
    void ShowNode();
    // The Model and Compare Model boxes for the chosen node (CTreeEditor::CFields: modelIndex,
    // missingModel, enabled).
    void ShowModels(int modelIndex, const std::string& missingModel, bool enabled);
    // Chooses the entry (out of range: none, the box blank).
    static void SelectOrClear(wxComboBox& combo, int index);
    // Compare Model shows the model the tree window is coloured by ("none.ply" when none; blank when no
    // node is chosen).
    void ShowCompared(bool enabled);
    void SetModifyMode(bool on);
    void Forward(wxCommandEvent& event);
    void OnSelectionChanged(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    // Add Child, Delete, Move Up or Move Down (the button's id) on the chosen node, after what was typed
    // for it is taken; the new child, none or the moved node is chosen after.
    void EditStructure(int button);
    // Take what was typed into the name and age fields for the current node, each when it differs from
    // what the field was given; a refused one shows the stored value again, with words under its field
    // that say why. False when either was refused.
    bool CommitEdits();
    bool CommitName();
    // True when a field holds text other than what it was given for the chosen node.
    bool HasTypedEdits() const;
    // The dialog closes: what was typed is taken, and what is refused is said in a box.
    void TakeEditsOnClose();
    bool CommitTime();
    // Says at once when the typed name holds what the tree file cannot (nothing is taken before the
    // field is left).
    void OnNameTyped(wxCommandEvent& event);
    // Shows why a typed name or age was not taken under its field (empty: hides the words).
    void ShowRefusal(wxStaticText& words, const std::string& text);
    void OnModelChosen(wxCommandEvent& event);
    void OnCompareChosen(wxCommandEvent& event);
    void OnRateOfChange(wxCommandEvent& event);
    void Compare(const std::string& model, bool rate);
    // Runs an edit that may drop the edge blobs (CTreeEditor::DroppedBlobs) with the loader detached;
    // when it dropped them, the views update and the status bar asks for ComputeBlob. The edit's answer.
    bool EditBlobs(const std::function<bool()>& edit, const CTreeEditor& editor);
    // Pane C and the other readers of the mesh loader stop showing the shape of blobs that were dropped.
    void ForgetShownShape();
    void TreeChanged();

    CEvolutionaryTreeWindow* m_window = nullptr;
    // The owner may go while this dialog waits for its deferred deletion.
    wxWeakRef<wxWindow> m_owner;
    // The child window of the main window that holds the owner, and the main window, both null when the
    // owner lies in none; hiddenForOther: hidden because another child window came in front.
    wxWeakRef<wxMDIChildFrame> m_ownerFrame;
    wxWeakRef<wxMDIParentFrame> m_mainFrame;
    bool m_hiddenForOther = false;
    CMeshLoadingInterface* m_meshLoader = nullptr;
    int m_currentNode = -1;
    bool m_modifyMode = false;
    int m_panelWidth = 0;
    std::function<void()> m_blobsComputed;
    std::function<void()> m_closed;
    wxSizer* m_panel = nullptr;
    wxCheckBox* m_procrustes = nullptr;
    wxCheckBox* m_rate = nullptr;
    wxButton* m_modify = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_time = nullptr;
    wxStaticText* m_ageRefusal = nullptr;
    wxStaticText* m_nameRefusal = nullptr;
    // The words shown under each field, as said (the labels are wrapped to the panel).
    std::string m_nameWords;
    std::string m_ageWords;
    // The name and age texts the fields were given for the current node: leaving a field unchanged takes
    // nothing.
    std::string m_shownName;
    std::string m_shownTime;
    // A refusal was made since the event loop last fell idle (by the action now being handled).
    bool m_refusalJustMade = false;
    // The name's words are those OnNameTyped shows for the text in the field.
    bool m_nameWordsWhileTyping = false;
    wxComboBox* m_model = nullptr;
    wxComboBox* m_compare = nullptr;
    std::vector<std::string> m_models; // the names the combos list, as stored
    // The model last chosen under Compare Model (empty: none).
    std::string m_comparedModel;
};
