#pragma once

#include <vector>

class CLandmarkData;
class CSimplePointSet;

// Adds every point of a point set to landmark data as a single landmark point: position and picking-ray
// origin the point, picking-ray direction and normal the point minus the centroid of the present points
// (not normalised), missing and missing-symmetry from the set's missing flag and second flag. A single
// point already on a reused landmark point is not doubled.
// In:  points; asWritten - false: a landmark point at exactly the same position is reused, whether data
//      held it before or an earlier point of the set added it; true: only present points that data held
//      before the call are reused, so every point of the set stays a landmark of its own and a set added
//      to empty data keeps its count and order (single point i is point i of the set). A missing point
//      has no position to be found by: it reuses a held missing landmark only when the whole set equals a
//      run of data's single points (each present point at exactly the position of its single point, each
//      missing point on a missing one; a set of missing points only never does), so that adding the same
//      set again leaves data as it was, while a
//      set that merely shares a missing place with the held ones (landmarks 8-14 of a study over
//      landmarks 1-7) keeps all its landmarks.
// Out: data - points and single points appended; added - when not null, the indices of the set's points
//      that became new landmark points (the others reuse points data held before), in order.
void AddPointSetToLandmarkData(const CSimplePointSet& points, CLandmarkData& data, bool asWritten = false,
                               std::vector<int>* added = nullptr);
