/*
 * Finds what a picking ray meets: a landmark point, a corner of the base plane or one of its axes.
 * Points and corners are tested as spheres of the given radius, axes as segments with a tolerance.
 * Among several candidates the smallest ray parameter wins, and that parameter is what the caller
 * receives as distance. The output arguments are written only when something is found.
 */
#include "landmarks/CLandmarkData.h"

#include "landmarks/ClosestApproachOfLines.h"
#include "landmarks/IntersectRaySphere.h"
#include "landmarks/IsInUnitInterval.h"

namespace
{
// The sphere of the smallest ray parameter among centres; -1 when the ray meets none.
template <typename Centres>
int NearestSphere(const Centres& centres, const Toolbox::CRay<float>& ray, float radius, float& distance,
                  Toolbox::CPoint<float>& hit)
{
    int nearest = -1;
    float nearestT = 0;
    Toolbox::CPoint<float> nearestHit;
    for (int i = 0; i < static_cast<int>(centres.size()); ++i)
    {
        float t = 0;
        Toolbox::CPoint<float> point;
        if (!IntersectRaySphere(centres[static_cast<std::size_t>(i)], radius, ray, t, point))
            continue;
        // The strict comparison lets the lower index win when two spheres are met at the same
        // parameter.
        if (nearest < 0 || t < nearestT)
        {
            nearest = i;
            nearestT = t;
            nearestHit = point;
        }
    }
    if (nearest >= 0)
    {
        distance = nearestT;
        hit = nearestHit;
    }
    return nearest;
}
} // namespace

bool CLandmarkData::PickPoint(const Toolbox::CRay<float>& ray, float radius, float& distance,
                              Toolbox::CPoint<float>& hit, int& point) const
{
    // Filled in list order without gaps, so the index found is also the point's index.
    std::vector<Toolbox::CPoint<float>> centres;
    centres.reserve(m_points.size());
    for (const CLandmarkPoint& p : m_points)
        centres.push_back(p.position);
    const int found = NearestSphere(centres, ray, radius, distance, hit);
    if (found < 0)
        return false;
    point = found;
    return true;
}

bool CLandmarkData::PickBasePlaneCorner(const Toolbox::CRay<float>& ray, float radius, float& distance,
                                        Toolbox::CPoint<float>& hit, int& corner) const
{
    const int found = NearestSphere(m_basePlane.GetCorners(), ray, radius, distance, hit);
    if (found < 0)
        return false;
    corner = found;
    return true;
}

bool CLandmarkData::PickBasePlaneAxis(const Toolbox::CRay<float>& ray, float tolerance, float& distance,
                                      Toolbox::CPoint<float>& hit, float& position) const
{
    bool found = false;
    float bestT = 0, bestS = 0;
    Toolbox::CPoint<float> bestHit;
    for (const CBasePlane::CSegment& axis : m_basePlane.GetAxes())
    {
        // The line's direction is the whole axis, so s runs from 0 at its start to 1 at its end,
        // and the interval test rejects approaches beyond either end.
        const Toolbox::CRay<float> line(axis.start, axis.end - axis.start);
        float s = 0, t = 0;
        if (!ClosestApproachOfLines(line, ray, s, t, false, 3 * tolerance) || !IsInUnitInterval(s))
            continue;
        if (!found || t < bestT)
        {
            found = true;
            bestT = t;
            bestS = s;
            bestHit = line.PointAt(s);
        }
    }
    if (!found)
        return false;
    distance = bestT;
    hit = bestHit;
    // Maps s to a position from 1 at the start through 0 at the middle to -1 at the end; s = 0.25
    // gives 0.5.
    position = 1 - 2 * bestS;
    return true;
}
