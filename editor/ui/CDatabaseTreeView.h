#pragma once

#include "editor/CTypeAhead.h"
#include "editor/ui/CKeptPaneLandmarks.h"
#include "views/CTCImageList.h"
#include "project/TreeCommandRules.h"
#include "project/ui/CWorkerThreads.h"

#include <wx/docview.h>
#include <wx/treectrl.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

enum class CSpeciesAverageResult;
class CImportQuestions;
class CLandmarkData;
class CMesh;
class CModelDatabase;
class CPluginLibrary;
class CPluginRunWatch;
class CPrimitiveSelection;
struct CPluginOperation;
class CRegistrationDocument;
class CQuorlCommonView;
class CRegistrationView;
namespace CMeshBlend
{
class CMeshData;
}

// The left column of a project window: the project's items as a tree (hidden children left out), with
// multiple selection, label editing of the items that may be renamed that way, the project commands of the
// "&Project" menu and the tree's context menu, and the workers that load items into panes A and B and
// import files. It borrows the document's database and specimens and the project view (its owner view).
class CDatabaseTreeView : public wxTreeCtrl
{
public:
    // Image indices of the bitmap strip 183.
    enum Image
    {
        kImageGroup = 0,
        kImageGroupOpen = 1,
        kImageModelA = 2,
        kImageModelB = 3,
        kImageModel = 4,
        kImageDocument = 5,
        kImagePointsA = 6,
        kImagePointsB = 7,
        kImagePoints = 8,
        kImageTree = 11
    };

    CDatabaseTreeView(wxWindow* parent, wxDocument* document);
    // Waits for the workers and deletes the temporary files that Open item wrote.
    ~CDatabaseTreeView() override;

    // Stores the project view and clears its busy flag.
    void SetOwnerView(CRegistrationView* view);
    // The project closed (its document and view are gone before this window): forgets them, so the tree
    // offers nothing until the window goes.
    void Detach();
    // The project closes, its document and view go next: Detach, then every item is removed at once under
    // a freeze (past a moment a box over boxParent says "Closing the project..."), so that the window goes
    // later without a pass over thousands of items and without a document to ask.
    void DetachAndClear(wxWindow* boxParent);
    CRegistrationView* GetOwnerView() const { return m_ownerView; }
    CModelDatabase* GetDatabase() const;
    // Rebuilds every item from the database: the root (the project's name) and its children, sorted by
    // name (CompareNames: numbers by value); top-level groups expanded, nested groups collapsed, except that
    // the items that were selected stay selected, the caret stays, and the groups the user opened or closed
    // stay so.
    void RefreshTree();

    // The selected items in display order, counting only visible ones.
    std::vector<wxTreeItemId> GetSelectedItems() const;
    // The project item id of a tree item (0 for the root and unknown items).
    int GetItemIdOf(const wxTreeItemId& item) const;
    // The first item in display order with this id; the root when none has it.
    wxTreeItemId FindTreeItem(int id) const;
    // Selects the item alone and makes it the current one.
    void SelectOnly(const wxTreeItemId& item);
    // The state the command rules read.
    TreeCommandRules::CState GetCommandState() const;

    // Takes an item out of panes A and B before it is loaded, renamed or deleted: a pane that shows it
    // writes its landmarks, empties its specimen and redraws. A pane whose landmarks cannot be written
    // reports it and keeps its specimen and edits, unless deleting (the item goes anyway).
    // Returns false when a pane kept its specimen that way: the caller then stops.
    bool UnloadItemFromPanes(int id, bool deleting = false);
    // Before the project closes: cancels what the workers would still do (an import stops after its
    // current file, their closing calls change nothing) and processes their calls until every worker
    // has finished.
    void WaitForWorkers();
    bool AreWorkersRunning() const { return m_workers.IsRunning(); }
    // Before the project closes: while a plug-in operation runs, asks whether to wait for it (false: the
    // project stays open) or to leave the program without its result, the project's own edits stored
    // first (the program ends; false when it could not). True when no plug-in operation runs.
    bool ApproveCloseWhilePluginRuns();

