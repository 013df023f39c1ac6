/*
 * Turns a resolved click into changes of the landmark set and of the highlight record. ApplyClick
 * picks the handler for the edit mode; curves and dimensions gather their points in
 * highlight.selectedPoints over several clicks and become primitives once enough are there. A
 * curve also notes in CCurveUnderWay which points it added, so that AbandonCurve can erase them or
 * KeepCurveAsSinglePoints can save them. The same highlight record and curve notes must therefore
 * be passed from click to click.
 */
#include "editor/EditLandmarksByClick.h"

#include "editor/BuildPatchGrid.h"
#include "editor/CHighlightRecord.h"
#include "landmarks/CLandmarkData.h"
#include "toolbox/CMesh.h"
#include "toolbox/ListedInWords.h"

#include <algorithm>

namespace
{
// The flexible-patch tool's messages name what it places: "patch" in a message of the patch grid becomes
// "flexible patch".
void NamePatchKind(int editMode, std::string& why)
{
    if (editMode != EditMode::kFlexiblePatch)
        return;
    // The word goes in just before "patch", so "No patch was placed" becomes "No flexible patch
    // was placed". Only the first match of each phrase is changed.
    for (const std::string phrase : {"No patch ", "A patch "})
    {
        const std::size_t at = why.find(phrase);
        if (at != std::string::npos)
            why.insert(at + phrase.find("patch"), "flexible ");
    }
}

// The clicked point, or the surface hit found within tolerance or added.
int PointOf(CLandmarkData& data, const CPaneClick& click, float tolerance)
{
    return click.surface ? data.FindOrAddPoint(click.record, tolerance) : click.index;
}

// Appends f to the pending points of a curve or dimension; Ctrl or a repeated point restarts the list.
void AppendPending(CHighlightRecord& highlight, int f, bool ctrl)
{
    std::vector<int>& pending = highlight.selectedPoints;
    // Because a repeated point clears the list before it is added, this never puts an index in
    // twice, and a dimension cannot join a point to itself.
    if (ctrl || std::find(pending.begin(), pending.end(), f) != pending.end())
        pending.clear();
    pending.push_back(f);
    highlight.grabbedPoint = f;
}

void ClickSinglePoint(CLandmarkData& data, CHighlightRecord& highlight, const CPaneClick& click,
                      float tolerance)
{
    int f = click.index;
    if (click.surface)
    {
        f = data.FindPoint(click.record.position, tolerance);
        if (f < 0)
            f = data.FindOrAddPoint(click.record, tolerance);
    }
    if (f >= 0)
        data.AddSinglePoint(f);
    highlight.selectedPoints = {f};
    highlight.grabbedPoint = f;
}

// Whether the curve noted point as added at position and nothing but the curve under way holds it.
bool IsStrayCurvePoint(const CLandmarkData& data, int point, const Toolbox::CPoint<float>& position)
{
    // Indices shift when points are erased, so a noted index may by now mean another point; the
    // exact position tells whether it is still the same one. NoteMoved keeps the note current when
    // the point is dragged.
    if (point < 0 || point >= data.GetNumberOfPoints() || !(data.GetPoint(point).position == position))
        return false;
    int index = -1;
    int kind = 0;
    return !data.FindPrimitiveUsingPoint(point, index, kind) && !data.GetBasePlane().UsesPoint(point);
}

void ClickCurve(CLandmarkData& data, CHighlightRecord& highlight, const CPaneClick& click, float tolerance,
                bool ctrl, CCurveUnderWay& curve)
{
    const int count = data.GetNumberOfPoints();
    int f = PointOf(data, click, tolerance);
    if (f < 0)
        return;
    // A grown count is the sign that this click made the point rather than finding one.
    const bool added = data.GetNumberOfPoints() > count;
    // Copied now, because a restart may erase points and renumber f.
    const Toolbox::CPoint<float> position = data.GetPoint(f).position;
    std::vector<int>& pending = highlight.selectedPoints;
    // The last case is a list emptied elsewhere, for instance by a patch click, while the curve's
    // notes remain; those points are cleared away before the new curve starts.
    const bool restart = ctrl || std::find(pending.begin(), pending.end(), f) != pending.end() ||
                         (pending.empty() && !curve.addedPoints.empty());
    bool noted = added;
    if (restart)
    {
        // The curve starts again at f: what the abandoned start added goes, f stays.
        noted = added || std::any_of(curve.addedPoints.begin(), curve.addedPoints.end(),
                                     [f](const auto& point) { return point.first == f; });
        f = AbandonCurve(data, highlight, curve, f);
    }
    if (noted)
        curve.addedPoints.push_back({f, position});
    // A restart has already emptied the list by now, so Ctrl is not passed on.
    AppendPending(highlight, f, false);
    if (pending.size() == 3)
    {
        data.AddCurve(pending[0], pending[1], pending[2]);
        pending.clear();
        highlight.grabbedPoint = -1;
        // The points now belong to the finished curve. Notes left here with an empty pending list
        // would make the next click count as a restart.
        curve.addedPoints.clear();
    }
}

void ClickDimension(CLandmarkData& data, CHighlightRecord& highlight, const CPaneClick& click,
                    float tolerance, bool ctrl)
{
    int f = click.index;
    if (click.surface)
    {
        // A dimension end placed on the surface becomes a single point as well.
        f = data.FindOrAddPoint(click.record, tolerance);
        data.AddSinglePoint(f);
    }
    if (f < 0)
        return;
    AppendPending(highlight, f, ctrl);
    std::vector<int>& pending = highlight.selectedPoints;
    if (pending.size() == 2)
    {
        data.AddDimension(pending[0], pending[1]);
        pending.clear();
        highlight.grabbedPoint = -1;
    }
}

void ClickSelect(CHighlightRecord& highlight, const CPaneClick& click)
{
    if (click.surface || click.index < 0)
        return;
    std::vector<int>& selected = highlight.selectedPoints;
    const auto found = std::find(selected.begin(), selected.end(), click.index);
    if (found != selected.end())
    {
        // A second click on a selected point takes it out again; grabbedPoint stays as it was.
        selected.erase(found);
        return;
    }
    selected.push_back(click.index);
    highlight.grabbedPoint = click.index;
}
} // namespace

