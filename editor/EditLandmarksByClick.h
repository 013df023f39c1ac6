#pragma once

#include "landmarks/CLandmarkPoint.h"

#include <string>
#include <utility>
#include <vector>

struct CHighlightRecord;
class CLandmarkData;
class CMesh;
class CMeshSearch;

// The edit modes of the mesh panes' landmark tools.
namespace EditMode
{
constexpr int kSinglePoint = 0;
constexpr int kCurve = 1;
constexpr int kPatch = 2;
constexpr int kFlexiblePatch = 3;
constexpr int kSelectPoints = 4;
constexpr int kDimension = 5;
} // namespace EditMode

// What a pick at a pixel found: the surface (surface true, triangle and the hit record) or a landmark
// point (surface false, index).
struct CPaneClick
{
    bool surface = false;
    int index = -1;
    int triangle = -1;
    // Position, picking ray and normal of the surface hit.
    CLandmarkPoint record;
};

// The patch or flexible patch that a patch drag builds; -1 for none.
struct CPatchConstruction
{
    int patch = -1;
    int flexiblePatch = -1;
};

// The points the curve under way added to the landmark set, with the positions they were added at, so that
// a curve left unfinished takes them away again.
struct CCurveUnderWay
{
    std::vector<std::pair<int, Toolbox::CPoint<float>>> addedPoints;

    // A noted point dragged to position stays noted.
    void NoteMoved(int point, const Toolbox::CPoint<float>& position)
    {
        for (auto& added : addedPoints)
            if (added.first == point)
                added.second = position;
    }
};

// Applies a Shift-click of the given edit mode to a landmark set (points found within tolerance of the
// hit, else added; single points, curves after three points, dimensions after two, point selection,
// patches through the automatic patch grid). A Ctrl-click or a click on a pending point restarts the
// curve or dimension under way. The mesh and its search are used only by the patch modes.
// A curve click either adds to the curve or adds nothing that stays: the points a curve click adds are
// noted in curve, and a restart of the curve erases those of the abandoned start (AbandonCurve).
// Out: why - set (see BuildPatchAtClick) when a click of a patch mode builds nothing; untouched otherwise.
void ApplyClick(CLandmarkData& data, CHighlightRecord& highlight, int editMode, const CPaneClick& click,
                float tolerance, bool ctrl, const CMesh& mesh, const CMeshSearch& search,
                CPatchConstruction& construction, std::string& why, CCurveUnderWay& curve);

// Ends an unfinished curve: erases the points its clicks added that still lie where they were added and
// that no primitive or base-plane corner holds, except the point keep (-1 for none), and empties
// highlight's pending points and curve's list.
// Returns keep's index after the erasure (points below it removed lower it), or -1.
int AbandonCurve(CLandmarkData& data, CHighlightRecord& highlight, CCurveUnderWay& curve, int keep = -1);

// Ends an unfinished curve by keeping what its clicks placed: each point its clicks added that still lies
// where it was added and that no primitive or base-plane corner holds becomes a single landmark point (in
// click order); highlight's pending points and curve's list are emptied. A save or a close that meets a
// curve under way keeps its points this way, so nothing the user clicked is lost or left in no primitive.
// Returns the indices of the single points made.
std::vector<int> KeepCurveAsSinglePoints(CLandmarkData& data, CHighlightRecord& highlight,
                                         CCurveUnderWay& curve);

// What the pane says after KeepCurveAsSinglePoints made the single points of the given indices:
// "Kept as single points s4 and s5: the 2 points of the curve under way on "skull" (a curve takes 3).";
// empty for none.
std::string DescribeCurveKeptAsPoints(const std::vector<int>& singlePoints, const std::string& specimen);

// What a Shift-click of the edit mode says when it meets neither the mesh nor a landmark point: one
// sentence naming what was not placed ("No point was placed: ...", "No patch ...", "No flexible patch ...",
// "No point was selected: ..."); empty for a mode that places nothing.
std::string DescribeMissedClick(int editMode);

// Builds a patch (edit mode 2) or flexible patch (3) on the nearly flat region around a surface click
// (BuildPatchGrid over the vertices within 5 degrees of the clicked triangle's first corner) and
// highlights it. Answers false, building nothing, when the click is not on a triangle or the grid fails;
// why then holds one sentence for the user ("No patch was placed: ...", for a flexible patch "No flexible
// patch was placed: ..."), and is untouched on true.
bool BuildPatchAtClick(CLandmarkData& data, CHighlightRecord& highlight, int editMode,
                       const CPaneClick& click, const CMesh& mesh, const CMeshSearch& search,
                       CPatchConstruction& construction, std::string& why);
