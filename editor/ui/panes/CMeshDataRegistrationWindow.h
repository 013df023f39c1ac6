#pragma once

#include "editor/CHighlightRecord.h"
#include "editor/CMidlineSurface.h"
#include "editor/EditLandmarksByClick.h"
#include "editor/ui/panes/CRegistrationWindow.h"
#include "project/CMeshData.h"

#include <wx/timer.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace CMeshBlend
{
class CMeshData;
}
class CDeferredMeshSearch;
class CLandmarkData;
class CPrimitiveSelection;
class CSemiLandmarkWorker;
class CTextureFont;
struct CLabelledVector;
struct CLandmarkSetDrawing;

// Sent to the pane's parent after every landmark edit (the project view refreshes the dialogs).
wxDECLARE_EVENT(EVT_PANE_LANDMARKS_CHANGED, wxCommandEvent);
// Sent to the pane's parent with the edit mode (GetInt) the panes should take.
wxDECLARE_EVENT(EVT_PANE_SET_EDIT_MODE, wxCommandEvent);
// Sent to the pane's parent with the display bit (GetInt) the view should switch.
wxDECLARE_EVENT(EVT_PANE_TOGGLE_DISPLAY_FLAG, wxCommandEvent);
// Sent to the pane's parent when an edit was refused because the specimen's search is still being built.
wxDECLARE_EVENT(EVT_PANE_SEARCH_PENDING, wxCommandEvent);
// Sent to the pane's parent when a Shift+click asked for a landmark edit that the read-only project cannot
// store.
wxDECLARE_EVENT(EVT_PANE_READ_ONLY_EDIT, wxCommandEvent);
// Sent to the pane's parent with a text for the view's status strip (GetString): why a click made nothing,
// or empty to take such a text away once a click succeeds.
wxDECLARE_EVENT(EVT_PANE_STATUS_TEXT, wxCommandEvent);

// Pane A or B: shows one specimen of the project document (its mesh and principal axes) and reads and
// writes the specimen's landmarks through its storage back end. The specimen is the document's; the pane
// borrows it. While the pane's loading flag is set a worker fills the specimen and the pane draws nothing
// of it. After the load the pane may show the specimen before its search is built: until the search is
// handed over (TakeSearch) the pane draws, turns and zooms, but picks nothing, edits no landmark, cuts
// and pastes nothing and computes no semi-landmark. The pane keeps a highlight record (selection, highlighted
// primitives, grabbed point) that the dialogs drive, and pairs, unpairs and deletes primitives of its
// landmark set for them.
class CMeshDataRegistrationWindow : public CRegistrationWindow
{
public:
    CMeshDataRegistrationWindow(wxWindow* parent, wxWindowID id, const wxString& name);
    // Stops and joins the semi-landmark worker.
    ~CMeshDataRegistrationWindow() override;

    // One frame: knots, single points, curves and patches, normals, discs; axes and principal axes; base
    // plane; backdrop; surface; semi-landmarks, dimensions and labels; reference plane; overlay text.
    void Render() override;
    // The surface, from the low-resolution mesh until the view has been still for 500 ms.
    void RenderSurface() override;
    void DrawKnots() override;
    // One relaxation step of the specimen's flexible patches, run by every frame (shown or not); while the
    // points still move the next frame follows shortly.
    void RelaxFlexiblePatches();
    void RenderBasePlane() override;
    void RenderReferencePlane() override;
    // The semi-landmarks of the pane's cache (requests a new computation when the landmarks changed).
    virtual void RenderLandmarkPoints();
    virtual void DrawSinglePoints();
    virtual void DrawCurvesAndPatches();
    virtual void DrawNormals();
    virtual void DrawRotatingDiscs();
    // Appends the dimension labels to labels.
    virtual void DrawDimensions(std::vector<CLabelledVector>& labels);
    // Draws the short primitive labels, and labels with the name arrows appended.
    virtual void DrawPrimitiveLabels(std::vector<CLabelledVector>& labels);
    virtual void DrawOverlayText();
    void SetOpacity(float opacity) override;
    // Stores the mode, clears the highlight record and repaints.
    void SetEditMode(int mode) override;
    bool HasCompleteBasePlane() const override;

