#pragma once

#include "landmarks/CBasePlane.h"
#include "landmarks/CCurve.h"
#include "landmarks/CDimension.h"
#include "landmarks/CFlexiblePatch.h"
#include "landmarks/CLandmarkAtlasLink.h"
#include "landmarks/CLandmarkGroup.h"
#include "landmarks/CLandmarkPoint.h"
#include "landmarks/COneWayCurveCorrespondence.h"
#include "landmarks/CPatch.h"
#include "landmarks/CPrimitiveSelection.h"
#include "landmarks/CSingleLandmarkPoint.h"

#include "toolbox/CRay.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Toolbox
{
class CGenericFile;
}
class CSimplePointSet;
struct CLandmarkCombineInput;

// The landmarks of one specimen: its landmark points, the primitives built on them (single points, curves,
// patches, flexible patches, dimensions, one base plane), the correspondences of its primitives to other
// specimens, named groups of primitives and the link to an atlas specimen.
//
// Primitives refer to points by index and are referred to by kind and list index. Deleting a primitive
// empties its slot (its point indices become -1); the Add operations reuse the first empty slot of their
// kind. Only ErasePoints removes points, and it renumbers every reference.
//
// Bookkeeping: the revision rises with every edit of points or primitive membership (caches compare it);
// the structure-changed flag is set by every change of the primitive lists, moves and swaps included (the
// flexible-patch state is rebuilt from it); the modified flag means the set must be saved.
class CLandmarkData
{
public:
    // Primitive kind codes.
    static constexpr int kKindSinglePoint = 1;
    static constexpr int kKindCurve = 2;
    static constexpr int kKindPatch = 3;
    static constexpr int kKindDimension = 4;
    static constexpr int kKindFlexiblePatch = 6;

    // The stream version written, and the newest one read.
    static constexpr unsigned kStreamVersion = 534;

    // Empty lists and names, revision 0, no active correspondence, structure-changed and modified set,
    // base plane without points, bounds 0, no atlas.
    CLandmarkData();
    // Copies every part, the nested atlas set as a copy of its own.
    CLandmarkData(const CLandmarkData& other);
    CLandmarkData& operator=(const CLandmarkData& other);
    CLandmarkData(CLandmarkData&& other) noexcept;
    CLandmarkData& operator=(CLandmarkData&& other) noexcept;

    // ---- The virtual operations, in slot order -------------------------------------------------------

