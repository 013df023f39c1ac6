#include "fields/PlaceInAtlasFrame.h"

#include "toolbox/CHornAlignment.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshPointSet.h"

#include <cmath>

bool PlaceInAtlasFrame(CMesh& surface, const CMesh& alignedAtlas, const CMesh& atlas)
{
    if (alignedAtlas.GetVertexCount() == 0 || alignedAtlas.GetVertexCount() != atlas.GetVertexCount())
        return false;
    CMesh from = alignedAtlas;
    CMesh to = atlas;
    CMeshPointSet fromPoints(from), toPoints(to);
    float fromSpread = 0, toSpread = 0;
    Toolbox::CPoint<float> fromCentre, toCentre;
    fromPoints.GetCentroidAndSpread(fromSpread, fromCentre);
    toPoints.GetCentroidAndSpread(toSpread, toCentre);
    if (!(fromSpread > 0) || !(toSpread > 0) || !std::isfinite(fromSpread) || !std::isfinite(toSpread))
        return false;
    const float scale = std::sqrt(toSpread / fromSpread);
    fromPoints.ScaleAbout(scale, fromCentre);
    CHornAlignment fit;
    if (!fit.Compute(fromPoints, toPoints))
        return false;
    CMeshPointSet surfacePoints(surface);
    surfacePoints.ScaleAbout(scale, fromCentre);
    fit.Transform(surfacePoints, surfacePoints);
    return true;
}
