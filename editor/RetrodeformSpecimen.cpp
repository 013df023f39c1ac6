#include "editor/RetrodeformSpecimen.h"

#include "landmarks/CLandmarkData.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/MathMatrixBase.h"

namespace
{
using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;

constexpr float kStep = 0.001f;

Point Centred(const Point& p, const Point& centre)
{
    return Point(p.x - centre.x, p.y - centre.y, p.z - centre.z);
}
} // namespace

Point TransformPoint(const MathMatrixBase<float>& m, const Point& p)
{
    Point result;
    for (int i = 0; i < 3; ++i)
        result[i] = m.GetValue(i, 0) * p.x + m.GetValue(i, 1) * p.y + m.GetValue(i, 2) * p.z;
    return result;
}

Vector TransformDirection(const MathMatrixBase<float>& m, const Point& p, const Vector& d)
{
    const Point stepped = p + Vector(kStep * d.x, kStep * d.y, kStep * d.z);
    return (TransformPoint(m, stepped) - TransformPoint(m, p)) / kStep;
}

void TransformPointAndDirection(const MathMatrixBase<float>& m, Point& position, Vector& direction)
{
    direction = TransformDirection(m, position, direction);
    position = TransformPoint(m, position);
}

void RetrodeformSpecimen(const MathMatrixBase<float>& m, const Point& centre,
                         const CSimplePointSet& sourceVertices, const CLandmarkData& sourceLandmarks,
                         CSimplePointSet& vertices, CLandmarkData& landmarks)
{
    vertices = sourceVertices;
    for (int i = 0; i < vertices.GetCount(); ++i)
        if (!vertices.IsMissing(i))
            vertices.SetPoint(i, TransformPoint(m, Centred(*vertices.GetPoint(i), centre)));

    landmarks = sourceLandmarks;
    for (int i = 0; i < landmarks.GetNumberOfPoints(); ++i)
    {
        CLandmarkPoint point = landmarks.GetPoint(i);
        if (point.missing)
            continue;
        point.position = Centred(point.position, centre);
        point.rayOrigin = Centred(point.rayOrigin, centre);
        point.normal = TransformDirection(m, point.position, point.normal);
        TransformPointAndDirection(m, point.rayOrigin, point.rayDirection);
        point.position = TransformPoint(m, point.position);
        landmarks.SetPoint(i, point, false);
    }
}
