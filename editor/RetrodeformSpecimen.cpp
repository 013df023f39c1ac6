/*
 * Applies a 3 x 3 correction to a specimen's vertices and landmarks about a common pivot. Each
 * present point is shifted so that the pivot is the origin, multiplied by the matrix and shifted
 * back; with pivot x = 10 and a stretch by 2 along x, x = 12 becomes 2, then 4, then 14.
 * Directions and normals need rules of their own, because a matrix that isn't a pure rotation does
 * not carry them alike.
 */
#include "editor/RetrodeformSpecimen.h"

#include "landmarks/CLandmarkData.h"
#include "toolbox/CMatrix4x4.h"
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

Point Uncentred(const Point& p, const Point& centre)
{
    return Point(p.x + centre.x, p.y + centre.y, p.z + centre.z);
}
} // namespace

Point RetrodeformationPivot(const CSimplePointSet& vertices, const CLandmarkData& landmarks)
{
    // Summed in double, since a float sum over many vertices would lose low digits.
    double sum[3] = {0, 0, 0};
    int count = 0;
    const auto add = [&](const Point& p)
    {
        for (int r = 0; r < 3; ++r)
            sum[r] += p[r];
        ++count;
    };
    for (int i = 0; i < vertices.GetCount(); ++i)
        if (!vertices.IsMissing(i))
            add(*vertices.GetPoint(i));
    // Landmarks count only when no vertex is present, so the two kinds of point never mix in one
    // centroid.
    if (count == 0)
        for (const CLandmarkPoint& point : landmarks.GetPoints())
            if (!point.missing)
                add(point.position);
    if (count == 0)
        return Point(0, 0, 0);
    return Point(float(sum[0] / count), float(sum[1] / count), float(sum[2] / count));
}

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
    // The product is linear, so apart from rounding this is M d whatever p is. The result is not
    // normalised: its length changes with the stretch.
    return (TransformPoint(m, stepped) - TransformPoint(m, p)) / kStep;
}

Vector TransformNormal(const MathMatrixBase<float>& m, const Vector& n)
{
    // A surface normal follows the inverse transpose of m. The matrix of cofactors is that times the
    // determinant; its scale goes with the normalising, and it turns normals as the triangles' own turn.
    CMatrix4x4 full;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            full.At(r, c) = m.GetValue(r, c);
    CMatrix4x4 adjugate;
    full.Adjugate(adjugate);
    Vector result;
    // Row and column are swapped on reading because the adjugate is the transpose of the cofactor
    // matrix. For a stretch by 2 along x, normal (1, 1, 0) becomes (1, 2, 0) before normalising,
    // still square to the tangent (1, -1, 0), which becomes (2, -1, 0).
    for (int r = 0; r < 3; ++r)
        result[r] =
            static_cast<float>(adjugate.At(0, r) * n.x + adjugate.At(1, r) * n.y + adjugate.At(2, r) * n.z);
    result.Normalize();
    return result;
}

void TransformPointAndDirection(const MathMatrixBase<float>& m, Point& position, Vector& direction)
{
    direction = TransformDirection(m, position, direction);
    position = TransformPoint(m, position);
}

void RetrodeformSpecimen(const MathMatrixBase<float>& m, const CSimplePointSet& sourceVertices,
                         const CLandmarkData& sourceLandmarks, CSimplePointSet& vertices,
                         CLandmarkData& landmarks)
{
    // Taken once, before anything moves: vertices and landmarks must share it or they would drift
    // apart.
    const Point centre = RetrodeformationPivot(sourceVertices, sourceLandmarks);
    vertices = sourceVertices;
    for (int i = 0; i < vertices.GetCount(); ++i)
        if (!vertices.IsMissing(i))
            vertices.SetPoint(i,
                              Uncentred(TransformPoint(m, Centred(*vertices.GetPoint(i), centre)), centre));

    landmarks = sourceLandmarks;
    for (int i = 0; i < landmarks.GetNumberOfPoints(); ++i)
    {
        CLandmarkPoint point = landmarks.GetPoint(i);
        if (point.missing)
            continue;
        // From here until the shift back, position and ray origin are relative to the pivot, the
        // coordinates the matrix is applied in. The normal needs no shift, as it depends on the
        // matrix alone.
        point.position = Centred(point.position, centre);
        point.rayOrigin = Centred(point.rayOrigin, centre);
        point.normal = TransformNormal(m, point.normal);
        TransformPointAndDirection(m, point.rayOrigin, point.rayDirection);
        point.rayOrigin = Uncentred(point.rayOrigin, centre);
        point.position = Uncentred(TransformPoint(m, point.position), centre);
        landmarks.SetPoint(i, point, false);
    }
}
