#include "project/AddPointSetToLandmarkData.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CSimplePointSet.h"

void AddPointSetToLandmarkData(const CSimplePointSet& points, CLandmarkData& data, bool asWritten)
{
    Toolbox::CPoint<float> centroid;
    points.GetCentroid(centroid);
    const int existing = data.GetNumberOfPoints();
    const int existingSingles = data.GetNumberOfSinglePoints();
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
        if (asWritten && point.missing)
        {
            // A missing landmark has no position to be found by: it is the held landmark of its place in
            // the set when that one is missing too, so that merging the same file again adds nothing.
            const int held = i < existingSingles ? data.GetSinglePoint(i).GetPointIndex() : -1;
            const bool reuse = held >= 0 && held < existing && data.GetPoint(held).missing;
            data.AddSinglePoint(reuse ? held : data.FindOrAddPoint(point, -1.0f));
            continue;
        }
        float tolerance = 0.0f;
        if (asWritten)
        {
            // FindPoint answers the lowest index, so a point held before wins over one of this set;
            // tolerance -1 always appends.
            const int found = data.FindPoint(position, 0.0f);
            tolerance = found >= 0 && found < existing ? 0.0f : -1.0f;
        }
        data.AddSinglePoint(data.FindOrAddPoint(point, tolerance));
    }
}
