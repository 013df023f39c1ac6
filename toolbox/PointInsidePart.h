#pragma once

#include "toolbox/CPoint.h"

#include <vector>

class CMesh;

// A closed part of a mesh and a point of the region it encloses.
struct CPartInside
{
    bool solid = false;           // the part faces out (a solid, as a tooth); false: it faces in (a cavity)
    Toolbox::CPoint<float> point; // a point of the region the part's wall encloses
    double volume = 0;            // the region's volume (positive whichever way the part faces)
    double area = 0;              // the part's area
};

// The facing of a closed, consistently oriented part of mesh (part: its triangles, at least one) by the
// sign of the volume it encloses, and a point of that region: halfway along the line from the middle of
// its largest triangle, into the region, to the next wall of the part that line meets (the part's vertices'
// mean when it meets none). The part's own geometry alone decides, not the order of its triangles.
// Cost: linear in the part's triangles.
CPartInside PointInsidePart(const CMesh& mesh, const std::vector<int>& part);