    // Sets structure-changed; answers the first non-missing point within tolerance of the record's
    // position (FindPoint), else raises the revision, sets modified and appends a copy of the record. A
    // negative tolerance always appends. Returns the point's index.
    virtual int FindOrAddPoint(const CLandmarkPoint& point, float tolerance);
    // Index of the first point, in list order, that is not missing and lies at most distance from
    // position; -1 when there is none.
    virtual int FindPoint(const Toolbox::CPoint<float>& position, float distance) const;
    // A single point on point index point: the index of the single point that already uses it, else a new
    // one placed into the first empty slot or appended (revision raised, structure-changed and modified
    // set). Precondition for every Add: the indices name points of the set.
    virtual int AddSinglePoint(int point);
    // Places a curve (end A, middle, end B) into the first empty slot or appends it; returns its index.
    virtual int AddCurve(int endA, int middle, int endB);
    // Places a patch of nine point indices (row by row); returns its index.
    virtual int AddPatch(const CPatch::CIndexGrid& points);
    // Places a 15 x 15 flexible patch whose cells hold no point; returns its index.
    virtual int AddEmptyFlexiblePatch();
    // Places a 15 x 15 flexible patch filled from the patch through nine points: index k goes to the control
    // cell at row (0, 7, 14)[k % 3] and column (0, 7, 14)[k / 3], whose set flag is set; every other cell
    // gets the point (FindOrAddPoint, tolerance 0) of the patch surface at u = column / 14, v = row / 14.
    // Returns its index, or -1 (nothing changes) when an index names no point.
    virtual int AddFlexiblePatch(const CPatch::CIndexGrid& points);
    // Places a flexible patch with the size, point indices, set flags and name of cells (its selection
    // and other flags are not taken). Returns its index, or -1 (nothing changes) when cells is empty or a
    // cell names no point of this set.
    int AddFlexiblePatchCells(const CFlexiblePatch& cells);
    // Places a dimension between points a and b (length 0, units 0); returns its index.
    virtual int AddDimension(int a, int b);
    // Exchange slot index with index - 1 (up) or index + 1; sets structure-changed. The single-point, curve
    // and patch moves remove both slots' pairs from every correspondence, as does the flexible-patch move
    // for its pairs; dimensions have none. The revision and modified stay.
    // Returns false, changing nothing, when index or its neighbour is not a slot of the list.
    virtual bool MoveSinglePoint(int index, bool up);
    virtual bool MoveCurve(int index, bool up);
    virtual bool MovePatch(int index, bool up);
    virtual bool MoveFlexiblePatch(int index, bool up);
    virtual bool MoveDimension(int index, bool up);
    // Stores length and units in dimension index, then converts every complete measured dimension to
    // those units (when units is not 0). An index out of range does nothing.
    virtual void SetDimensionMeasurement(int index, float length, int units);
    // Exchange slots i and j and remove both slots' pairs from every correspondence; set structure-changed.
    // Returns false, changing nothing, unless both are slots of the list and differ.
    virtual bool SwapSinglePoints(int i, int j);
    virtual bool SwapCurves(int i, int j);
    virtual bool SwapPatches(int i, int j);
    virtual bool SwapDimensions(int i, int j);
    // Mirrors patch index across its anti-diagonal (OrientPatchGrid), raises the revision, sets modified
    // and removes its pairs. An index out of range does nothing.
    virtual void FlipPatch(int index);
    // Exchanges the curve's ends, raises the revision, sets modified and removes its pairs.
    virtual void FlipCurve(int index);
    // Raises the revision, sets modified and puts the base plane's points p0..p3 in the order p1, p0, p3,
    // p2 (a point already placed is not placed twice).
    virtual void FlipBasePlane();
    // Turns patch index a quarter turn (direction true: one, false: three), raises the revision, sets
    // modified and removes its pairs.
    virtual void RotatePatch(int index, bool direction);
    // As FlipBasePlane with the order p1, p3, p0, p2 (direction true) or p2, p0, p3, p1.
    virtual void RotateBasePlane(bool direction);
    // Empties every complete primitive that uses point (through the Clear operations), drops the point's
    // atlas pairs, raises the revision and sets modified.
    // Out: orphans - the points no primitive uses any more are appended, and point itself when no Clear
    //      operation appended anything. Erases no point; an index out of range does nothing.
    virtual void ClearPoint(int point, std::vector<int>& orphans);
    // Deletes the listed points (any order, repeats allowed) with every primitive that uses them and every
    // point left unused, renumbering all references. Out: points is empty on return.
    virtual void DeletePoints(std::vector<int>& points);
    // ClearPoint then ErasePoints of what it collected.
    virtual void DeletePoint(int point);
    // Raises the revision and sets structure-changed and modified (also for an index out of range); empties
    // slot index, removes its pairs from every correspondence and appends its former point to orphans
    // when no primitive uses it any more.
    virtual void ClearSinglePoint(int index, std::vector<int>& orphans);
    // The Clear operation with a fresh orphan list, then ErasePoints of it.
    virtual void DeleteSinglePoint(int index);
    // As ClearSinglePoint for a curve; orphans are appended highest first.
    virtual void ClearCurve(int index, std::vector<int>& orphans);
    virtual void DeleteCurve(int index);
    virtual void ClearPatch(int index, std::vector<int>& orphans);
    virtual void DeletePatch(int index);
    // Every cell's point becomes -1 (size, set flags, name and group stay); its pairs are removed.
    virtual void ClearFlexiblePatch(int index, std::vector<int>& orphans);
    virtual void DeleteFlexiblePatch(int index);
    // Both indices become -1; dimensions have no pairs.
    virtual void ClearDimension(int index, std::vector<int>& orphans);
    virtual void DeleteDimension(int index);
    // Keeps the first listed point and redirects every reference to the others (primitives, base plane,
    // atlas pairs) to it, then deletes the others. Does nothing with fewer than two entries or when the
    // first names no point; entries equal to the first or naming no point are ignored.
    virtual void MergePoints(std::vector<int> points);
    // Gives every primitive (and the base plane) that uses a listed point a copy of its own, appended to the
    // point list, then deletes the listed points. Floating atlas points are refused.
    // Out: refusals - one message per refused point is appended.
    virtual void SplitPoints(std::vector<int> points, std::vector<std::string>& refusals);
    // Sets structure-changed; erases each distinct listed point once, highest first, lowering every
    // reference above it by one (primitives, base plane, atlas pairs). Base-plane corners and atlas pairs
    // on an erased point are cleared. Entries naming no point are skipped. Out: points is sorted ascending.
    virtual void ErasePoints(std::vector<int>& points);

    virtual ~CLandmarkData();

    // ---- Whole set ----------------------------------------------------------------------------------

