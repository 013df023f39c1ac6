#pragma once

// Dimensions placed on a scan as a user places them for a retrodeformation: pairs of vertices on either
// side of the scan's middle plane x = (min x + max x) / 2, at heights and depths spread over the scan.

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMesh.h"

#include <algorithm>
#include <cmath>

// Six dimensions: for each, a vertex on the +x side (a vertex on the other side is mirrored there first),
// and for each end the vertex nearest the wanted place, so that each end lies on the scan.
inline CLandmarkData DimensionsAcrossTheMiddle(const CMesh& mesh)
{
    using Point = Toolbox::CPoint<float>;
    float lo = INFINITY;
    float hi = -INFINITY;
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
    {
        lo = std::min(lo, mesh.GetVertex(i).x);
        hi = std::max(hi, mesh.GetVertex(i).x);
    }
    const float middle = (lo + hi) / 2;
    CLandmarkData data;
    for (int k = 0; k < 6; ++k)
    {
        Point p = mesh.GetVertex((k * 293 + 17) % mesh.GetVertexCount());
        if (p.x < middle)
            p.x = 2 * middle - p.x;
        int ends[2] = {};
        for (int side = 0; side < 2; ++side)
        {
            const Point want(side == 0 ? p.x : 2 * middle - p.x, p.y, p.z);
            int best = 0;
            for (int i = 1; i < mesh.GetVertexCount(); ++i)
                if ((mesh.GetVertex(i) - want).Length() < (mesh.GetVertex(best) - want).Length())
                    best = i;
            CLandmarkPoint point;
            point.position = mesh.GetVertex(best);
            ends[side] = data.FindOrAddPoint(point, -1.0f);
        }
        data.AddDimension(ends[0], ends[1]);
    }
    return data;
}
