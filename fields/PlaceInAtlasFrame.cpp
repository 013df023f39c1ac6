/*
 * Fits a similarity from the atlas's warped copy to the atlas and applies it to points or meshes.
 * Fit must succeed before Place has any effect, and Place repeats Fit's order: scale about the
 * stored centroid, then the rigid transform.
 */
#include "fields/PlaceInAtlasFrame.h"

#include "toolbox/CMesh.h"
#include "toolbox/CMeshPointSet.h"

#include <cmath>

bool CAtlasFrame::Fit(const CMesh& alignedAtlas, const CMesh& atlas)
{
    // Cleared first, so a failed refit also disables an earlier fit.
    m_fitted = false;
    if (alignedAtlas.GetVertexCount() == 0 || alignedAtlas.GetVertexCount() != atlas.GetVertexCount())
        return false;
    // The scaling below moves the points it works on, so it is done on copies.
    CMesh from = alignedAtlas;
    CMesh to = atlas;
    CMeshPointSet fromPoints(from), toPoints(to);
    float fromSpread = 0, toSpread = 0;
    Toolbox::CPoint<float> fromCentre, toCentre;
    fromPoints.GetCentroidAndSpread(fromSpread, fromCentre);
    toPoints.GetCentroidAndSpread(toSpread, toCentre);
    if (!(fromSpread > 0) || !(toSpread > 0) || !std::isfinite(fromSpread) || !std::isfinite(toSpread))
        return false;
    // The root turns a ratio of squared spreads into one of lengths: 4 to 9 gives 1.5.
    const float scale = std::sqrt(toSpread / fromSpread);
    fromPoints.ScaleAbout(scale, fromCentre);
    if (!m_fit.Compute(fromPoints, toPoints))
        return false;
    m_scale = scale;
    m_centre = fromCentre;
    m_fitted = true;
    return true;
}

void CAtlasFrame::Place(std::vector<Toolbox::CPoint<float>>& points) const
{
    if (!m_fitted)
        return;
    for (auto& p : points)
        p = m_centre + (p - m_centre) * m_scale;
    // The rigid part was computed from points already scaled, so it has to come second.
    m_fit.TransformPoints(points, points);
}

void CAtlasFrame::Place(CMesh& surface) const
{
    if (!m_fitted)
        return;
    CMeshPointSet points(surface);
    points.ScaleAbout(m_scale, m_centre);
    m_fit.Transform(points, points);
}

Toolbox::CPoint<float> CAtlasFrame::Place(const Toolbox::CPoint<float>& p) const
{
    std::vector<Toolbox::CPoint<float>> one{p};
    Place(one);
    return one.front();
}

bool PlaceInAtlasFrame(CMesh& surface, const CMesh& alignedAtlas, const CMesh& atlas)
{
    CAtlasFrame frame;
    if (!frame.Fit(alignedAtlas, atlas))
        return false;
    frame.Place(surface);
    return true;
}