std::string DescribeMissedClick(int editMode)
{
    switch (editMode)
    {
    case EditMode::kSinglePoint:
    case EditMode::kCurve:
    case EditMode::kDimension:
        return "No point was placed: the click is not on the mesh. A point is placed by Shift-clicking the "
               "specimen's surface.";
    case EditMode::kPatch:
    case EditMode::kFlexiblePatch:
    {
        std::string why = "No patch was placed: the click is not on the mesh. A patch is placed by "
                          "Shift-clicking the specimen's surface.";
        NamePatchKind(editMode, why);
        return why;
    }
    case EditMode::kSelectPoints:
        return "No point was selected: the click is on no landmark point.";
    default:
        return {};
    }
}

bool BuildPatchAtClick(CLandmarkData& data, CHighlightRecord& highlight, int editMode,
                       const CPaneClick& click, const CMesh& mesh, const CMeshSearch& search,
                       CPatchConstruction& construction, std::string& why)
{
    // The range check must come before GetTriangle. A click refused here leaves the construction
    // and highlight as they were, whereas a grid that fails has already cleared them.
    if (!click.surface || click.triangle < 0 || click.triangle >= mesh.GetTriangleCount())
    {
        why = click.surface ? "No patch was placed: the click is on no triangle of the mesh."
                            : "No patch was placed: the click is on a landmark point. A patch is placed by "
                              "Shift-clicking the surface beside the points.";
        NamePatchKind(editMode, why);
        return false;
    }
    construction = CPatchConstruction();
    highlight.selectedPoints.clear();
    highlight.grabbedPoint = -1;
    const int seed = mesh.GetTriangle(click.triangle).GetVertex(0);
    std::set<int> region;
    mesh.GrowSelectionByAngle(seed, region, 5.0f);
    std::array<CLandmarkPoint, 9> grid;
    const bool built = BuildPatchGrid(mesh, search, seed, click.record, region, grid, why);
    if (built)
    {
        CPatch::CIndexGrid indices{};
        // The points are added in steps of three while indices[k] keeps each in its own slot: if
        // all nine are new and the set held 20, slot 3 gets index 21 and slot 1 gets 23. Zero
        // tolerance keeps the grid from snapping to landmarks close by.
        for (const int k : {0, 3, 6, 1, 4, 7, 2, 5, 8})
            indices[k] = data.FindOrAddPoint(grid[k], 0.0f);
        if (editMode == EditMode::kFlexiblePatch)
            construction.flexiblePatch = data.AddFlexiblePatch(indices);
        else
            construction.patch = data.AddPatch(indices);
    }
    // The construction was reset above, so the kind not built, or both kinds after a failed grid,
    // are set to -1 here.
    highlight.highlightedPatch = construction.patch;
    highlight.highlightedFlexiblePatch = construction.flexiblePatch;
    if (!built)
        NamePatchKind(editMode, why);
    return built;
}

