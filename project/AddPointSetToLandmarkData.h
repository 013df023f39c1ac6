#pragma once

class CLandmarkData;
class CSimplePointSet;

// Adds every point of a point set to landmark data as a single landmark point: position and picking-ray
// origin the point, picking-ray direction and normal the point minus the centroid of the present points
// (not normalised), missing and missing-symmetry from the set's missing flag and second flag. A landmark
// point that data held before the call at exactly the same position is reused, and a single point already
// on it is not doubled. Points of the set never share a point among themselves: point i of the set stays
// a landmark of its own even where it coincides with another, so that a set added to empty data keeps its
// count and order (single point i is point i of the set).
// In:  points. Out: data - points and single points appended.
void AddPointSetToLandmarkData(const CSimplePointSet& points, CLandmarkData& data);
