#pragma once

class CLandmarkData;
class CSimplePointSet;

// Adds every point of a point set to landmark data as a single landmark point: position and picking-ray
// origin the point, picking-ray direction and normal the point minus the centroid of the present points
// (not normalised), missing and missing-symmetry from the set's missing flag and second flag. A single
// point already on a reused landmark point is not doubled.
// In:  points; asWritten - false: a landmark point at exactly the same position is reused, whether data
//      held it before or an earlier point of the set added it; true: only present points that data held
//      before the call are reused, so every point of the set stays a landmark of its own and a set added
//      to empty data keeps its count and order (single point i is point i of the set); a missing point i
//      reuses the point of data's single point i when that one is missing, so that adding the same set
//      again leaves data as it was.
// Out: data - points and single points appended.
void AddPointSetToLandmarkData(const CSimplePointSet& points, CLandmarkData& data, bool asWritten = false);