    // ---- Commands (also reached through the menus) ----
    void DeleteSelectedItems();
    void GroupSelectedItems();
    void UngroupSelectedItem();
    void RenameSelectedItem();
    void OpenSelectedItem();
    // Starts a load of the single selected model or point set into pane A or B on a worker. A read-only
    // project that another window changed since it was read loads nothing: OfferToReadAgain.
    void LoadIntoPane(bool isA);
    // Starts a load of item id into pane A or B on a worker, after the pane's unsaved edits were stored and
    // a pane showing the item gave it up. False (nothing loaded) when an edit could not be stored.
    bool LoadItemIntoPane(bool isA, int id);
    // A pane whose model now holds another mesh than the pane shows (an import stored one over it) loads
    // the new mesh, its view kept, and the status line says so; a pane that cannot empties with the word.
    void ReloadReplacedMeshes();
    // Says that the read-only project was changed in another window (changed: why) and asks whether to
    // read it again; Yes empties panes A and B, opens the project again and rebuilds the tree. dropped:
    // when not empty, what the command stopped for this did not do ("Nothing was saved"), said after
    // either answer. Returns whether the project was read again.
    bool OfferToReadAgain(const std::string& changed, const std::string& dropped = {});
    // Before a command reads a read-only project that another window changed since it was read (its items
    // lie elsewhere now): OfferToReadAgain, and true - the command stops (the user starts it again on the
    // project as it is now). False when the project can be read as it is. bytesOnly: only a change of
    // the file's bytes counts (CModelDatabase::HaveBytesChangedSinceRead; Save As copies the bytes read).
    bool RefuseIfChangedSinceRead(bool bytesOnly = false, const std::string& dropped = {});
    // Imports the files on a worker into the project, at the single selected item (else the top level).
    void ImportFiles(const std::vector<std::string>& paths);
    // Asks for the resolution (CSpeciesAverageDialog) and averages the selected models on a worker.
    void OnSpeciesAverage();
    // The end of a species average (on the UI thread): one message (on failure with the reasons given in
    // notes, on success where the result went and what notes says), then on success pane C shows the
    // average and a mesh document opens on the written file. Clears the busy flag.
    void OnSpeciesAverageFinished(CSpeciesAverageResult result, const CMesh& average,
                                  const std::string& written, const std::string& notes);
    // Asks for the export's formats and folder (CExportDialog) and writes the files on a worker.
    void OnExport();
    // "&Primitive grouping...": the grouping dialog on the selected item; its groups reach the project.
    void RunPrimitiveGrouping();
    // The end of an import or export (on the UI thread): a pane whose item went is emptied, one whose mesh
    // was replaced loads the new one, the panes read their landmarks again (OnReloadLandmarks with task, in
    // lower case), the busy flag is cleared and the tree is rebuilt. Returns the panes whose landmarks the
    // user kept over those the task stored (OnReloadLandmarks).
    // settle, joined: as OnReloadLandmarks takes them.
    std::vector<CKeptPaneLandmarks>
    OnProjectTaskFinished(const std::string& task = "the project task",
                          const std::function<bool(const std::vector<CKeptPaneLandmarks>&)>& settle = {},
                          const CJoinedPanes& joined = {});
    // Reflect A (paneA) or B: pane C shows the pane's specimen mirrored in x with its landmarks, the
    // primitives that find their mirror counterpart relabelled when the user agrees; Cancel leaves pane C
    // as it was. The project is not changed.
    void ReflectSpecimen(bool paneA);
    // Stores a mesh and landmarks as a new model in the group of the first selected item and selects it:
    // named baseName (" (n)" added when in use), or "Model%d" when baseName is empty or cannot be stored
    // (WhyNameCannotBeStored). source: the item the
    // mesh and landmarks are a copy of (pane C's reflected specimen), whose pairings the new model takes
    // (CarryPairingsToCopy, the panes' unsaved sets included); 0 for none.
    void ImportMeshAsModel(const CMesh& mesh, const CLandmarkData& landmarks,
                           const std::string& baseName = {}, int source = 0);
    // Pairs the stored copy as source is paired; says with whom in the status line, or why not.
    void PairLikeSource(int source, int copy);
    // Names and adds a colour set to the specimen's mesh (or overwrites the set of that name) and stores
    // the model's colour sets. Returns whether the mesh got the colours (false when the user cancelled).
    bool AppendColorSet(CMeshBlend::CMeshData& meshData, const std::vector<unsigned char>& colors);
    // The model a specimen stands for, searched from start through its descendants; 0 when none.
    int FindModelItemOf(const CMeshBlend::CMeshData& meshData, int start) const;
    // Shows the context menu at a screen point ((-1, -1): near the top-left corner).
    void ShowContextMenu(wxPoint screenPoint);
    // The context menu's entries with their enabling (for the menu and its test).
    wxMenu* CreateContextMenu() const;

    // The question record of the imports: merge and overwrite questions shown as dialogs on the UI thread.
    // strip: the view whose progress strip's Cancel is held disabled while a question is open (null: none);
    // alive: cleared once that view is gone.
    static void SetUpQuestions(CImportQuestions& questions, CQuorlCommonView* strip = nullptr,
                               std::shared_ptr<std::atomic<bool>> alive = {});
    // Runs show (a task's question to the user) on the UI thread, from a worker too, with strip's Cancel
    // held while it is open; a strip that is null or whose view is gone (alive cleared) is left alone.
    static void AskHoldingStrip(CQuorlCommonView* strip, const std::shared_ptr<std::atomic<bool>>& alive,
                                const std::function<void()>& show);

    // Runs plug-in operation `number` (the plug-in's own number) of plugin on items with the atlas, primitive
    // kinds and export jobs chosen, on a worker; the project is busy until it ends
    // (CDatabaseTreeViewPlugins.cpp).
    void StartPluginOperation(const CPluginLibrary& plugin, int number, const CPluginOperation& operation,
                              const std::vector<int>& items, int atlasId,
                              const CPrimitiveSelection& selection,
                              const std::vector<std::pair<int, int>>& jobs);