    // Deletes every complete, selected single point, curve, patch and flexible patch (in this order of
    // kinds), unselects the points that remaining complete ones of these use, then deletes every point
    // that is still selected. Dimensions are not deleted by selection.
    void DeleteSelected();
    // Empties the points, primitives, correspondences and the unset flexible points, clears the model
    // name, the base plane's points, the active index, the revision and the bounds; sets structure-changed
    // and modified. Keeps the groups and the atlas link.
    void Clear();
    // Takes other's points, primitives, base plane and groups; clears the atlas link, removes every
    // correspondence, raises the revision and sets structure-changed and modified. Keeps the model name.
    void AssignFrom(const CLandmarkData& other);

    // Writes the landmark data stream (version kStreamVersion) at the file's position.
    // Returns false when a transfer failed.
    bool Write(Toolbox::CGenericFile& file) const;
    // Reads a landmark data stream of version kStreamVersion or older. The stream is read into a copy of
    // this set, which replaces it only when the whole stream was read, so on failure nothing changes.
    // The stored correspondences replace the set's and the nested atlas set is read afresh; repeated ones to
    // one specimen are merged (MergeDuplicateCorrespondences, counted by GetDuplicatesMergedOnRead). Stored
    // flexible-patch points count as settled: UpdateFlexiblePatches moves none of them until an edit.
    // Out: newerVersion - true when the stream (or its nested atlas stream) is of a newer version.
    // Returns false when the stream is newer, truncated or damaged (counts beyond the bytes left, bad grid
    // sizes, point indices or coordinates, a nested atlas with an atlas of its own).
    bool Read(Toolbox::CGenericFile& file, bool& newerVersion);

    // Checks the invariants: indices of primitives, base plane and atlas pairs name points or are -1,
    // flexible grids have valid sizes, the active index is valid, group ids are unique, coordinates are
    // finite and the nested atlas is valid and has no atlas. Out: why - the first problem found.
    bool IsValid(std::string* why = nullptr) const;

    const std::string& GetModelName() const { return m_modelName; }
    void SetModelName(const std::string& name);
    int GetRevision() const { return m_revision; }
    bool IsStructureChanged() const { return m_structureChanged; }
    // True when the modified flag or the active correspondence's modified flag is set.
    bool IsModified() const;
    // Clears the active correspondence's and the set's modified flags and every primitive's changed flag.
    void ClearModified();

    // ---- Points -------------------------------------------------------------------------------------

    int GetNumberOfPoints() const { return static_cast<int>(m_points.size()); }
    // Point i. Precondition: 0 <= i < GetNumberOfPoints().
    const CLandmarkPoint& GetPoint(int i) const { return m_points.at(i); }
    const std::vector<CLandmarkPoint>& GetPoints() const { return m_points; }
    // Point i's missing flag. Precondition as GetPoint.
    bool IsPointMissing(int i) const { return m_points.at(i).missing; }
    // Replaces point's record, raises the revision, sets modified, runs SyncSelection when the point loses
    // its selected flag, then MarkPrimitivesUsingPoint. An index out of range does nothing.
    void SetPointRecord(int point, const CLandmarkPoint& record);
    // For every primitive that uses point: sets modified and structure-changed and marks it changed.
    void MarkPrimitivesUsingPoint(int point);
    // Every complete, selected single point, curve, patch and flexible patch stays selected only while at
    // least one of its points is selected.
    void SyncSelection();

    // ---- Primitives ---------------------------------------------------------------------------------

    int GetNumberOfSinglePoints() const { return static_cast<int>(m_singlePoints.size()); }
    int GetNumberOfCurves() const { return static_cast<int>(m_curves.size()); }
    int GetNumberOfPatches() const { return static_cast<int>(m_patches.size()); }
    int GetNumberOfFlexiblePatches() const { return static_cast<int>(m_flexiblePatches.size()); }
    int GetNumberOfDimensions() const { return static_cast<int>(m_dimensions.size()); }
    // The primitive at index i, or for an index outside the list one shared, empty (never complete)
    // primitive of that kind.
    const CSingleLandmarkPoint& GetSinglePoint(int i) const;
    const CCurve& GetCurve(int i) const;
    const CPatch& GetPatch(int i) const;
    const CFlexiblePatch& GetFlexiblePatch(int i) const;
    const CDimension& GetDimension(int i) const;
    const CBasePlane& GetBasePlane() const { return m_basePlane; }

