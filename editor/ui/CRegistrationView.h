#pragma once

#include "editor/CPaneLayout.h"
#include "editor/DescribeLandmarkConflict.h"
#include "editor/ui/CKeptPaneLandmarks.h"
#include "views/CQuorlCommonView.h"
#include "project/CMeshData.h"
#include "toolbox/CMesh.h"

#include <wx/slider.h>
#include <wx/weakref.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CCorrespondenceDialog;
class CDeferredMeshSearch;
class CDatabaseTreeView;
class CEditPrimitivesDialog;
class CMeshPaneLandmarks;
class CModelDatabase;
struct CMeshDrawingReport;
struct CEvolutionaryTreeState;
class CEvolutionaryTreeDialog;
class CEvolutionaryTreeWindow;
class CHaptics;
class CMeshDataRegistrationWindow;
class CPointSetRegistrationWindow;
class CRegistrationDocument;
class CRegistrationWindow;
class CSplitterChildFrame;
class CTransparencyDialog;
class CViewRetrodeformation;
namespace OpenGL
{
class COpenGLWindow;
}
namespace CMeshBlend
{
class CMeshData;
}

// The right-hand view of a project window: caption buttons "A", "B", "C" over pane A and pane B (the two
// specimens of the document) and pane C, the morph slider in the right half of the progress strip, the
// pane layouts, and the hub of the project's private messages. Workers reach it with calls they send to
// the UI thread (Platform::SendToUiThread): the handlers below are those calls.
class CRegistrationView : public CQuorlCommonView
{
public:
    // Window ids.
    static constexpr int kButtonA = 10;
    static constexpr int kButtonB = 11;
    static constexpr int kButtonC = 12;
    static constexpr int kPaneA = 1000;
    static constexpr int kPaneB = 1001;
    static constexpr int kPaneC = 1002;
    static constexpr int kMorphSlider = 1003;
    // File > Export > "Red and Blue Surfaces...": pane C's surfaces to files.
    static constexpr int kExportSurfaces = 2049;
    // Tools > "&Pre-compute TPS data...": the pair's morph stored in the project.
    static constexpr int kPrecomputeTpsData = 2075;
    // Layout commands.
    static constexpr int kViewA = 2119;
    static constexpr int kViewB = 2180;
    static constexpr int kViewC = 2181;
    static constexpr int kViewAll = 2121;
    // The modeless primitive dialogs, shown and hidden by their commands.
    static constexpr int kCorrespondences = 2030;
    static constexpr int kEditPrimitives = 2139;
    // Tree-menu switches on the shown evolutionary tree.
    static constexpr int kScaleAllModels = 2084;
    static constexpr int kFrankfurtAlignment = 2083;
    static constexpr int kProcrustesTree = 2118;
    static constexpr int kEvolutionaryTreeDialog = 2071;
    // Tools > Deprecated > "Record": never offered, marked while a recording runs.
    static constexpr int kRecord = 2044;

    CRegistrationView();
    ~CRegistrationView() override;

    bool OnCreate(wxDocument* document, long flags) override;
    bool OnClose(bool deleteWindow) override;
    // Hints 3, 5 and 100 (the tree is rebuilt on 100); the panes repaint.
    void OnUpdate(wxView* sender, wxObject* hint) override;
    // The tree fills itself from the opened database.
    void OnInitialUpdate() override;
    // Waits for the project tree's workers, handling the calls they send meanwhile.
    void CancelTasks() override;
    // The colour sets of the focused mesh pane's mesh for the "&Mesh colors" menu; false when no mesh pane
    // has the focus or it holds no mesh.
    bool GetMeshColorSets(CMeshColorSetList& list) const override;

    // A project's tree item: asks "Tree Viewing Options", shows the tree dialog on the item and binds pane C
    // to the tree's mesh loader. A tree shown before is stopped (its workers joined) and replaced.
    void ShowEvolutionaryTree(int itemId);
    // Stops the shown tree's playback and workers, unbinds pane C and deletes the dialog and the loader.
    void CloseEvolutionaryTree();
    CEvolutionaryTreeState* GetEvolutionaryTree() const { return m_evolutionaryTree; }
    // The shown tree's window (only while its dialog is visible when visibleOnly); null without a tree.
    CEvolutionaryTreeWindow* GetShownTreeWindow(bool visibleOnly) const;

