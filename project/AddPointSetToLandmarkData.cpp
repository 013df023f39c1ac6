#include "project/AddPointSetToLandmarkData.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CSimplePointSet.h"

void AddPointSetToLandmarkData(const CSimplePointSet& points, CLandmarkData& data)
{
    Toolbox::CPoint<float> centroid;
    points.GetCentroid(centroid);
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
        data.AddSinglePoint(data.FindOrAddPoint(point, 0.0f));
    }
}
