#pragma once

// A mirror-symmetric specimen made from a real scan, as a palaeontologist's intact skull stands before a
// crush: the atlas of tests/data/average-peg joined to its mirror image across the plane x = its largest x,
// every landmark point of the scan paired by a dimension with its mirror image. Deformed copies of it carry
// a known distortion, and ShapeDistance measures how far a corrected copy is from the true shape.

#include "editor/MidlineMiddleVertex.h"
#include "landmarks/CLandmarkData.h"
#include "morphometrics/CRetrodeformationRequest.h"
#include "morphometrics/MakeRetrodeformationRequest.h"
#include "project/CMeshNameWeight.h"
#include "toolbox/CHornAlignment.h"
#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/ComputePrincipalAxes.h"
#include "toolbox/MathMatrixBase.h"

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace SymmetricSkull
{

using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;
using Matrix3 = std::array<std::array<double, 3>, 3>;

struct CSkull
{
    CMesh mesh;
    CLandmarkData landmarks;
    // Every dimension, each joining a landmark point with its mirror image.
    std::vector<int> dimensions;
};

inline Point Apply(const Matrix3& f, const Point& p)
{
    Point q;
    for (int r = 0; r < 3; ++r)
        q[r] = static_cast<float>(f[r][0] * p.x + f[r][1] * p.y + f[r][2] * p.z);
    return q;
}

// (I + (s - 1) d d^T) / s^(1/3) for the unit direction of d: a stretch by s along d with the volume kept.
inline Matrix3 VolumeKeepingStretch(Vector d, double s)
{
    d.Normalize();
    Matrix3 f{};
    const double shrink = std::cbrt(s);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            f[r][c] = ((r == c ? 1.0 : 0.0) + (s - 1) * d[r] * d[c]) / shrink;
    return f;
}

// The atlas scan and its landmarks joined to their mirror image across x = the scan's largest x. The
// mirrored triangles take the other corner order, so the whole surface faces outward.
inline CSkull MakeSkull()
{
    CSkull skull;
    std::unique_ptr<CMeshBlend::CMeshNameWeight> scan(CMeshBlend::CMeshNameWeight::Create(
        TESSOREL_TEST_DATA_DIR "/average-peg/", "lapin_atlas_\xC3\xA9t\xC3\xA9.ply", 1));
    CMesh half;
    CLandmarkData landmarks;
    bool newer = false;
    if (!scan->LoadMesh(half) || !scan->ReadLandmarks(landmarks, newer))
        return skull;
    float plane = -INFINITY;
    for (int v = 0; v < half.GetVertexCount(); ++v)
        plane = std::max(plane, half.GetVertex(v).x);
    const auto mirror = [plane](Point p)
    {
        p.x = 2 * plane - p.x;
        return p;
    };
    const int n = half.GetVertexCount();
    std::vector<Point> vertices(half.GetVertices().begin(), half.GetVertices().end());
    for (int v = 0; v < n; ++v)
        vertices.push_back(mirror(half.GetVertex(v)));
    std::vector<std::array<int, 3>> triangles;
    for (int i = 0; i < half.GetTriangleCount(); ++i)
    {
        const TRI& tri = half.GetTriangle(i);
        triangles.push_back({tri.GetVertex(0), tri.GetVertex(1), tri.GetVertex(2)});
    }
    for (int i = 0; i < half.GetTriangleCount(); ++i)
    {
        const TRI& tri = half.GetTriangle(i);
        triangles.push_back({tri.GetVertex(0) + n, tri.GetVertex(2) + n, tri.GetVertex(1) + n});
    }
    skull.mesh.AssignGeometry(std::move(vertices), {}, triangles);
    skull.mesh.Update(CProgressManager());
    for (const CLandmarkPoint& point : landmarks.GetPoints())
    {
        if (point.missing)
            continue;
        CLandmarkPoint image = point;
        image.position = mirror(point.position);
        image.rayOrigin = mirror(point.rayOrigin);
        image.rayDirection.x = -point.rayDirection.x;
        image.normal.x = -point.normal.x;
        const int a = skull.landmarks.FindOrAddPoint(point, -1.0f);
        const int b = skull.landmarks.FindOrAddPoint(image, -1.0f);
        if (a == b)
            continue;
        skull.landmarks.AddDimension(a, b);
        skull.dimensions.push_back(skull.landmarks.GetNumberOfDimensions() - 1);
    }
    return skull;
}

// The skull with every vertex and landmark point (and its ray) carried by f; normals follow f's
// inverse transpose.
inline CSkull Deformed(const CSkull& skull, const Matrix3& f)
{
    CSkull out = skull;
    for (int v = 0; v < out.mesh.GetVertexCount(); ++v)
        out.mesh.GetVertex(v) = Apply(f, skull.mesh.GetVertex(v));
    out.mesh.Update(CProgressManager());
    for (int i = 0; i < out.landmarks.GetNumberOfPoints(); ++i)
    {
        CLandmarkPoint point = out.landmarks.GetPoint(i);
        point.position = Apply(f, point.position);
        point.rayOrigin = Apply(f, point.rayOrigin);
        out.landmarks.SetPointRecord(i, point);
    }
    return out;
}

inline Matrix3 Multiply(const Matrix3& a, const Matrix3& b)
{
    Matrix3 m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                m[r][c] += a[r][k] * b[k][c];
    return m;
}

// A turn by radians about the axis x (0), y (1) or z (2).
inline Matrix3 Turn(int axis, double radians)
{
    const int a = (axis + 1) % 3;
    const int b = (axis + 2) % 3;
    Matrix3 m{};
    m[axis][axis] = 1;
    m[a][a] = m[b][b] = std::cos(radians);
    m[a][b] = -std::sin(radians);
    m[b][a] = std::sin(radians);
    return m;
}

// R diag(1.4, 0.8, 1) R^T: a stretch by 1.4 and a squash to 0.8 along the axes r turns x and y to.
inline Matrix3 CrushTurnedBy(const Matrix3& r)
{
    Matrix3 rt{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rt[i][j] = r[j][i];
    const Matrix3 d = {{{1.4, 0, 0}, {0, 0.8, 0}, {0, 0, 1}}};
    return Multiply(Multiply(r, d), rt);
}

// A general crush: R diag(1.4, 0.8, 1) R^T with R a turn of 0.5 radians about z after 0.7 about x, so
// that no axis of the strain lies along the skull's own axes or its mirror plane.
inline Matrix3 GeneralCrush()
{
    return CrushTurnedBy(Multiply(Turn(2, 0.5), Turn(0, 0.7)));
}

// The skull with only count of its dimensions, as a user picks a few pairs spread over the specimen: the
// one whose scan-side point lies highest (largest y) first, then each time the one whose scan-side point
// lies farthest from those taken.
inline CSkull WithFarthestPairs(const CSkull& skull, int count)
{
    const auto end = [&skull](int place)
    {
        return skull.landmarks.GetPoint(skull.landmarks.GetDimension(skull.dimensions[place]).GetPointA())
            .position;
    };
    const int n = static_cast<int>(skull.dimensions.size());
    std::vector<int> taken;
    int highest = 0;
    for (int k = 1; k < n; ++k)
        if (end(k).y > end(highest).y)
            highest = k;
    taken.push_back(highest);
    while (static_cast<int>(taken.size()) < std::min(count, n))
    {
        int farthest = -1;
        float reach = -1;
        for (int k = 0; k < n; ++k)
        {
            float nearest = INFINITY;
            for (const int t : taken)
                nearest = std::min(nearest, (end(k) - end(t)).Length());
            if (nearest > reach)
            {
                reach = nearest;
                farthest = k;
            }
        }
        taken.push_back(farthest);
    }
    CSkull out = skull;
    out.dimensions.clear();
    for (const int k : taken)
        out.dimensions.push_back(skull.dimensions[k]);
    return out;
}

// The skull with the mirror-side ends (with scanSide, the scan's ends) of two of its dimensions (by their
// place in skull.dimensions) swapped: two landmark points of one side that slipped onto each other's
// places.
inline CSkull WithSwappedEnds(const CSkull& skull, int first, int second, bool scanSide = false)
{
    CSkull out = skull;
    const auto end = [&out, scanSide](int place)
    {
        const CDimension& dimension = out.landmarks.GetDimension(out.dimensions[place]);
        return scanSide ? dimension.GetPointA() : dimension.GetPointB();
    };
    const int a = end(first);
    const int b = end(second);
    CLandmarkPoint pa = out.landmarks.GetPoint(a);
    CLandmarkPoint pb = out.landmarks.GetPoint(b);
    std::swap(pa.position, pb.position);
    out.landmarks.SetPointRecord(a, pa);
    out.landmarks.SetPointRecord(b, pb);
    return out;
}

// The skull's width: the extent of its vertices along x (across its mirror plane).
inline float Width(const CSkull& skull)
{
    float lo = INFINITY;
    float hi = -INFINITY;
    for (int v = 0; v < skull.mesh.GetVertexCount(); ++v)
    {
        lo = std::min(lo, skull.mesh.GetVertex(v).x);
        hi = std::max(hi, skull.mesh.GetVertex(v).x);
    }
    return hi - lo;
}

// The skull with every landmark point moved by normal noise of standard deviation share times width along
// each axis (seeded, so that a run repeats).
inline CSkull WithNoise(const CSkull& skull, float share, float width, unsigned seed)
{
    CSkull out = skull;
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0, share * width);
    for (int i = 0; i < out.landmarks.GetNumberOfPoints(); ++i)
    {
        CLandmarkPoint point = out.landmarks.GetPoint(i);
        point.position = Point(point.position.x + noise(random), point.position.y + noise(random),
                               point.position.z + noise(random));
        out.landmarks.SetPointRecord(i, point);
    }
    return out;
}

// What pane A offers a retrodeformation of the skull: its dimensions (the first count of them, every one
// for -1) and the middle vertex of the midline surface they span, as the program takes them.
inline CRetrodeformationPane PaneOf(const CSkull& skull, int count = -1)
{
    CRetrodeformationPane pane;
    pane.landmarks = &skull.landmarks;
    pane.dimensions = skull.dimensions;
    if (count >= 0 && count < static_cast<int>(pane.dimensions.size()))
        pane.dimensions.resize(count);
    std::vector<Point> vertices(skull.mesh.GetVertices().begin(), skull.mesh.GetVertices().end());
    Point centroid;
    Vector axes[3];
    std::array<float, 6> extents{};
    ComputePrincipalAxes(vertices, centroid, axes[0], axes[1], axes[2], extents);
    pane.hasMiddleVertex =
        ComputeMidlineMiddleVertex(skull.landmarks, pane.dimensions, axes[1], pane.middleVertex);
    return pane;
}

// The vertices of mesh carried by m about centre (M (p - centre)), as pane C shows a result.
inline CSimplePointSet Corrected(const CMesh& mesh, const MathMatrixBase<float>& m, const Point& centre)
{
    CSimplePointSet out;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const Vector p = mesh.GetVertex(v) - centre;
        Point q;
        for (int r = 0; r < 3; ++r)
            q[r] = m.GetValue(r, 0) * p.x + m.GetValue(r, 1) * p.y + m.GetValue(r, 2) * p.z;
        out.AddPoint(q, false, 0);
    }
    return out;
}