    // ---- Private messages ----
    // A load into pane A (isA) or B ended, or the pane's specimen was emptied: reads its landmarks, sets
    // its caption, pairs A and B, reframes the panes, rebuilds the tree and draws the pane; pane C's morph
    // at the slider follows as a queued event (RequestMorphAtSlider). failure: the pane's word after a load
    // that failed (DescribePaneAfterLoad), drawn over its grid box until the next load or emptying.
    void OnMeshLoaded(bool isA, const std::string& failure = {}, const std::string& readerNote = {});
    // The load worker shows the specimen before its search is built: pane A (isA) or B waits for it and
    // the progress strip says so. Answers the pane's ticket (0 without the pane).
    int BeginSearchWait(bool isA);
    // The load worker's search for pane A (isA) or B is built: the pane takes it when the ticket is still
    // awaited, the strip's text goes, and pane C's morph, which waited for the search, follows.
    void OnSearchReady(bool isA, int ticket, CDeferredMeshSearch& search);
    // Ends pane A's (isA) or B's wait without a search (its load failed).
    void EndSearchWait(bool isA);
    // True from a load's end until pane C's morph that follows it has run (or was skipped) and, when it
    // runs on a worker, is shown; the morph follows the specimens' searches, so also while one is built.
    bool IsMorphRequested() const;
    // Before a project task: both mesh panes write their landmarks (nothing on a read-only project). A
    // failed write is reported with the database's reason and, for a task ("The export"), that the task
    // did not run, also in the status line; answers whether every write worked. On false the caller stops
    // its task: the panes keep their unsaved landmarks, and nothing reads them back. When the project file
    // is no longer at its path, nothing is written and Save As is offered; after it the stores go into the
    // new file.
    bool OnStoreLandmarks(const std::string& task = {});
    // Reports that pane A or B ("A", "B") could not write its landmarks, with the database's reason (and
    // the offer of Save As when the project file is gone).
    void ReportWriteFailure(const char* pane);
    // Says text in the strip as news about a pane whose load just started: the words "Preparing picking"
    // of the load's search wait take its place only while they last.
    void ShowPaneNews(const std::string& text);
    // A Shift+click asked a pane of a read-only project for a landmark edit: the status line says why it
    // cannot be stored, and the first time in this window a box says it too.
    void OnReadOnlyEdit();
    // Before the project closes (its window, File Close, or leaving the program): both panes' landmarks and
    // the file's headers are written. When something could not be, the user is told which panes and why
    // and chooses to keep the project open (the default) or close it and discard those edits; when the
    // file is gone, Save As is offered first. Answers whether the project may close.
    bool ApproveClose();
    // File Save As: asks for a file and saves the project there (CRegistrationDocument::SaveProjectAs),
    // with the panes' edits, which go into the new file after it when the old one is gone. Answers whether
    // the project now is the new file.
    bool SaveProjectAsChosen();
    // After a project task: both mesh panes read their landmarks again and take them only where the store
    // changed; then A and B are paired again and the dialogs and panes follow. A failure is reported.
    // Landmarks changed in a pane while the task ran are stored; where the task stored other landmarks for
    // the same specimen the user is asked which to keep. task: lower case, as "the plug-in operation".
    // settle (optional) is called with those panes once every pane is settled and before A and B are paired
    // again; it answers whether it changed a pane's landmarks (it stores them itself). joined: the panes that
    // received what the task added before this call; their question says so.
    // Returns the panes whose landmarks were kept and stored over those the task stored.
    std::vector<CKeptPaneLandmarks>
    OnReloadLandmarks(const std::string& task = "the project task",
                      const std::function<bool(const std::vector<CKeptPaneLandmarks>&)>& settle = {},
                      const CJoinedPanes& joined = {});
    void OnLandmarksChanged();
    void OnSetEditMode(int mode);
    void OnPrimitivesChanged();
    // Evolutionary-tree messages for pane C.
    void OnTreeRedraw();
    // The place of a tree shape (its edge's nodes and the position along it) named with the shown tree's
    // node names and times, as pane C's caption ("" without a tree or an edge).
    std::string GetTreePlace(int from, int to, float position) const;
    void OnTreeExtent(const float* extent);
    void OnTreeNodeClicked();
    // Routes the tree dialog's messages to pane C and hands the dialog the sliding setting and the
    // project update after its blobs were computed.
    void BindTreeDialog(CEvolutionaryTreeDialog& dialog);

