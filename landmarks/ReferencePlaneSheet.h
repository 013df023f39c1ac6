#pragma once

#include "landmarks/CBasePlane.h"

#include "toolbox/CVector.h"

#include <array>

// The reference plane that the base plane's four points span, as the panes show it in one of three
// orientations: a sheet eight side lengths wide through the points' mean, a circle on it and two
// measuring staffs across it, all shifted along the sheet's normal by the plane offset.
struct CReferencePlaneSheet
{
    Toolbox::CPoint<float> centre;           // mean of the four points (unshifted)
    Toolbox::CVector<float> u, v, normal;    // sheet axes and normal (unit)
    float width = 0, height = 0;             // extents along u and v
    float fadeRadius = 0, circleRadius = 0;  // alpha falls to 0 at fadeRadius from the centre
    Toolbox::CVector<float> shift;           // normal * circleRadius * offset
    std::array<CBasePlane::CSegment, 2> staffs{}; // from circleRadius above to below the unshifted circle
    Toolbox::CPoint<float> circleStart, circleMiddle; // circle points 0 and 50 of 100 (the staffs' feet)
};

// The sheet of the points p0..p3 (corners in the base plane's order).
// In: orientation - 0 axial (normal e2), 1 sagittal (normal e1), 2 coronal (normal e3), where e1 is the
//     direction (p1 - p0) + (p3 - p2), e2 the quadrilateral's normal and e3 = e1 x e2;
//     offset - the plane offset, -1 to 1.
// Returns false (sheet untouched) for an orientation outside 0..2 or points that span no plane.
bool ComputeReferencePlaneSheet(const CBasePlane::CCorners& p, int orientation, float offset,
                                CReferencePlaneSheet& sheet);

// Point j (0 to 99) of the sheet's circle, at the angle j / 99 x 6.28.
Toolbox::CPoint<float> ReferencePlaneCirclePoint(const CReferencePlaneSheet& sheet, int j);