    // Binds the specimen (null for none): the semi-landmark worker is stopped and its cache emptied first,
    // and the mesh takes the pane's opacity.
    void SetMeshData(CMeshBlend::CMeshData* meshData);
    CMeshBlend::CMeshData* GetMeshData() const { return m_meshData; }
    // The specimen's landmark set; null without a specimen.
    CLandmarkData* GetLandmarkData() const;

    // Set while a worker loads a mesh into the specimen: the semi-landmark worker is stopped first, and a
    // search still awaited for the previous specimen is given up (EndSearchWait).
    void SetLoading(bool loading);
    bool IsLoading() const { return m_loading; }
    // The word drawn over the grid box when the last load left nothing to draw (DescribePaneAfterLoad);
    // empty otherwise. Every load and every emptying of the pane sets it anew.
    void SetLoadNote(const std::string& note) { m_loadNote = note; }
    const std::string& GetLoadNote() const { return m_loadNote; }

    // ---- The specimen shown before its search is built (UI thread) ----
    // The specimen's search is being built elsewhere: picking, landmark editing, cut and paste and the
    // semi-landmarks wait. Answers the ticket that TakeSearch must bring.
    int BeginSearchWait();
    // Stops waiting without a search (the ticket becomes stale; the specimen's search stays as it is).
    void EndSearchWait();
    bool IsSearchPending() const { return m_searchPending; }
    // Publishes search into the specimen when ticket is the one awaited, and ends the wait; a specimen
    // that changed meanwhile has its search built here instead. The semi-landmark worker is stopped first
    // and its cache emptied, and the pane repaints when what it draws depends on the search. False, with
    // nothing changed, for a stale ticket.
    bool TakeSearch(int ticket, CDeferredMeshSearch& search);

    // The bounds of the specimen: the mesh's bounding box (finite vertices only) when it has some extent,
    // else the landmarks' (the unit box when there are none).
    CExtent ComputeSpecimenBounds() const;

    // The eye the pane's first frame of its specimen will sort the surface's triangles for, once the
    // specimen is framed (its bounds at the current client size, as after a load); nothing when that frame
    // draws the surface opaque or has no context. Reads the specimen's bounds and the pane's context and
    // changes neither. UI thread only.
    std::optional<Toolbox::CPoint<float>> ComputeFramedSortEye();

    // ---- Highlight record (each operation repaints) ----
    // Empties the selection and the highlight lists, sets every highlight index and the grabbed point to
    // -1 and the flags to false.
    void ClearHighlight();
    // Each replaces the whole record with its own highlight; answers index.
    int HighlightSinglePoint(int index);
    int HighlightCurve(int index, bool reversed);
    int HighlightFlexiblePatch(int index);
    int HighlightPatch(int index, bool flipped, int rotation);
    void SetHighlightedDimensions(const std::vector<int>& dimensions);
    // Replaces the record with the three lists of highlighted primitives (a group's members).
    void SetHighlightedPointLists(const std::vector<int>& singlePoints, const std::vector<int>& curves,
                                  const std::vector<int>& patches);
    void GetHighlightedSinglePoint(int& index) const;
    void GetHighlightedCurve(int& index, bool& reversed) const;
    void GetHighlightedFlexiblePatch(int& index) const;
    void GetHighlightedPatch(int& index, bool& flipped, int& rotation) const;
    std::vector<int>& GetHighlightedDimensions() { return m_highlight.highlightedDimensions; }
    const CHighlightRecord& GetHighlight() const { return m_highlight; }
    // While set, the base plane is drawn filled (the edit-primitives dialog's base-plane row).
    void SetBasePlaneHighlight(bool highlighted) { m_basePlaneHighlighted = highlighted; }
    bool IsBasePlaneHighlighted() const { return m_basePlaneHighlighted; }