    // Sets base-plane corner k (0 to 3) to point (-1 to unset), raises the revision and sets modified.
    // Returns false, changing nothing, when k is out of range, point names no point, or another corner
    // already holds point.
    bool SetBasePlanePoint(int k, int point);
    // Stores the base plane's four corner positions as last drawn.
    void SetBasePlaneCorners(const CBasePlane::CCorners& corners) { m_basePlane.SetCorners(corners); }
    // Stores the two staffs of the reference plane as last drawn; plane-offset picking tests them.
    void SetBasePlaneAxes(const std::array<CBasePlane::CSegment, 2>& axes) { m_basePlane.SetAxes(axes); }

    // Rebuilds the surface trace (CCurve::TraceOnSurface, CPatch::TraceOnSurface) of every complete curve
    // and patch whose trace is stale (needs projection) or empty, and clears their needs-projection flags;
    // fresh traces are kept. A primitive whose points leave the point list keeps its old trace.
    // In:  search - the specimen's surface; sizeScale - the size scale of the specimen's mesh box.
    // Returns the number of traces rebuilt.
    int UpdateSurfaceTraces(const CMeshSearch& search, float sizeScale);

    // Names of primitives: stored for an index inside the list; nothing else changes.
    void SetSinglePointName(int index, const std::string& name);
    void SetCurveName(int index, const std::string& name);
    void SetPatchName(int index, const std::string& name);
    // Set the primitive's selected flag when the index is inside the list; they never clear it.
    void SelectSinglePoint(int index);
    void SelectCurve(int index);
    void SelectPatch(int index);
    // Set the primitive's auto-apply flag when the index is inside the list.
    void SetSinglePointAutoApply(int index, bool value);
    void SetCurveAutoApply(int index, bool value);
    void SetPatchAutoApply(int index, bool value);
    void SetFlexiblePatchAutoApply(int index, bool value);
    // For an index inside the list: raises the revision, sets modified and passes the count (clamped to
    // 3..41) or the densities (3..33) to the curve or patch.
    void SetCurveSemiLandmarkCount(int index, int count);
    void SetPatchDensity(int index, int u, int v);

    // Out: start, middle, end - for a complete curve, its three points as rays (position, normal negated),
    // in the order of its indices. Returns false, outputs unchanged, for an index out of range or an
    // incomplete curve.
    bool GetCurvePoints(int index, Toolbox::CRay<float>& start, Toolbox::CRay<float>& middle,
                        Toolbox::CRay<float>& end) const;
    // Out: grid - the control grid of a complete patch, oriented by flip and rotation. False otherwise.
    bool GetPatchControlGrid(int index, CPatchControlGrid& grid, bool flip, int rotation) const;
    // Out: points - the nine indices of a complete patch, oriented by flip and rotation. False otherwise.
    bool GetPatchPointIndices(int index, CPatch::CIndexGrid& points, bool flip, int rotation) const;
    // Out: a, b - the positions of the two points of a complete dimension. False (outputs unchanged) for
    // an index out of range or an incomplete dimension.
    bool GetDimensionEndPoints(int index, Toolbox::CPoint<float>& a, Toolbox::CPoint<float>& b) const;
    // The mean of length / distance of its points over the complete measured dimensions whose points are
    // distinct positions; 1 when there is none.
    float GetCalibrationFactor() const;
    // The units of the first complete measured dimension; 1 (centimetres) when there is none.
    int GetDimensionUnits() const;

    // Searches single points (kind 1), curves (2), patches (3), flexible patches (6) and dimensions (4), in
    // this order and each from the front, for the first primitive that uses point. With a selection only
    // the listed single points, curves, patches and flexible patches count; dimensions always do.
    // Out: index, kind - unchanged when none is found. Returns false when no primitive uses the point.
    bool FindPrimitiveUsingPoint(int point, int& index, int& kind,
                                 const CPrimitiveSelection* selection = nullptr) const;
    // The first primitive FindPrimitiveUsingPoint finds without a selection, or null.
    const CLandmarkElement* GetPrimitiveUsingPoint(int point) const;
    // True when FindPrimitiveUsingPoint finds exactly primitive index of kind.
    bool IsPointUsedBy(int point, int index, int kind, const CPrimitiveSelection* selection = nullptr) const;

    // True when the primitive is incomplete or one of its points is missing / has missing symmetry / is
    // missing and selected. Indices out of range count as incomplete.
    bool IsSinglePointMissing(int index) const;
    bool CurveHasMissingPoint(int index) const;
    bool PatchHasMissingPoint(int index) const;
    bool FlexiblePatchHasMissingPoint(int index) const;
    bool IsSinglePointMissingSymmetry(int index) const;
    bool CurveHasMissingSymmetry(int index) const;
    bool PatchHasMissingSymmetry(int index) const;
    bool FlexiblePatchHasMissingSymmetry(int index) const;
    bool IsSinglePointSelectedMissing(int index) const;
    bool CurveHasSelectedMissingPoint(int index) const;
    bool PatchHasSelectedMissingPoint(int index) const;
    bool FlexiblePatchHasSelectedMissingPoint(int index) const;

