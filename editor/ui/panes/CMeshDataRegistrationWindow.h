#pragma once

#include "editor/CHighlightRecord.h"
#include "editor/ui/panes/CRegistrationWindow.h"

#include <set>
#include <vector>

namespace CMeshBlend
{
class CMeshData;
}
class CLandmarkData;
class CPrimitiveSelection;

// Sent to the pane's parent after every landmark edit (the project view refreshes the dialogs).
wxDECLARE_EVENT(EVT_PANE_LANDMARKS_CHANGED, wxCommandEvent);
// Sent to the pane's parent with the edit mode (GetInt) the panes should take.
wxDECLARE_EVENT(EVT_PANE_SET_EDIT_MODE, wxCommandEvent);
// Sent to the pane's parent with the display bit (GetInt) the view should switch.
wxDECLARE_EVENT(EVT_PANE_TOGGLE_DISPLAY_FLAG, wxCommandEvent);

// Pane A or B: shows one specimen of the project document (its mesh and principal axes) and reads and
// writes the specimen's landmarks through its storage back end. The specimen is the document's; the pane
// borrows it. While the pane's loading flag is set a worker fills the specimen and the pane draws nothing
// of it. The pane keeps a highlight record (selection, highlighted primitives, grabbed point) that the
// dialogs drive, and pairs, unpairs and deletes primitives of its landmark set for them.
class CMeshDataRegistrationWindow : public CRegistrationWindow
{
public:
    CMeshDataRegistrationWindow(wxWindow* parent, wxWindowID id, const wxString& name);

    void Render() override;
    void RenderSurface() override;
    void SetOpacity(float opacity) override;
    // Stores the mode, clears the highlight record and repaints.
    void SetEditMode(int mode) override;
    bool HasCompleteBasePlane() const override;

    void SetMeshData(CMeshBlend::CMeshData* meshData) { m_meshData = meshData; }
    CMeshBlend::CMeshData* GetMeshData() const { return m_meshData; }
    // The specimen's landmark set; null without a specimen.
    CLandmarkData* GetLandmarkData() const;

    void SetLoading(bool loading) { m_loading = loading; }
    bool IsLoading() const { return m_loading; }

    // The bounds of the specimen: the mesh's bounding box when it has vertices, else the landmarks'.
    CExtent ComputeSpecimenBounds() const;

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
    // Writes the landmarks through the back end unless a failed read made them unwritable (so an empty
    // set never replaces the stored stream) or there is no specimen. Answers false when the write failed.
    bool WritePaneLandmarks();
    // After a failed read the user may keep the specimen without agreeing to delete its landmark data:
    // its landmarks are then never written back until it is loaded again.
    void SetLandmarksWritable(bool writable) { m_landmarksWritable = writable; }
    bool AreLandmarksWritable() const { return m_landmarksWritable; }

protected:
    // Tells the parent window that the landmarks changed / which edit mode the panes should take.
    void NotifyLandmarksChanged();
    void RequestEditMode(int mode);
    void RequestToggleDisplayFlag(std::uint32_t bit);

private:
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
    bool m_loading = false;
    bool m_landmarksWritable = true;

    wxDECLARE_EVENT_TABLE();
};