    // ---- State the project tree reads and sets ----
    bool IsBusy() const { return m_busy; }
    // True once the project window is closing: late calls of workers change nothing.
    bool IsClosing() const { return m_closing; }
    // Clearing it lets pane C catch up with the slider moved meanwhile (a morph shown is brought to the
    // slider's place; a result shown stays).
    void SetBusy(bool busy);
    // Busy, or a load into pane A or B runs or its search is still being built.
    bool IsBlocked() const;
    // The words for the pairings the panes lost by the user's No in the last OnReloadLandmarks, said after
    // the other pane was settled (DescribeLostPairings); "" for none.
    const std::string& GetLostPairingWords() const { return m_lostPairingWords; }
    CMeshDataRegistrationWindow* GetPaneA() const { return m_paneA; }
    CMeshDataRegistrationWindow* GetPaneB() const { return m_paneB; }
    CPointSetRegistrationWindow* GetPaneC() const { return m_paneC; }
    // Pane A or B when it has the keyboard focus, else null.
    CMeshDataRegistrationWindow* GetFocusedMeshPane() const;
    CRegistrationDocument* GetRegistrationDocument() const;
    CDatabaseTreeView* GetTreeView() const;

    // ---- Layout ----
    const CPaneLayout& GetLayout() const { return m_layout; }
    wxButton* GetButton(int pane) const { return m_buttons[pane]; }
    wxSlider* GetMorphSlider() const { return m_morphSlider; }
    void RecalcLayout();
    // Moves the morph slider to position (0..100) and morphs pane C there from panes A and B.
    void MorphTo(int position);
    // Morphs pane C from panes A and B to where the slider stands, as a move of the slider there does,
    // without changing the layout: pane C never shows another position than the slider's.
    void ShowMorphAtSlider();
    // The pairing or landmarks of A and B changed (the correspondence dialog, an edit, a project task):
    // pane C shows their morph at the slider's place, as a queued event. Its refusals are not shown.
    void FollowPairInPaneC();
    // Back to all three panes (keeping the slots).
    void ShowAllPanes();
    std::uint32_t GetDisplayFlags() const { return m_displayFlags; }
    // Copies the display word into every pane and repaints them.
    void ApplyDisplayFlags();
    // Flips one bit of the display word and applies it.
    void ToggleDisplayFlag(std::uint32_t bit);
    // Sets the opacity of the three panes and repaints them.
    void SetOpacity(float opacity);
    // The landmark tool: the edit mode of panes A and B; no pane defines its base plane any more.
    void SelectTool(int mode);
    CTransparencyDialog* GetOpacityDialog() const { return m_opacityDialog; }
    float GetOpacity() const { return m_opacity; }
    const std::array<float, 6>& GetCombinedExtent() const { return m_combinedExtent; }

    // The retrodeformation: its pairs dialog, chosen dimensions and worker (made on first use).
    CViewRetrodeformation& GetRetrodeformation();
    // "Re&trodeform..." (2108), also forwarded by the project tree.
    void OnRetrodeform(wxCommandEvent& event);
    void OnUpdateRetrodeform(wxUpdateUIEvent& event);

