#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

#include <vector>

class CMesh;

// An edge of one set triangle of a mesh (a scan's open rim): its corners, and the way out of the triangle
// across it, in the triangle's plane (not of unit length).
struct CRimEdge
{
    Toolbox::CPoint<float> a, b;
    Toolbox::CVector<float> out;
};

// The open rim of mesh: every edge that one set triangle holds (OpenRimEdgesOfTriangles), in increasing order
// of its corners. Empty for a closed mesh. Cost: one pass over the triangles, a sort of their edges.
std::vector<CRimEdge> RimEdges(const CMesh& mesh);
