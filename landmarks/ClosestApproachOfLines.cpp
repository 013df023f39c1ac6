/*
 * Solves for the parameters where two lines come nearest, then tests these and the remaining gap
 * against the caller's limits.
 */
#include "landmarks/ClosestApproachOfLines.h"

#include "landmarks/IsInUnitInterval.h"

#include "toolbox/GeometryUtilities.h"

bool ClosestApproachOfLines(const Toolbox::CRay<float>& a, const Toolbox::CRay<float>& b, float& s, float& t,
                            bool segment, float tolerance)
{
    const Toolbox::CVector<float>& da = a.direction;
    const Toolbox::CVector<float>& db = b.direction;
    // Equals aa * bb - ab * ab, the determinant of the system solved below, so parallel directions
    // must leave before the divisions.
    const float d = Toolbox::CrossProduct(da, db).SquaredLength();
    if (IsNearZero(d))
        return false;
    const Toolbox::CVector<float> w = a.origin - b.origin;
    const float aa = da.Dot(da), ab = da.Dot(db), bb = db.Dot(db);
    const float aw = da.Dot(w), bw = db.Dot(w);
    // Example: a from the origin along x and b from (2, -1, 0) along y, both of unit length, give
    // s = 2 and t = 1.
    s = (ab * bw - bb * aw) / d;
    t = (aa * bw - ab * aw) / d;
    if (segment && !(IsInUnitInterval(s) && IsInUnitInterval(t)))
        return false;
    const Toolbox::CVector<float> gap = a.PointAt(s) - b.PointAt(t);
    return gap.SquaredLength() < tolerance * tolerance;
}
