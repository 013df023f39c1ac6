#pragma once

class CLandmarkData;
class CSimplePointSet;

// Adds every point of a point set to landmark data as a single landmark point: position and picking-ray
// origin the point, picking-ray direction and normal the point minus the centroid of the present points
// (not normalised), missing and missing-symmetry from the set's missing flag and second flag. A landmark
// point at exactly the same position is reused, and a single point already on it is not doubled.
// In:  points. Out: data - points and single points appended.
void AddPointSetToLandmarkData(const CSimplePointSet& points, CLandmarkData& data);
