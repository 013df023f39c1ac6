#pragma once

#include "pluginapi/LANDMARKPOINTS.h"
#include "pluginapi/MESH.h"
#include "pluginapi/String.h"

#include "landmarks/CLandmarkData.h"
#include "pluginhost/CUnpairedTargetNote.h"

#include "toolbox/CProgressManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CMesh;
class CModelDatabase;
class CPluginLibrary;
class CPrimitiveSelection;

// What the host services hand to the user interface. Each function is called on the operation's worker
// and must return only when the user interface has done its part (a sent call); none is called while a
// project lock is held. Unset functions do nothing.
struct CPluginHostCallbacks
{
    // A message box with the caption "Tessorel Plugin Message" and an OK button.
    std::function<void(const std::string& text)> showMessage;
    // Shows the result in pane C; a null pointer stands for an empty mesh or empty landmarks. note: why
    // what the plug-in handed over was not taken ("the mesh the plug-in gave was not taken: ..."), for
    // pane C to say instead of describing what it received; "" when everything was taken.
    std::function<void(const CMesh* mesh, const CLandmarkData* landmarks, bool resetView,
                       const std::string& note)>
        showResult;
    // The project changed: the tree is rebuilt.
    std::function<void()> projectChanged;
    // A question with Yes and No; true for Yes. Unset: No.
    std::function<bool(const std::string& text)> askYesNo;
    // Whether the user asked the operation to stop (any thread). Unset: never.
    std::function<bool()> isStopAsked;
};

// The program's side of the calls a running plug-in operation makes: progress and status, messages, a
// result shown in pane C, results stored into the project, and point sets kept for the write-back into
// the operation's items. One object serves one operation; the caller fills the public fields before the
// operation starts. Used on the operation's worker thread.
class CPluginOperationHelperImplementation
{
public:
    static constexpr const char* kResultGroupName = "Plugin Result";

    CPluginOperationHelperImplementation() = default;
    virtual ~CPluginOperationHelperImplementation() = default;

    // The main window handle given in mainWindow.
    virtual void* GetMainWindow();
    // The progress callback of `progress` with (step, total); its answer (true without one).
    virtual bool SetProgress(std::int32_t step, std::int32_t total);
    // The text callback of `progress` (an empty or null String passes ""); its answer (true without one).
    virtual bool SetStatusText(const TessorelPlugin::String* text);
    // Shows the text through callbacks.showMessage, or keeps it for GetClosingWords after HoldMessages.
    virtual void ShowMessage(const TessorelPlugin::String* text);
    // Converts what converts (PluginHostRecords) and hands it to callbacks.showResult with the reason for
    // what did not (also said in GetStoreFailures); an empty mesh or point list stands for none. Always
    // true.
    virtual bool ShowResult(const TessorelPlugin::MESH* mesh, const TessorelPlugin::LANDMARKPOINTS* points,
                            bool resetView);
    // Stores the mesh as a model (with the points as its landmarks) or, without a mesh (null or empty),
    // the points as a point set, named name ("Plugin Result" when empty; "name (n)" when an item of that
    // name exists outside the result group; bytes that are no UTF-8 become replacement marks), in the
    // operation's result group; then callbacks.projectChanged.
    // Returns the store's answer; false, and nothing stored, when a mesh or points were given that the
    // host refuses or neither was given (each said with its reason in GetStoreFailures).
    virtual bool AddResultToProject(const TessorelPlugin::MESH* mesh,
                                    const TessorelPlugin::LANDMARKPOINTS* points,
                                    const TessorelPlugin::String* name);
    // Reads the file at path and attaches it as a document to the result group (an existing document of
    // that extension there is replaced); then callbacks.projectChanged. False when unreadable or not stored.
    virtual bool ImportFileToProject(const TessorelPlugin::String* path);
    // Keeps a copy of the points for itemId (a later call replaces it). Refused (false) and said in
    // GetStoreFailures, which fails the run: null points, an id that is neither the atlas nor one of
    // itemIds, a set whose counts exceed its arrays or with a present point whose coordinates or normal are
    // not finite (the atlas's set included). A sound set for the atlas is answered false and kept nowhere:
    // the template is never written back.
    virtual bool StoreNamedPointSet(std::int32_t itemId, const TessorelPlugin::LANDMARKPOINTS* points);
    // Answers 0.
    virtual std::int32_t Reserved(std::int32_t first, std::int32_t second);