    // ---- Pairing through the landmark set's active correspondence (nothing without one) ----
    void PairSinglePoints(int a, int b);
    void PairCurves(int a, int b, bool reversed);
    void PairPatches(int a, int b, bool flip, int rotation);
    void PairFlexiblePatches(int a, int b);
    // Each removes the pair (a, b) when it exists.
    void UnpairSinglePoints(int a, int b);
    void UnpairCurves(int a, int b);
    void UnpairPatches(int a, int b);
    void UnpairFlexiblePatches(int a, int b);
    // Out: the complete primitives of each kind that the active correspondence does not pair (all empty
    // without a specimen).
    void GetUnpairedPrimitives(std::set<int>& singlePoints, std::set<int>& curves, std::set<int>& patches,
                               std::set<int>& flexiblePatches) const;
    // Pairs the landmark sets of the two panes (restricted to selection when given); nothing unless both
    // panes hold a specimen.
    static void PairPaneLandmarks(CMeshDataRegistrationWindow& paneA, CMeshDataRegistrationWindow& paneB,
                                  const CPrimitiveSelection* selection);
    // Leaves both panes' landmark sets without an active correspondence.
    static void ClearPanePairing(CMeshDataRegistrationWindow& paneA, CMeshDataRegistrationWindow& paneB);

    // ---- Primitive deletion: the primitive and the points only it used; then the parent is told and
    // the pane repaints ----
    void DeleteSinglePoint(int index);
    void DeleteCurve(int index);
    void DeletePatch(int index);
    void DeleteFlexiblePatch(int index);

    // ---- Point commands on the selected points ----
    // Merges the selected points into the first one; empties the selection (no message to the parent).
    void JoinSelectedPoints() override;
    // Gives each primitive its own copy of every selected point; floating atlas points are refused with a
    // message each. Empties the selection. Nothing while the pane is read-only.
    void SplitSelectedPoints() override;
    // Deletes the selected points with their primitives, clears the highlight and tells the parent.
    // Nothing while the pane is read-only.
    void DeleteSelectedPoints() override;
    bool CanJoinSelectedPoints() const;
    bool CanSplitSelectedPoints() const;
    bool CanDeleteSelectedPoints() const;

    // Reads the landmarks through the specimen's back end. A successful read makes them writable again.
    // Out: newerVersion - the stream came from a newer program. False when the read failed.
    bool ReadPaneLandmarks(bool& newerVersion);
    // As ReadPaneLandmarks, but the landmarks held are replaced only where the stored ones changed and
    // meet no edit made in the pane (CMeshData::ReloadLandmarks). Out: outcome - what was found.
    bool ReloadPaneLandmarks(bool& newerVersion, CMeshBlend::CMeshData::Reload& outcome);
    // Writes the landmarks through the back end unless a failed read made them unwritable (so an empty
    // set never replaces the stored stream) or there is no specimen. Answers false when the write failed.
    bool WritePaneLandmarks();
    // After a failed read the user may keep the specimen without agreeing to delete its landmark data:
    // its landmarks are then never written back until it is loaded again.
    void SetLandmarksWritable(bool writable) { m_landmarksWritable = writable; }
    bool AreLandmarksWritable() const { return m_landmarksWritable; }

    // Draws the surface through the midpoints of the highlighted dimensions, recomputed only when the
    // sorted list changes; nothing without a stored specimen, while loading or with fewer than three.
    virtual void DrawMidlineSurface();
    // The centre vertex of the last midline surface; the origin before any.
    Toolbox::CPoint<float> GetMiddleVertex() const { return m_midline.GetMiddleVertex(); }
    const CMidlineSurface& GetMidlineSurface() const { return m_midline; }

    // ---- Picking ----
    // Casts the ray of client pixel (x, y) into the specimen and picks the nearest landmark point (and
    // with corners a base-plane corner) within the glyph size of it. The trackball stays suspended until
    // the button goes up. With pointsOnly the surface is ignored; lowRes picks on the low-resolution mesh
    // when there is one. Out: click - a corner (index, surface false), the point or the surface,
    // whichever is nearer along the ray. False when nothing was hit.
    bool PickAt(int x, int y, CPaneClick& click, bool pointsOnly, bool corners, bool lowRes);
    // The reference-plane offset (-1 to 1) at the base-plane axis under pixel (x, y); false when no
    // reference plane is shown or no axis is near.
    bool PickPlaneOffset(int x, int y, float& offset);