    // ---- Capture and recording (CRegistrationViewRecording.cpp) ----
    // The picture of the pane in the main slot, drawn afresh.
    void CaptureImage(wxImage* image, CSGIImage* sgi, CRGBImage* rgb) override;
    // Orientation files act on the pane the user clicked last (GetOrientationPane), and the status line
    // says which pane; the window keeps its size.
    bool LoadOrientation(const std::string& path, int& width, int& height, std::string& error) override;
    bool SaveOrientation(const std::string& path, int width, int height, std::string& error) override;
    // The pane orientation files act on: 0 A, 1 B, 2 C. The pane the user clicked last (or whose caption
    // button was pressed) while it is shown, else the pane in the main slot.
    int GetOrientationPane() const;
    // Starts the recording (StartRecording), then hands frames of the capture dialog's source pane (the main
    // pane when "Capture movie" showed the dialog) to the writer on every tick.
    void StartMovieCapture(CAviRecorder* writer, int framesPerSecond, std::vector<std::uint8_t>* buffer,
                           int width, int height) override;
    // Stops the frame timer, then the recording, then the capture under the render lock.
    void StopMovieCapture() override;
    // Takes the record lock and starts the record thread; nothing while recording.
    void StartRecording();
    // Releases the record lock and waits for the record thread to end; nothing while not recording.
    void StopRecording();
    bool IsRecording() const { return m_recording; }
    // The render lock: LockRender waits for it (true: the wait did not fail); UnlockRender releases it.
    bool LockRender();
    void UnlockRender();
    // Waits up to milliseconds for the record lock and releases it again when it got it; true only when
    // the wait timed out (a recording holds the lock).
    bool WaitRecordStop(int milliseconds);

protected:
    // Draws the recorded pane into the movie buffer and hands it to the writer.
    void OnMovieFrame() override;
    // The pane in the main slot.
    wxWindow* GetMovieSourceWindow() const override;
    wxWindow* CreateViewWindow(wxWindow* parent) override;
    // A changed project tree alone redraws no pane.
    bool RedrawsOnUpdate(wxObject* hint) const override;
    wxFrame* CreateViewFrame(wxDocument* document) override;
    // Commands go to the focused pane first.
    bool TryBefore(wxEvent& event) override;

private:
    // Pane 0 (A), 1 (B) or 2 (C); null once A or B is gone (OnPaneDestroyed).
    CRegistrationWindow* GetPane(int pane) const;
    // The panes that still exist, A, B, C in this order.
    std::vector<CRegistrationWindow*> GetLivePanes() const;
    void CreatePanes(wxWindow* client);
    void ResetPanes();
    // Ends "Define transverse (axial) plane" in every pane, and takes the tool's words from the status line.
    void EndBasePlaneTool();
    void PlaceSlider();
    // Pane C's morph at slider position (0..100) from panes A and B, its steps reported in the strip and
    // the recording flag as its no-warp switch. quiet: refusals are not shown; catchUp: only a morph shown
    // is moved; background: the warp runs on a worker (see CPointSetRegistrationWindow::CMorphRequest).
    void ComputeMorph(int position, bool quiet = false, bool catchUp = false, bool background = false);
    // Why a queued morph runs: a load ended (refusals shown), the pair changed (quiet), or a task ended
    // (quiet, only a morph shown follows the slider).
    enum class EMorphFollow
    {
        Load,
        PairChanged,
        CatchUp
    };
    // Pane C's morph at the slider as a queued event, once however often it is asked for before it runs
    // (the strongest reason counts). Skipped while a load into A or B runs (the worker fills that
    // specimen; the load's end asks again), while the view is busy (its end asks again) and once the view
    // is closing.
    void RequestMorphAtSlider(EMorphFollow why = EMorphFollow::Load);
    // Shows in the strip which mesh panes wait for their search; takes the text away once none waits
    // (unless another text replaced it meanwhile).
    void ShowSearchWait();
    // Says in the strip what of the specimen loaded into pane A or B cannot be drawn (DescribeMeshDrawing),
    // and in a warning when nothing can; takes that pane's earlier such text away when the new specimen
    // draws whole. report: the specimen's drawing report (DescribeMeshDrawing; empty for none).
    void ReportMeshDrawing(bool isA, const CMeshDrawingReport& report);
    // The drawing report of the specimen in a mesh pane: empty for a point set and an emptied pane.
    static CMeshDrawingReport DescribeSpecimenDrawing(const CMeshBlend::CMeshData& meshData);
    // Reads the loaded specimen's landmarks; a read that fails is reported and may empty pane B (failed),
    // newerVersion telling why.
    void ReadLandmarksAfterLoad(bool isA, bool& failed, bool& newerVersion);
    // What a pane's reload found, acted on: the pane's edits made meanwhile are stored, and where the store
    // changed too the user keeps them or takes the stored landmarks. True when the pane took stored ones.
    // received: whether the pane received what the task added, and pairings only (its pairingsOnly is set
    // here; the question says Yes keeps what was received).
    // Out: keptOverTask - the pane's landmarks were kept over the task's and stored.
    bool KeepOrTakeReloaded(CMeshDataRegistrationWindow& pane, CMeshBlend::CMeshData::Reload outcome,
                            const std::string& task, CLandmarkConflict received, bool& keptOverTask);
    // Pairs the landmarks of A and B when allowed and both are named, else leaves both without an active
    // correspondence.
    void PairPanes(bool allowed);
    void UpdateCombinedExtent(bool isA);
    // The primitive dialogs (CRegistrationViewPrimitiveDialogs.cpp): the panes as the dialogs see them,
    // their refresh on hints 3 and 5, and their windows destroyed with the view.
    void ConnectPrimitiveDialogs(wxWindow* client);
    void RefreshPrimitiveDialogs(int hintKind);
    // The correspondence dialog's lists and the edit-primitives dialog's model list read the panes again.
    void UpdatePrimitiveDialogs();
    void DestroyPrimitiveDialogs();
    // Brings the shown primitive dialogs back above the frame: a message box on the frame may leave them
    // behind it while their menu checks still say they are shown.
    void RaisePrimitiveDialogs();
    void OnCorrespondences(wxCommandEvent& event);
    void OnUpdateCorrespondences(wxUpdateUIEvent& event);
    void OnEditPrimitives(wxCommandEvent& event);
    void OnUpdateEditPrimitives(wxUpdateUIEvent& event);
    CCorrespondenceDialog* GetCorrespondenceDialog() const;
    CEditPrimitivesDialog* GetEditPrimitivesDialog() const;