    // For a complete single point, set its point's missing (or missing-symmetry) flag and answer true;
    // false otherwise. No other bookkeeping.
    bool SetSinglePointMissing(int index, bool value);
    bool SetSinglePointMissingSymmetry(int index, bool value);
    // Sets point's missing flag. Setting it is refused (false, nothing changes) while another single
    // point, curve, patch or flexible patch than primitive (index, kind) uses the point and is complete
    // without a missing point. After a change: MarkPrimitivesUsingPoint, revision raised. True when the
    // flag has the value; false also for an index out of range.
    bool SetPointMissing(int point, bool value, int index, int kind);
    bool SetPointMissingSymmetry(int point, bool value, int index, int kind);
    // SetPointMissing (or ...Symmetry) for every point of a complete primitive, as that primitive. True
    // when at least one call answered true; false for an incomplete primitive or an index out of range.
    bool SetCurveMissing(int index, bool value);
    bool SetPatchMissing(int index, bool value);
    bool SetFlexiblePatchMissing(int index, bool value);
    bool SetCurveMissingSymmetry(int index, bool value);
    bool SetPatchMissingSymmetry(int index, bool value);
    bool SetFlexiblePatchMissingSymmetry(int index, bool value);

    // ---- Flexible-patch bookkeeping -----------------------------------------------------------------

    // In every complete flexible patch that uses point, clears the set flag of each non-control cell that
    // holds it. When any was cleared: revision raised, modified set, MarkPrimitivesUsingPoint. Returns
    // whether any was cleared.
    bool ClearFlexiblePatchCellFlag(int point);
    // When structure-changed is set: sets the flexible state stale, rebuilds the set of points in unset
    // cells that sit in no set cell of any flexible patch, and clears structure-changed.
    void CollectUnsetFlexiblePoints();
    // Runs CollectUnsetFlexiblePoints; for every flexible patch that uses point, looks at the first cell
    // holding it and sets set / control when that cell is set / a control cell (outputs are only ever set).
    // Returns whether any flexible patch uses the point.
    bool GetFlexiblePatchPointFlags(int point, bool& set, bool& control);
    bool IsFlexibleStateStale() const { return m_flexibleStateStale; }
    const std::set<int>& GetUnsetFlexiblePoints() const { return m_unsetFlexiblePoints; }

    // ---- Correspondences ----------------------------------------------------------------------------

    int GetNumberOfCorrespondences() const { return static_cast<int>(m_correspondences.size()); }
    // Correspondence i, or null for an index outside the list.
    const COneWayCurveCorrespondence* GetCorrespondence(int i) const;
    COneWayCurveCorrespondence* GetCorrespondence(int i);
    // The correspondence at the active index, or null.
    const COneWayCurveCorrespondence* GetActiveCorrespondence() const { return GetCorrespondence(m_active); }
    COneWayCurveCorrespondence* GetActiveCorrespondence() { return GetCorrespondence(m_active); }
    int GetActiveCorrespondenceIndex() const { return m_active; }
    // Whether correspondence i is this set's own: its name A has the file title of the model name. A
    // record kept from before the specimen was renamed names the old name and pairs nothing until the
    // specimen takes that name again.
    bool IsOwnCorrespondence(int i) const;
    // Index of the first own correspondence (IsOwnCorrespondence) whose name B has the file title of name;
    // -1 when none has.
    int FindCorrespondence(const std::string& name) const;
    // FindCorrespondence by the FileTitleKey of the name.
    int FindCorrespondenceByKey(const std::string& key) const;
    // Makes the correspondence to name active (FindCorrespondence). When there is none and name is not
    // empty, appends a new one (name A the model name, name B name) and makes it active; when the two names
    // have the same file title it pairs every complete single point, curve and patch with itself.
    void SelectCorrespondence(const std::string& name);
    // Folds every correspondence whose names A and B have the file titles of an earlier one's into that
    // earlier one (COneWayCurveCorrespondence::MergeFrom) and removes it; the nested atlas set likewise.
    // Records of one specimen under different names of this set stay apart. The active correspondence
    // stays the one to the same specimen. Returns the number of correspondences removed.
    int MergeDuplicateCorrespondences();
    // Removes the records from index count on (those appended since the count was taken); an active
    // record among them leaves no correspondence active.
    void RemoveCorrespondencesFrom(int count);
    // How many repeated correspondences the last successful Read merged (nested atlas set included).
    int GetDuplicatesMergedOnRead() const { return m_duplicatesMergedOnRead; }