inline CSimplePointSet VerticesOf(const CMesh& mesh)
{
    CSimplePointSet out;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        out.AddPoint(mesh.GetVertex(v), false, 0);
    return out;
}

// How far a shape is from the true one, vertex by vertex, whatever its place, turn and size: both centred
// and scaled to unit RMS radius, the shape turned onto the truth (Horn), then the RMS distance. 0 for the
// same shape; a uniform rescale or a rigid move changes nothing.
inline double ShapeDistance(const CSimplePointSet& shape, const CSimplePointSet& truth)
{
    const auto normalised = [](const CSimplePointSet& set)
    {
        CSimplePointSet out(set);
        Point centre;
        set.GetCentroid(centre);
        double squares = 0;
        for (int i = 0; i < out.GetCount(); ++i)
        {
            const Vector p = *set.GetPoint(i) - centre;
            squares += double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z;
        }
        const float scale = static_cast<float>(1 / std::sqrt(squares / set.GetCount()));
        for (int i = 0; i < out.GetCount(); ++i)
            out.SetPoint(i, Point() + (*set.GetPoint(i) - centre) * scale);
        return out;
    };
    const CSimplePointSet a = normalised(shape);
    const CSimplePointSet b = normalised(truth);
    CHornAlignment fit;
    fit.Compute(a, b);
    CSimplePointSet turned;
    fit.Transform(a, turned);
    double squares = 0;
    for (int i = 0; i < b.GetCount(); ++i)
    {
        const Vector d = *turned.GetPoint(i) - *b.GetPoint(i);
        squares += double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
    }
    return std::sqrt(squares / b.GetCount());
}

// How far the skull's shape (vertices: the scan's n, then their mirror images) is from mirror-symmetric:
// ShapeDistance between the vertices and their partners' reflections (x to -x), which a proper turn
// brings together when some plane mirrors the shape. 0 for a symmetric shape.
inline double MirrorAsymmetry(const CSimplePointSet& vertices)
{
    const int n = vertices.GetCount() / 2;
    CSimplePointSet partners;
    for (int i = 0; i < 2 * n; ++i)
    {
        Point p = *vertices.GetPoint(i < n ? n + i : i - n);
        p.x = -p.x;
        partners.AddPoint(p, false, 0);
    }
    return ShapeDistance(vertices, partners);
}

} // namespace SymmetricSkull