int AbandonCurve(CLandmarkData& data, CHighlightRecord& highlight, CCurveUnderWay& curve, int keep)
{
    std::vector<int> stray;
    // Strays are collected first and erased in one call, since erasing in the loop would shift the
    // indices still to be tested. The search in stray keeps a point noted twice from being counted
    // twice below.
    for (const auto& [point, position] : curve.addedPoints)
        if (point != keep && IsStrayCurvePoint(data, point, position) &&
            std::find(stray.begin(), stray.end(), point) == stray.end())
            stray.push_back(point);
    curve.addedPoints.clear();
    highlight.selectedPoints.clear();
    highlight.grabbedPoint = -1;
    // With points 10 and 11 noted and 11 kept, point 10 goes and 11 becomes 10.
    if (keep >= 0)
        keep -=
            static_cast<int>(std::count_if(stray.begin(), stray.end(), [keep](int p) { return p < keep; }));
    if (!stray.empty())
        data.ErasePoints(stray);
    return keep;
}

std::vector<int> KeepCurveAsSinglePoints(CLandmarkData& data, CHighlightRecord& highlight,
                                         CCurveUnderWay& curve)
{
    std::vector<int> kept;
    std::vector<int> made;
    for (const auto& [point, position] : curve.addedPoints)
        if (IsStrayCurvePoint(data, point, position) &&
            std::find(kept.begin(), kept.end(), point) == kept.end())
        {
            kept.push_back(point);
            // The answer collected here is the index among the single points, not the landmark
            // point's own, and the "s" labels are built from it.
            made.push_back(data.AddSinglePoint(point));
        }
    curve.addedPoints.clear();
    highlight.selectedPoints.clear();
    highlight.grabbedPoint = -1;
    return made;
}

std::string DescribeCurveKeptAsPoints(const std::vector<int>& singlePoints, const std::string& specimen)
{
    if (singlePoints.empty())
        return {};
    const int count = static_cast<int>(singlePoints.size());
    std::vector<std::string> points;
    // Labels count from one: index 3 reads "s4".
    for (int point : singlePoints)
        points.push_back("s" + std::to_string(point + 1));
    const std::string names = ListedInWords(points);
    // What was kept comes first: the strip cuts a long text at its end.
    return std::string(count == 1 ? "Kept as single point " : "Kept as single points ") + names + ": " +
           (count == 1 ? "the one point" : "the " + std::to_string(count) + " points") +
           " of the curve under way on \"" + specimen + "\" (a curve takes 3).";
}

void ApplyClick(CLandmarkData& data, CHighlightRecord& highlight, int editMode, const CPaneClick& click,
                float tolerance, bool ctrl, const CMesh& mesh, const CMeshSearch& search,
                CPatchConstruction& construction, std::string& why, CCurveUnderWay& curve)
{
    // Select mode leaves these highlights standing; the other modes clear them before they act.
    if (editMode != EditMode::kSelectPoints)
    {
        highlight.highlightedSinglePoint = -1;
        highlight.highlightedCurve = -1;
        highlight.highlightedPatch = -1;
    }
    switch (editMode)
    {
    case EditMode::kSinglePoint:
        ClickSinglePoint(data, highlight, click, tolerance);
        break;
    case EditMode::kCurve:
        ClickCurve(data, highlight, click, tolerance, ctrl, curve);
        break;
    case EditMode::kDimension:
        ClickDimension(data, highlight, click, tolerance, ctrl);
        break;
    case EditMode::kSelectPoints:
        ClickSelect(highlight, click);
        break;
    case EditMode::kPatch:
    case EditMode::kFlexiblePatch:
        BuildPatchAtClick(data, highlight, editMode, click, mesh, search, construction, why);
        break;
    default:
        break;
    }
}