    // From every correspondence, remove each pair of the kind whose A side is index (negative: nothing).
    void RemoveSinglePointPairs(int index);
    void RemoveCurvePairs(int index);
    void RemovePatchPairs(int index);
    void RemoveFlexiblePatchPairs(int index);
    // On the active correspondence, keeps only the single-point, curve and patch pairs whose index on the
    // named side (A when sideA) is listed in the matching list of selection. Nothing happens without a
    // selection or an active correspondence.
    void RestrictPairsToSelection(const CPrimitiveSelection* selection, bool sideA);
    // Empties selection and fills its four lists with the A sides of the active correspondence's pairs,
    // in pair order. Null does nothing.
    void GetPairedPrimitives(CPrimitiveSelection* selection) const;
    // Out: the complete primitives of each kind minus the A sides of the active correspondence's pairs.
    void GetUnpairedPrimitives(std::set<int>& singlePoints, std::set<int>& curves, std::set<int>& patches,
                               std::set<int>& flexiblePatches) const;
    // Out: pairs - replaced by the active correspondence's pairs of the kind; unchanged without one.
    void GetSinglePointPairs(std::vector<COneWayCurveCorrespondence::CPairing>& pairs) const;
    void GetCurvePairList(std::vector<COneWayCurveCorrespondence::CCurvePairing>& pairs) const;
    void GetPatchPairList(std::vector<COneWayCurveCorrespondence::CPatchPairing>& pairs) const;
    void GetFlexiblePatchPairList(std::vector<COneWayCurveCorrespondence::CPairing>& pairs) const;

    // ---- Groups -------------------------------------------------------------------------------------

    int GetNumberOfGroups() const { return static_cast<int>(m_groups.size()); }
    // Id of group i. Precondition: 0 <= i < GetNumberOfGroups().
    int GetGroupId(int i) const { return m_groups.at(i).id; }
    // Appends a group with the smallest positive id no group has and the name "Group %d" with the first
    // number from 1 to 999 that no group name matches ignoring case (999 when all are taken). Returns the id.
    int AddGroup();
    // Takes every primitive of group id out of it (AssignGroup with -1), then removes the group record.
    void DeleteGroup(int id);
    // Labels ("s%d", "c%d", "p%d", "f%d", 1-based) of the complete primitives in group id, single points,
    // curves, patches, flexible patches, each by index. Id -1 lists the primitives in no group.
    std::vector<std::string> GetGroupMembers(int id) const;
    std::vector<std::string> GetUngroupedPrimitives() const { return GetGroupMembers(-1); }
    // Names the first group with id and sets modified; nothing when no group has the id.
    void SetGroupName(int id, const std::string& name);
    // The name of the first group with id, or an empty string.
    std::string GetGroupName(int id) const;
    // Gives each labelled primitive ("%c%d": s, c, p or f and a 1-based index) the group id and sets
    // modified; labels with another letter or a number outside the list are skipped.
    void AssignGroup(const std::vector<std::string>& labels, int groupId);

    // ---- Atlas link ---------------------------------------------------------------------------------

    CLandmarkAtlasLink& GetAtlasLink() { return m_atlas; }
    const CLandmarkAtlasLink& GetAtlasLink() const { return m_atlas; }
    // The nested atlas set, or null.
    const CLandmarkData* GetAtlas() const { return m_atlas.GetAtlasData(); }
    // True when the atlas link holds a floating pair.
    bool HasFloatingPoints() const { return !m_atlas.GetFloatingPairs().empty(); }
    // True when a floating pair has point as its own point.
    bool IsPointFloating(int point) const;

    // ---- Bounds and picking -------------------------------------------------------------------------

    // Minimum and maximum x, y, z of the points that are not missing; -1 and 1 on each axis when there is
    // none. Recomputed only when the revision changed since the last computation.
    std::array<float, 6> GetBounds() const;
    // The point whose sphere of radius the ray (unit direction) meets first, missing points included.
    // Out: distance, hit, point - unchanged when nothing is hit. Returns false when nothing is hit.
    bool PickPoint(const Toolbox::CRay<float>& ray, float radius, float& distance,
                   Toolbox::CPoint<float>& hit, int& point) const;
    // The same over the base plane's four stored corner positions. Out: corner - 0 to 3.
    bool PickBasePlaneCorner(const Toolbox::CRay<float>& ray, float radius, float& distance,
                             Toolbox::CPoint<float>& hit, int& corner) const;
    // The base plane's axis segment that the ray passes within 3 x tolerance of, at a segment parameter s
    // in [0, 1]; of two, the nearer along the ray. Out: distance - the ray parameter; hit - the point on
    // the segment; position - 1 - 2s. Returns false when neither axis counts (as before any corners were
    // stored).
    bool PickBasePlaneAxis(const Toolbox::CRay<float>& ray, float tolerance, float& distance,
                           Toolbox::CPoint<float>& hit, float& position) const;