    int GetColouringLevel() const { return m_colouringLevel; }
    bool IsDrawingFullResolution() const { return m_drawFullResolution; }
    // The pane's semi-landmark computation (tests read its cache).
    CSemiLandmarkWorker& GetSemiLandmarkWorker() { return *m_worker; }

protected:
    // Tells the parent window that the landmarks changed / which edit mode the panes should take.
    void NotifyLandmarksChanged();
    void RequestEditMode(int mode);
    void RequestToggleDisplayFlag(std::uint32_t bit);
    // Tells the parent window that an edit waits for the specimen's search.
    void NotifySearchPending();
    // Tells the parent window that an edit was asked of a read-only pane.
    void NotifyReadOnlyEdit();
    // Tells the parent window why a Shift-click or a patch drag placed nothing (why not empty), or that
    // one did its edit (why empty: an earlier reason is taken away).
    void NotifyClickOutcome(const std::string& why);
    // Sends text to the view's status strip.
    void NotifyStatusText(const std::string& text);

private:
    // Ends a curve left unfinished: the points its clicks added, and no primitive holds, are erased; with
    // notify the parent hears of the change and the pane repaints.
    void EndCurveUnderWay(bool notify);
    // Ends a curve left unfinished by keeping the points its clicks added as single points
    // (KeepCurveAsSinglePoints), and says so in the view's status strip.
    void KeepCurveUnderWay();

    void OnLeftButtonDown(wxMouseEvent& event);
    void OnMouseMotion(wxMouseEvent& event);
    void OnLeftButtonUp(wxMouseEvent& event);
    void OnLeftDoubleClick(wxMouseEvent& event);
    void OnRightButtonDown(wxMouseEvent& event);
    void OnRightButtonUp(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnDestroyPane(wxWindowDestroyEvent& event);
    void OnDiscTimer(wxTimerEvent& event);
    // The editing part of a Shift-button-down; answers whether the landmarks changed.
    bool ShiftClick(int x, int y, bool ctrl);
    // A Shift-drag of the grabbed point, corner or patch under construction; answers whether it was one.
    bool ShiftDrag(const wxMouseEvent& event);
    // The grabbed corner dragged to a pixel: it takes the landmark point there unless another corner lies
    // on it (m_cornerMoved, m_cornerBlockedBy say which).
    void DragCornerTo(int x, int y);
    void StepOffsetOrColouring(int step);
    bool HasSpecimen() const;
    float GetLabelFactor() const;
    CTextureFont& GetLabelFont();
    bool ReadMatrices(double* modelView, double* projection, int* viewport);
    // The specimen's landmark set with the pane's flags, glyph size, highlight record, edit mode and surface.
    CLandmarkSetDrawing LandmarkSetDrawing() const;

    // Copy, Cut, Paste of selected vertices and the previous or next colour set of the mesh.
    void OnCopy(wxCommandEvent& event);
    void OnCut(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnUpdateCopyCut(wxUpdateUIEvent& event);
    void OnUpdatePaste(wxUpdateUIEvent& event);
    void OnColorSetStep(wxCommandEvent& event);
    void OnUpdateColorSetStep(wxUpdateUIEvent& event);

    CHighlightRecord m_highlight;
    CMeshBlend::CMeshData* m_meshData = nullptr;
    int m_colouringLevel = 1;
    int m_grabbedCorner = -1;
    // What the drag of the grabbed corner did: it moved onto a landmark, or it last met a landmark that
    // another corner lies on (that corner, -1 none).
    bool m_cornerMoved = false;
    int m_cornerBlockedBy = -1;
    CPatchConstruction m_construction;
    // The points the curve tool's clicks added to a curve not yet finished.
    CCurveUnderWay m_curveUnderWay;
    // Whether the status strip was last told why a click placed nothing.
    bool m_clickRefusalShown = false;
    bool m_loading = false;
    std::string m_loadNote;
    bool m_searchPending = false;
    int m_searchTicket = 0;
    bool m_drawFullResolution = false;
    bool m_landmarksWritable = true;
    bool m_basePlaneHighlighted = false;
    wxTimer m_discTimer;
    wxTimer m_refineTimer;
    wxTimer m_flexibleTimer;
    std::unique_ptr<CTextureFont> m_labelFont;
    std::unique_ptr<CSemiLandmarkWorker> m_worker;
    CMidlineSurface m_midline;

    wxDECLARE_EVENT_TABLE();
};