    void OnClientSize(wxSizeEvent& event);
    void OnPanelSize(wxSizeEvent& event);
    void OnCaptionButton(wxCommandEvent& event);
    // Sets pane's caption (its letter, or "A - name"): the button shows as much as its width holds, a
    // caption cut ending in "...", and the whole caption in its tool tip.
    void SetCaption(int pane, const wxString& caption);
    // Fits the caption to the button's width again (after a change of layout).
    void ShowCaption(int pane);
    void OnLayoutCommand(wxCommandEvent& event);
    void OnUpdateLayoutCommand(wxUpdateUIEvent& event);
    void OnFileSave(wxCommandEvent& event);
    void OnUpdateFileSave(wxUpdateUIEvent& event);
    // Save As: the whole project into a new file, which the window then works on (read-only projects too).
    void OnFileSaveAs(wxCommandEvent& event);
    void OnUpdateFileSaveAs(wxUpdateUIEvent& event);
    void OnUpdateDisabled(wxUpdateUIEvent& event);
    void OnNoCommand(wxCommandEvent& event);
    void OnMorphSlider(wxCommandEvent& event);
    void OnExportSurfaces(wxCommandEvent& event);
    void OnUpdateExportSurfaces(wxUpdateUIEvent& event);
    bool HasPaneCSurface() const;
    // Display switches, sizes, tools, point editing, reference planes, opacity (CRegistrationViewDisplay).
    void BindDisplayCommands();
    void OnPaneDestroyed(wxWindowDestroyEvent& event);
    void OnDisplayToggle(wxCommandEvent& event);
    void OnUpdateDisplayToggle(wxUpdateUIEvent& event);
    void OnMasterSwitch(wxCommandEvent& event);
    void OnUpdateMasterSwitch(wxUpdateUIEvent& event);
    void OnSizeChoice(wxCommandEvent& event);
    void OnUpdateSizeChoice(wxUpdateUIEvent& event);
    void OnSizeStep(wxCommandEvent& event);
    void OnUpdateSizeStep(wxUpdateUIEvent& event);
    void OnTool(wxCommandEvent& event);
    void OnUpdateTool(wxUpdateUIEvent& event);
    void OnPointCommand(wxCommandEvent& event);
    void OnUpdatePointCommand(wxUpdateUIEvent& event);
    void OnPlaneCommand(wxCommandEvent& event);
    void OnUpdatePlaneCommand(wxUpdateUIEvent& event);
    void OnChangeOpacity(wxCommandEvent& event);
    void OnUpdateChangeOpacity(wxUpdateUIEvent& event);
    void OnViewSpinningFriction(wxCommandEvent& event);
    void OnUpdateViewSpinningFriction(wxUpdateUIEvent& event);
    void OnPrecomputeTpsData(wxCommandEvent& event);
    // Tree-menu switches (CRegistrationViewTreeCommands.cpp).
    void OnTreeSwitch(wxCommandEvent& event);
    void OnUpdateTreeSwitch(wxUpdateUIEvent& event);
    void OnUpdateProcrustesTree(wxUpdateUIEvent& event);
    // Tree > Evolutionary Tree...: brings the shown tree's dialog back to the front, or opens the tree
    // item chosen in the project tree.
    void OnShowTreeDialog(wxCommandEvent& event);
    void OnUpdateShowTreeDialog(wxUpdateUIEvent& event);
    // The project tree's single chosen item when it is an evolutionary tree; 0 otherwise.
    int GetChosenTreeItem() const;
    void OnUpdatePrecomputeTpsData(wxUpdateUIEvent& event);
    // The document's project database; null without a document.
    CModelDatabase* GetProjectDatabase() const;
    // While recording: polls the record lock every period; each time it is still held, takes pane C's
    // context lock and the render lock in turn and lets both go. Ends when it gets the record lock.
    static void RecordThread(CRegistrationView* view, OpenGL::COpenGLWindow* paneC,
                             std::chrono::milliseconds period);
    void OnUpdateRecord(wxUpdateUIEvent& event);