    // Called after every rebuild (the window holding the tree fits its column to the items).
    void SetOnRebuilt(std::function<void()> onRebuilt) { m_onRebuilt = std::move(onRebuilt); }
    // The width the widest visible item's whole name needs, in pixels, from the tree's left edge.
    int GetNeededWidth() const;
    // The name an item stands for (the project's name at the root), whole, whatever the column shows.
    std::string GetFullName(const wxTreeItemId& item) const;

private:
    // On a read-only project: says once, in a box, that edit (e.g. "The item cannot be renamed") cannot be
    // stored and why, and answers true (the command then stops). False on a project that can be written.
    bool RefuseIfReadOnly(const std::string& edit) const;
    // What the user made of the tree, by project item id, kept across a rebuild.
    struct CGroupState
    {
        bool expanded = false;
        int image = 0;
    };
    struct CViewState
    {
        std::set<int> selected;
        std::map<int, CGroupState> groups;
        int caret = -1;
    };
    CViewState SaveViewState() const;
    void RestoreViewState(const CViewState& state);

    CRegistrationDocument* GetProjectDocument() const;
    int GetItemType(int id) const;
    int ChooseImage(int id, int type) const;
    void InsertChildItems(int parentId, const wxTreeItemId& parent);
    // Item names (CDatabaseTreeViewNames.cpp): each text cut with an ellipsis to the column's width, the
    // whole name in the tool tip and the label editor.
    static constexpr int kImageWidth = 15;
    static constexpr int kTextGap = 6;
    int GetTextOffset(int level) const;
    void FitItemTexts();
    void OnItemToolTip(wxTreeEvent& event);
    void OnBeginLabelEdit(wxTreeEvent& event);
    void ExpandTopLevelGroups();
    void NotifyProjectChanged();
    void CollectVisible(const wxTreeItemId& item, std::vector<wxTreeItemId>& out) const;
    // The item and all its descendants, collapsed or not, in display order.
    void CollectAll(const wxTreeItemId& item, std::vector<wxTreeItemId>& out) const;

    void BindCommands();
    // Retrodeform goes to the project view; Reflect A and B.
    void BindRetrodeformAndReflect();
    // The context menu's Retrodeform: the pairs dialog for the one specimen selected, loaded into pane A
    // first when no pane holds it.
    void RetrodeformSelected();
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnColorSet(wxCommandEvent& event);
    void OnUpdateColorSet(wxUpdateUIEvent& event);
    void OnImportCommand(wxCommandEvent& event);
    void OnImportFromC(wxCommandEvent& event);
    void OnAppendMeshColor(wxCommandEvent& event);
    void BindPluginCommands();
    void OnPluginCommand(wxCommandEvent& event);
    void OnUpdatePluginCommand(wxUpdateUIEvent& event);
    // The operation ended: the strip rests, the project is free, the panes settle their landmarks with the
    // project, and the box says how it ended: describe's words, told which panes' landmarks the user kept
    // over what the operation stored. settle, joined: as OnReloadLandmarks takes them.
    void OnPluginOperationFinished(
        const std::function<std::string(const std::vector<CKeptPaneLandmarks>&)>& describe,
        const std::function<bool(const std::vector<CKeptPaneLandmarks>&)>& settle = {},
        const CJoinedPanes& joined = {});
    // Cancel pressed while a plug-in operation runs (the view's strip button; skipped on to the view).
    void OnPluginCancel(wxCommandEvent& event);
    void OnItemExpanded(wxTreeEvent& event);
    void OnEndLabelEdit(wxTreeEvent& event);
    void OnKeyDown(wxTreeEvent& event);
    // Keyboard selection (CDatabaseTreeViewKeys.cpp): the focused row is scrolled into view after the
    // control has moved it; Page Down / Page Up select the row a window's height further on.
    bool OnNavigationKey(int keyCode);
    void ShowFocusedItem();
    // Type-ahead: a printable key (no Control or Alt) adds to the prefix typed, and the item whose name
    // begins with it becomes the whole selection; other keys go on to the control.
    void OnChar(wxKeyEvent& event);
    void MoveByPage(bool down);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnDestroy(wxWindowDestroyEvent& event);
    void DeleteTemporaryFiles();

    wxDocument* m_document;
    Toolbox::CTCImageList m_images;
    wxTreeItemId m_root;
    std::string m_lastColorSetName;
    // The folder of this project's last confirmed export: its next export dialog starts there.
    std::string m_lastExportFolder;
    CRegistrationView* m_ownerView = nullptr;
    std::vector<std::string> m_temporaryFiles; // files, and folders removed whole
    CWorkerThreads m_workers;
    // Calls the workers send check this; it is cleared when the window goes.
    std::shared_ptr<std::atomic<bool>> m_alive;
    CTypeAhead m_typeAhead;
    std::function<void()> m_onRebuilt;
    // The running plug-in operation; null when none runs.
    std::shared_ptr<CPluginRunWatch> m_pluginRun;
    // Keeps every result of the running operation out of the project (its host's Leave); unset when none
    // runs.
    std::function<bool()> m_leavePluginRun;
};
