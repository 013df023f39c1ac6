/*
 * Turns three landmarks into a row of rays along a Bezier curve and drops each ray onto the mesh
 * where that is possible. Every pass of the loop appends one ray to samples and one to
 * unprojected, so equal indices in the two lists belong to the same curve parameter.
 */
#include "landmarks/TraceCurve.h"

#include "landmarks/CurveControlPoint.h"
#include "landmarks/EvaluateQuadraticBezier.h"

#include "toolbox/CMeshSearch.h"

void TraceCurve(const CMeshSearch* search, bool missing, bool noProjection, const Toolbox::CRay<float>& start,
                const Toolbox::CRay<float>& middle, const Toolbox::CRay<float>& end, int n,
                std::vector<Toolbox::CRay<float>>& samples, std::vector<Toolbox::CRay<float>>* unprojected)
{
    samples.clear();
    if (unprojected)
        unprojected->clear();
    if (n < 1)
        return;
    samples.reserve(static_cast<std::size_t>(n));
    if (unprojected)
        unprojected->reserve(static_cast<std::size_t>(n));
    const Toolbox::CRay<float> control(CurveControlPoint(start.origin, middle.origin, end.origin),
                                       CurveControlPoint(start.direction, middle.direction, end.direction));
    for (int i = 0; i < n; ++i)
    {
        Toolbox::CRay<float> ray;
        if (!missing)
        {
            // Five samples give t = 0, 0.25, 0.5, 0.75 and 1; a single sample would divide by
            // zero, so it takes the start.
            const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
            ray.origin = EvaluateQuadraticBezier(t, start.origin, control.origin, end.origin);
            ray.direction = EvaluateQuadraticBezier(t, start.direction, control.direction, end.direction);
        }
        // Stored before the cast, because a hit overwrites ray.
        if (unprojected)
            unprojected->push_back(ray);
        if (!missing && !noProjection && search && ray.direction.SquaredLength() > 0)
        {
            Toolbox::CPoint<float> hit;
            Toolbox::CVector<float> normal;
            if (search->IntersectRay(ray, hit, &normal, false))
                ray = Toolbox::CRay<float>(hit, normal);
        }
        samples.push_back(ray);
    }
}