    // ---- Flexible-patch relaxation, atlas points, pairing, combining, check report -------------------

    // One relaxation step of the unset flexible-patch points (CollectUnsetFlexiblePoints first): each
    // point takes the sum of the window forces (ComputeWindowForces) of every interior 3 x 3 window of
    // every complete flexible patch, with normals averaged over the grid quads, plus, along every grid
    // column and row with at least three set points, the distance to the curve fitted through them
    // (FitLineCurve). Set points never move. Neither the revision nor modified changes.
    // Returns true when a point moved by more than 1e-6 (measured as the distance it moved; another step is
    // due and the flexible state stays stale), false when nothing was to be done or the points have
    // settled. A step that would move no point farther than 1e-6 is not taken: settled points stay exactly
    // where they are (as read from a project).
    bool UpdateFlexiblePatches();
    // Moves a point as the user does: SetPointRecord, then PlaceFloatingPoint (point, reproject), then every
    // cell of a complete flexible patch that holds the point becomes set.
    void SetPoint(int point, const CLandmarkPoint& record, bool reproject);
    // Settles a floating atlas point: without an atlas or floating pairs the atlas link is cleared.
    // Otherwise the first floating pair on point moves to the placed pairs; with reproject, the atlas is
    // carried over again with the placed pairs (CarryAtlasPoints) and every still floating point that is
    // not missing is moved to its carried position (normal: the carried handle; selected; SetPointRecord).
    void PlaceFloatingPoint(int point, bool reproject);

    // Completes the active correspondence of this set (A) with other (B), both already selected: nothing
    // for one specimen (the same file title); else both active correspondences are reconciled
    // (ReconcileBothWays); when that fails, the pairs are composed through the first third specimen X
    // (in A's correspondence order) that both sets have a correspondence to, and both are marked modified.
    // Composed curve pairs are reversed when exactly one of the two is; composed patch pairs orient a's
    // grid onto b's (the flip and turn of a -> x followed by the inverse of b -> x), and the pair back is
    // their inverse.
    // Out: names (optional) - appended: A's name for one specimen; A's and B's after a reconciliation;
    //      X's name when composing.
    void CompleteCorrespondence(CLandmarkData& other, std::vector<std::string>* names);
    // Takes over the landmarks of atlas through the correspondence: the atlas link holds a copy of atlas
    // and scale; this set's selected primitives and points are deleted (DeleteSelected); atlas and this
    // set are paired (PairLandmarkSets); the points of paired complete primitives become the placed pairs;
    // the atlas's unpaired primitives are carried into this set (CarryAtlasPoints,
    // CarryUnpairedPrimitives) and their new points become the floating pairs.
    // In/out: atlas - gains (or selects) its correspondence to this set and the carried pairs.
    void SetAtlasFromCorrespondence(CLandmarkData& atlas, float scale);
    // On an atlas set: predicts where every atlas point lies on target from the paired points (a rigid
    // fit, then a thin-plate spline with the |r| kernel; missing points take no part in the fits).
    // In:  pairs - (atlas point, target point); scale - length of the direction handles.
    // Out: carried - 2 x the atlas's point count entries: 2i the predicted position of atlas point i,
    //      2i + 1 the tip of its predicted handle (position + scale x unit normal); each with the point's
    //      missing flag and its missing-symmetry flag as the second flag. Unchanged on failure.
    // Returns false when either set has no points, a pair names no point, or the spline cannot be fitted
    // (it needs more than three usable pairs).
    bool CarryAtlasPoints(const CLandmarkData& target,
                          const std::vector<CLandmarkAtlasLink::CAtlasPair>& pairs, float scale,
                          CSimplePointSet& carried) const;
    // On an atlas set: adds every complete primitive that the active correspondence does not pair yet to
    // target, on new selected points at the carried positions (FindOrAddPoint, tolerance 0; a point whose
    // entries are missing is added missing), selects it and pairs it both ways in the two active
    // correspondences (curves not reversed, patches unturned). A carried flexible patch has the atlas
    // patch's size and no set cell.
    // In:  carried - as CarryAtlasPoints answers it.
    // Out: pairs - (atlas point, new point), sorted, each once.
    void CarryUnpairedPrimitives(CLandmarkData& target, const CSimplePointSet& carried,
                                 std::vector<CLandmarkAtlasLink::CAtlasPair>& pairs);