    std::uint32_t m_displayFlags;
    std::array<wxButton*, 3> m_buttons{};
    std::array<wxString, 3> m_captions = {"A", "B", "C"}; // whole, as the buttons may show them cut
    std::string m_lostPairingWords;
    CMeshDataRegistrationWindow* m_paneA = nullptr;
    CMeshDataRegistrationWindow* m_paneB = nullptr;
    CPointSetRegistrationWindow* m_paneC = nullptr;
    wxWeakRef<wxWindow> m_client;
    wxWeakRef<wxSlider> m_morphSlider;
    CPaneLayout m_layout;
    // The pane that took the focus last (0 A, 1 B, 2 C), -1 before any did.
    int m_chosenPane = -1;
    std::array<float, 6> m_combinedExtent = {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};
    float m_opacity = 0.8f;
    CMesh m_clipboardMesh;
    std::unique_ptr<CHaptics> m_haptics;
    std::unique_ptr<CMeshPaneLandmarks> m_landmarksA;
    std::unique_ptr<CMeshPaneLandmarks> m_landmarksB;
    // The dialogs go with the frame they belong to, which may be before the view closes.
    wxWeakRef<wxWindow> m_correspondenceDialog;
    wxWeakRef<wxWindow> m_editPrimitivesDialog;
    bool m_busy = false;
    bool m_closing = false;
    // Set once a box told that the read-only project's landmarks cannot be edited.
    bool m_readOnlyEditTold = false;
    // The strip's text while a pane waits for its search (empty when none waits).
    std::string m_searchWaitText;
    // ShowPaneNews's words while a load's search wait covers them; empty once the wait ended.
    std::string m_newsAfterSearchWait;
    // The strip's texts about the meshes of panes A and B that do not draw whole (empty when none).
    std::array<std::string, 2> m_meshDrawingTexts;
    bool m_morphRequested = false;
    // What the queued morph does: refusals unshown unless a load asked; only a morph moved unless a load or
    // a change of the pair asked.
    bool m_morphRequestQuiet = true;
    bool m_morphRequestCatchUp = true;
    CEvolutionaryTreeState* m_evolutionaryTree = nullptr;
    wxWeakRef<wxFrame> m_splitterFrame; // the CSplitterChildFrame
    wxWeakRef<CTransparencyDialog> m_opacityDialog;
    std::unique_ptr<CViewRetrodeformation> m_retrodeformation;
    // Recording: the UI thread holds the record lock from StartRecording to StopRecording.
    bool m_recording = false;
    std::recursive_timed_mutex m_recordMutex;
    std::mutex m_renderMutex;
    std::thread m_recordThread;
    wxWeakRef<wxWindow> m_moviePane;  // the pane whose frames a movie records
    wxWeakRef<wxWindow> m_paneCAlive; // pane C while its window exists

    wxDECLARE_DYNAMIC_CLASS(CRegistrationView);
    wxDECLARE_EVENT_TABLE();
};
