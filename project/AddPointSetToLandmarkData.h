#pragma once

#include "toolbox/CPoint.h"

#include <vector>

class CLandmarkData;
class CSimplePointSet;

// How far each coordinate of each point of a set may lie from a stored value and still be that value: for
// points read from text, half the unit of the last digit written plus one float rounding step, so that a
// landmark written with fewer digits than a float holds and read back is the stored landmark. Empty: exact.
using CPointTolerances = std::vector<Toolbox::CPoint<float>>;

// The points of a set that became new landmark points (the others reuse points held before), rising.
struct CAddedLandmarks
{
    std::vector<int> points;
    // Those among them that took the place of a deleted single point again.
    std::vector<int> refilled;
    // The points of the set that gave a value to the missing landmark of their place (not among points).
    std::vector<int> filled;
};

// Adds every point of a point set to landmark data as a single landmark point: position and picking-ray
// origin the point, picking-ray direction and normal the point minus the centroid of the present points
// (not normalised), missing and missing-symmetry from the set's missing flag and second flag. A single
// point already on a reused landmark point is not doubled.
// In:  points; asWritten - false: a landmark point at exactly the same position is reused, whether data
//      held it before or an earlier point of the set added it; true: only present points that data held
//      before the call are reused, so every point of the set stays a landmark of its own and a set added
//      to empty data keeps its count and order (single point i is point i of the set). When the set
//      restates data's single points from some place o (most of its present points that fall on held
//      single points lie exactly on single point o + i), each point of the set takes the landmark of its
//      place: a present point equal to it, and a missing point whatever the place holds (it has no value
//      to add). So a set added again leaves data as it was, whatever it holds missing, while a set of
//      other landmarks (landmarks 8-14 of a study over landmarks 1-7) keeps all its landmarks, missing ones
//      included. Points past data's single points, and present points that differ from their place's,
//      are appended after the last slot (a present point data held elsewhere before is reused). A place
//      whose single point was deleted (an empty slot) takes the set's point of that place again, missing
//      or not, so that the place stays that landmark's; other empty slots stay empty. A present point
//      whose place holds a missing landmark (used by that single point alone) gives it its value.
//      within - when not empty, one tolerance per point of the set (CPointTolerances): positions equal
//      within it, or within the held coordinate's own six-digit rounding (SameWithinRounding), count as
//      the same wherever positions are compared; empty: exactly equal.
// Out: data - points and single points appended; added - when not null, the set's points that became
//      new landmark points.
void AddPointSetToLandmarkData(const CSimplePointSet& points, CLandmarkData& data, bool asWritten = false,
                               CAddedLandmarks* added = nullptr, const CPointTolerances& within = {});