    // Rebuilds this set as the blend of input's two sets at input.t: Clear, the model name "%s%s%1.4f" of
    // both names and t, then the single points, base plane, curves and patches that A's active
    // correspondence pairs with B's, on points blended from both sets' points (scaled about their centres
    // and moved by their alignments, LerpLandmarkPoint), and the dimensions of the set with more of them
    // whose points were blended. Flexible patches and groups are not combined.
    void CombineFrom(const CLandmarkCombineInput& input);

    // The specimen check report: errors (two complete single points on one point) and warnings (complete
    // primitives without a missing point that still carry the selected flag of a transfer from an atlas).
    // Rebuilt only when the revision changed since the last call; empty when there is nothing to report.
    const std::string& CheckSpecimen();

private:
    friend class CLandmarkAtlasLink;

    // The stream without the copy-and-swap of Read; a nested set writes no atlas and must read none.
    bool WriteStream(Toolbox::CGenericFile& file, bool nested) const;
    bool ReadStream(Toolbox::CGenericFile& file, bool& newerVersion, bool nested);
    bool ReadLists(Toolbox::CGenericFile& file, std::vector<int>& keptCorrespondences);
    bool ReadCorrespondences(Toolbox::CGenericFile& file, std::vector<int>& kept);
    bool ReadGroups(Toolbox::CGenericFile& file);
    bool ReadFlexiblePatchPairSection(Toolbox::CGenericFile& file, const std::vector<int>& kept);
    bool WriteFlexiblePatchPairSection(Toolbox::CGenericFile& file) const;
    bool CheckAndRepairPrimitiveIndices();
    void RepairBasePlane();
    bool IsAtlasValid(std::string* why) const;

    // Calls f on every single point, curve, patch, flexible patch and dimension (not the base plane).
    template <typename F> void ForEachPrimitive(F f)
    {
        for (auto& e : m_singlePoints)
            f(static_cast<CLandmarkElement&>(e));
        for (auto& e : m_curves)
            f(static_cast<CLandmarkElement&>(e));
        for (auto& e : m_patches)
            f(static_cast<CLandmarkElement&>(e));
        for (auto& e : m_flexiblePatches)
            f(static_cast<CLandmarkElement&>(e));
        for (auto& e : m_dimensions)
            f(static_cast<CLandmarkElement&>(e));
    }
    template <typename F> void ForEachPrimitive(F f) const
    {
        const_cast<CLandmarkData*>(this)->ForEachPrimitive([&](const CLandmarkElement& e) { f(e); });
    }

    void RemovePairsOfBoth(int kind, int i, int j);
    void AppendOrphans(std::vector<int> former, std::vector<int>& orphans) const;
    void SetBasePlaneOrder(const std::array<int, 4>& order);
    void RedirectBasePlane(int oldPoint, int newPoint);
    void ErasePoint(int point);
    bool HasMissing(const CLandmarkElement& primitive, bool symmetry, bool selectedOnly) const;
    bool SetPointFlag(int point, bool value, int index, int kind, bool symmetry);
    bool SetPrimitiveFlags(const CLandmarkElement* primitive, int index, int kind, bool value, bool symmetry);
    const CLandmarkElement* GetPrimitive(int kind, int index) const;
    CLandmarkElement* GetPrimitive(int kind, int index);
    bool IsValidPoint(int point) const { return point >= 0 && point < GetNumberOfPoints(); }

    CLandmarkAtlasLink m_atlas;
    bool m_structureChanged = true;
    bool m_flexibleStateStale = false;
    std::set<int> m_unsetFlexiblePoints;
    int m_revision = 0;
    bool m_modified = true;
    std::string m_modelName;
    // FileTitleKey(m_modelName): tells the set's own correspondence records from those of others.
    std::string m_modelKey;
    std::vector<CLandmarkPoint> m_points;
    std::vector<CSingleLandmarkPoint> m_singlePoints;
    std::vector<CCurve> m_curves;
    std::vector<CPatch> m_patches;
    std::vector<CFlexiblePatch> m_flexiblePatches;
    std::vector<CDimension> m_dimensions;
    CBasePlane m_basePlane;
    std::vector<COneWayCurveCorrespondence> m_correspondences;
    int m_active = -1;
    int m_duplicatesMergedOnRead = 0;
    mutable std::array<float, 6> m_bounds = {0, 0, 0, 0, 0, 0};
    mutable std::optional<int> m_boundsRevision;
    std::vector<CLandmarkGroup> m_groups;
    // The specimen check report and the revision it was built at (-1: never).
    std::string m_checkReport;
    int m_checkReportRevision = -1;
};
