#pragma once

#include "fields/cpt/Geometry.h"

namespace cpt
{

// A surface element (face, edge or vertex) that answers signed distances: positive on the side of the
// outward normal for faces and convex elements, negative for concave ones.
class BRepComponent
{
public:
    // The index of the input triangle that the element belongs to.
    virtual int faceIndex() const = 0;
    virtual float distance(const Point& p) const = 0;
    // The closest point of the element to p; answers the signed distance.
    virtual float closestPoint(Point& closest, const Point& p) const = 0;
    // The unit gradient of the distance at p; answers the signed distance.
    virtual float gradient(Point& gradient, const Point& p) const = 0;
    virtual float closestPointAndGradient(Point& closest, Point& gradient, const Point& p) const = 0;
    // True when p lies in the element's characteristic region grown by the tolerance.
    virtual bool containsGrown(const Point& p, float tolerance) const = 0;
    virtual ~BRepComponent() = default;
};

} // namespace cpt