    // Writes every kept point set into its item's landmark data. A POINT whose name begins with the
    // number n (1..the atlas's point count) stands for atlas point n - 1. The item keeps its points,
    // primitives, groups and correspondences; the atlas points it lacks join it as new points, with the
    // atlas's primitives over them paired with the atlas on both sides (MergeTransferredPoints); a single
    // point landing on an unpaired single point of the item (SetTemplateEdges) is paired with it. Points the
    // item has that the plug-in placed elsewhere are replaced only when callbacks.askYesNo answers Yes.
    // When the user had asked the operation to stop (callbacks.isStopAsked), the write-back is asked for
    // first, as the results of a run the user asked to stop; No writes nothing (RefuseWriteBack).
    // Every item is merged and every question answered before anything is written: after a Leave meanwhile
    // nothing is written, neither an item nor the atlas's pairing records.
    // selection: the primitives the operation's points were taken from (null: all). Nothing is written
    // when the atlas's landmarks cannot be read. What each item received (points added, moved, kept, or
    // nothing) is said in GetClosingWords. Out: report - one line per item that failed.
    // Returns false when anything failed.
    bool ApplyStoredPointSets(std::string& report, const CPrimitiveSelection* selection = nullptr);
    // Drops the kept point sets without writing any: GetClosingWords names the items they were for, says
    // why (reason, as "a part of the result was refused (below)") and that their landmarks are unchanged.
    void RefuseWriteBack(const std::string& reason);
    // After ApplyStoredPointSets: the user kept the landmarks of a pane (pane "A" or "B", its landmarks
    // kept) over those written back into itemId, and they are stored in their place; joined: the pane had
    // received the landmarks and pairings the write-back added (CarryNewPairs), joinedPairingsOnly: only
    // pairings. GetClosingWords then says what the item holds instead of what was written back (also for an
    // item whose pairings alone were written, as the template's), with the pairings the write-back made in
    // place that kept holds; and the item's landmark note no longer advises pairing a primitive kept pairs
    // with the template (it was paired after the plug-in received the landmarks).
    void NotePaneKept(int itemId, const std::string& pane, const CLandmarkData& kept, bool joined = false,
                      bool joinedPairingsOnly = false);

    // The template's mean edge length on each target (item id: length in the target's units), for
    // ApplyStoredPointSets: a transferred single point landing within kSameLandmarkEdges of them on an
    // unpaired single point of the target is paired with it in place of a new copy.
    void SetTemplateEdges(std::map<int, float> edges) { m_templateEdges = std::move(edges); }

    // From now on ShowMessage keeps the plug-in's texts instead of showing them: an operation whose point
    // sets are written back after it returned closes with one box that holds its words and what the
    // write-back did (GetClosingWords), not a box before the write-back's question and one after it.
    void HoldMessages() { m_holdMessages = true; }
    // What the project holds of the operation's result and the held messages, as paragraphs: after a
    // failed run (runFailed) first the results and files stored while it ran, if any; why nothing was
    // written back (RefuseWriteBack); the held messages; the landmark notes (AddLandmarkNotes); what
    // ApplyStoredPointSets wrote per item (or, after NotePaneKept, what the item holds instead). "" when
    // there is nothing to say.
    std::string GetClosingWords(bool runFailed = false) const;
    // Notes on the targets' landmarks the plug-in did not receive (FindUnpairedTargetLandmarks), said in
    // the closing words under their own heading, one line per target.
    void AddLandmarkNotes(std::vector<CUnpairedTargetNote> notes);

    // The group results go into, made on first use: "Plugin Result", else the first free "Plugin Result
    // (n)", n up to 9999. 0 when no free name is left or the group cannot be made.
    int GetResultGroup();

    // The running operation in words: "\"<operation>\" of the plug-in \"<display name>\"".
    std::string DescribeOperation() const;

    const std::map<int, TessorelPlugin::LANDMARKPOINTS>& GetStoredPointSets() const { return m_stored; }

    // The landmarks of an item ApplyStoredPointSets wrote: as it read them, and as it wrote them; and the
    // item's own unpaired single points it paired with the atlas's in place of new copies (the item's single
    // point, the atlas's single point, both 0-based).
    struct SLandmarksWritten
    {
        CLandmarkData before;
        CLandmarkData after;
        std::vector<std::pair<int, int>> pairedOwn;
    };
    // Every item ApplyStoredPointSets wrote, the atlas's pairing records included, by item id: a pane that
    // held one of them with changes of its own keeps the pairings written (CarryNewPairs).
    const std::map<int, SLandmarksWritten>& GetLandmarksWritten() const { return m_landmarksWritten; }

