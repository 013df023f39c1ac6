#pragma once

#include <string>
#include <vector>

class CLandmarkData;
class CMesh;

// The landmarks of a specimen that lie where its scan was cut away: beyond the scan's open rim, where it
// holds no surface.
struct CLandmarksBeyondRims
{
    int points = 0;                 // surface landmark points off the scan, tolerance or more from it
    int beyond = 0;                 // of them, those beyond the scan's open rim
    float farthest = 0;             // the farthest of those from the rim
    std::vector<std::string> names; // the primitives holding them: "point "A"", "curve 2" (unnamed), ...

    // Every landmark point off the scan lies beyond its rim (and one does at least).
    bool AllBeyond() const { return beyond > 0 && beyond == points; }
};

// Measures the present surface landmark points of data (PresentSurfacePoints) against mesh: a point
// tolerance or more from the triangles lies beyond the rim when it lies within size (the scan's box
// diagonal) of the scan's open rim (the edges of one triangle) and past its nearest rim edge, out of the
// edge's triangle: where the surface would go on. A point farther (landmarks in other units), or on the
// inner side of the rim, or off a scan without a rim, does not. farthest: from the rim. The primitives are
// named in the order single points, curves, patches.
// Cost: one pass over the triangles for the nearest points and the rim, and one over the rim's edges for
// each point off the scan.
CLandmarksBeyondRims FindLandmarksBeyondRims(const CMesh& mesh, const CLandmarkData& data, float tolerance,
                                             float size);
