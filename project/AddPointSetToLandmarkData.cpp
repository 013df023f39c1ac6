#include "project/AddPointSetToLandmarkData.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CSimplePointSet.h"

void AddPointSetToLandmarkData(const CSimplePointSet& points, CLandmarkData& data)
{
    Toolbox::CPoint<float> centroid;
    points.GetCentroid(centroid);
    const int existing = data.GetNumberOfPoints();
    for (int i = 0; i < points.GetCount(); ++i)
    {
        const Toolbox::CPoint<float>& position = *points.GetPoint(i);
        const Toolbox::CVector<float> outward(position.x - centroid.x, position.y - centroid.y,
                                              position.z - centroid.z);
        CLandmarkPoint point;
        point.position = position;
        point.rayOrigin = position;
        point.rayDirection = outward;
        point.normal = outward;
        point.missing = points.IsMissing(i);
        point.missingSymmetry = points.GetFlag(i) != 0;
        // Only points that were there before are reused (FindPoint answers the lowest index, so an earlier
        // point wins over one of this set); tolerance -1 always appends.
        const int found = point.missing ? -1 : data.FindPoint(position, 0.0f);
        const float tolerance = found >= 0 && found < existing ? 0.0f : -1.0f;
        data.AddSinglePoint(data.FindOrAddPoint(point, tolerance));
    }
}