    // The user left the program while the operation runs (any thread, once the question was answered):
    // the result group with every result and file the operation stored is deleted, and from now on nothing
    // of the operation reaches the project - no result, no file, no written-back point set. A store under
    // way finishes first, and is deleted with the rest. False when the group could not be deleted.
    bool Leave();
    bool IsLeft() const;
    // Whether the leave kept anything out of the project: stored results deleted, or a store, file
    // import or write-back refused afterwards.
    bool HasDroppedOnLeave() const;

    // One line per result that AddResultToProject or ImportFileToProject could not store in the project,
    // with the project's reason, and per record the host refused to read (a count beyond its array) or
    // point set StoreNamedPointSet refused for a point it could not place, naming the operation and the
    // plug-in; empty when every store succeeded. The run reports them after the operation, whatever the
    // plug-in made of the refusal.
    const std::string& GetStoreFailures() const { return m_storeFailures; }

    // ---- Filled by the caller before the operation ----
    void* mainWindow = nullptr;
    CProgressManager progress;
    CPluginHostCallbacks callbacks;
    const CPluginLibrary* plugin = nullptr;
    int operationIndex = -1;
    CModelDatabase* database = nullptr;
    // The operation's items (the selected ones that count) and the atlas chosen for it.
    std::vector<int> itemIds;
    int atlasId = 0;
    // The project group that receives results; 0 until first used.
    int resultGroupId = 0;
    // Set by RunPluginOperation as it calls the plug-in: false when the run ended before (an input refused).
    bool invoked = false;

private:
    // name, or "name (n)" when an item of that name exists outside the result group; "" when none is free.
    std::string ResultItemName(const std::string& name, int group);

    // Adds a line to m_storeFailures about what, with the project's last error.
    void NoteStoreFailure(const std::string& what);
    // Adds a line to m_storeFailures: what the plug-in handed over was not taken, and why.
    void NoteRefused(const std::string& what, const std::string& why);
    // Whether the record (a null text passes) holds its counts; when not, the refusal is noted.
    // Out: reason - the refusal's reason (may be null).
    template <typename Record>
    bool IsReadable(const Record& record, const char* what, std::string* reason = nullptr);
    // Converts the mesh (a CMesh or CMeshFileData) or the points; what the host refuses is noted under
    // what, with its reason also in refusal.
    template <typename Target>
    bool TakeMesh(const TessorelPlugin::MESH& mesh, const char* what, Target& converted,
                  std::string& refusal);
    bool TakePoints(const TessorelPlugin::LANDMARKPOINTS& points, const char* what, CLandmarkData& converted,
                    std::string& refusal);
    bool IsReadable(const TessorelPlugin::String* text, const char* what);

    // NotePaneKept's part for the landmark note of itemId: the primitives it names as unpaired that kept
    // pairs with the template (read from the project as it is now).
    void NoteTargetPairedInPane(int itemId, const std::string& pane, const CLandmarkData& kept);
    // The question asked before the write-back of a run the user asked to stop; true for Yes.
    bool AgreeToWriteBackAfterStop();
    // The names of the items of the kept point sets, in quotes, for a message.
    std::string StoredItemNames();

    // What the write-back did to one item: the line that says it, and, once a pane's landmarks were kept
    // over it (NotePaneKept), what the item holds instead.
    struct SWrittenBack
    {
        int itemId = 0;
        std::string name;
        std::string line;
        std::string keptOver;
    };

    std::map<int, TessorelPlugin::LANDMARKPOINTS> m_stored;
    std::string m_storeFailures;
    bool m_holdMessages = false;
    std::vector<std::string> m_heldMessages;
    // One record per item ApplyStoredPointSets wrote or left as it was.
    std::vector<SWrittenBack> m_writtenBack;
    // Why nothing was written back, with the items named; "" when it was not refused.
    std::string m_writeBackRefused;
    // That a point set the plug-in stored for the atlas was left out; "" when it stored none.
    std::string m_atlasSetLeft;
    // The names of the results and files stored into the result group.
    std::vector<std::string> m_storedResults;
    // The name of the result group this object made; "" when it made none.
    std::string m_resultGroupName;
    // Notes on the targets' landmarks the plug-in did not receive.
    std::vector<CUnpairedTargetNote> m_landmarkNotes;
    std::map<int, float> m_templateEdges;
    std::map<int, SLandmarksWritten> m_landmarksWritten;
    // Held around each store into the project and by Leave: a store begins only before the leave.
    mutable std::mutex m_leaveGuard;
    bool m_left = false;
    bool m_droppedOnLeave = false;
};
