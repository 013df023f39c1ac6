/*
 * Builds the arrow glyphs of curves and patches as triangle meshes with a border loop. Both
 * builders allocate, place the vertices, join them into triangles, list the outline and then run
 * the mesh update, whose answer they return. Vertices come in pairs, even numbers on one edge and
 * odd on the other, up to a single tip vertex. The triangle tables and outline loops depend on
 * this numbering, so they must change together with the vertex counts.
 */
#include "landmarks/CPrimitiveMesh.h"

#include "landmarks/EvaluatePatchPoint.h"
#include "landmarks/EvaluateQuadraticBezier.h"

#include <cmath>

namespace
{
// 19 cross-sections of two vertices and the tip.
constexpr int kVertexCount = 39;
// 15 ribbon steps of two triangles and 7 for the head.
constexpr int kTriangleCount = 37;
// The head's triangles, vertex numbers counted from 30.
constexpr int kHeadTriangles[7][3] = {{5, 1, 3}, {5, 0, 1}, {5, 4, 0}, {4, 2, 0},
                                      {7, 4, 5}, {7, 6, 4}, {8, 6, 7}};

// Heights (in units of size) of the two vertices of cross-section c above the curve; the tip (c = 19)
// has one.
void SectionHeights(int c, float& lower, float& upper)
{
    if (c <= 15)
    {
        lower = 6.0f;
        upper = 9.0f;
        return;
    }
    if (c <= 18)
    {
        // The head narrows linearly towards the tip: c = 16 gives w = 1/8 and heights 4.125 and
        // 10.875, c = 18 gives 6.375 and 8.625. At w = 1/2 both would meet at 7.5, the height of
        // the tip.
        const float w = static_cast<float>(c - 15) / 8.0f;
        lower = 12.0f * w + 3.0f * (1 - w);
        upper = 3.0f * w + 12.0f * (1 - w);
        return;
    }
    lower = upper = 7.5f;
}

// 31 band sections of two vertices and 7 head vertices.
constexpr int kPatchArrowVertices = 69;
constexpr int kPatchArrowTriangles = 67;
constexpr int kPatchBandSteps = 30;
// The patch arrow's head vertices 62 to 68: angle and radius factor (of 0.5).
constexpr float kPatchHead[7][2] = {{3.1415f, 0.2833f},      {3.1415f, 0.8833f},      {3.3507237f, 0.3829167f},
                                    {3.3507237f, 0.7825167f}, {3.559948f, 0.4828167f}, {3.559948f, 0.6826167f},
                                    {3.7698f, 0.5833f}};
constexpr int kPatchHeadTriangles[7][3] = {{65, 61, 63}, {65, 60, 61}, {65, 64, 60}, {64, 62, 60},
                                           {67, 64, 65}, {67, 66, 64}, {68, 66, 67}};

// The point at radius q and angle t of the arrow's plane layout.
void PolarToPlane(float q, float t, float& x, float& y)
{
    // Angle 0 points along +y and growing angles turn towards +x.
    x = q * std::sin(t);
    y = q * std::cos(t);
}
} // namespace

void CPrimitiveMesh::SetTriangleCorners(int index, int a, int b, int c)
{
    TRI& triangle = GetTriangle(index);
    // The corners are addresses of this mesh's knots, so Allocate must have run first.
    triangle.SetCorner(0, &GetKnot(a));
    triangle.SetCorner(1, &GetKnot(b));
    triangle.SetCorner(2, &GetKnot(c));
}

bool CPrimitiveMesh::BuildOnPatch(const CPatchControlGrid& grid)
{
    Allocate(kPatchArrowVertices, kPatchArrowTriangles);
    auto place = [&](int vertex, float q, float t)
    {
        float x = 0, y = 0;
        PolarToPlane(q, t, x, y);
        const Toolbox::CRay<float> surface = EvaluatePatchPoint(x + 0.5f, y + 0.5f, grid);
        GetVertex(vertex) = surface.origin - surface.direction * 0.0005f;
    };
    for (int i = 0; i <= kPatchBandSteps; ++i)
    {
        const float t = static_cast<float>(i) / kPatchBandSteps * 3.926875f - 0.785375f;
        place(2 * i, 0.5f * 0.5f, t);
        place(2 * i + 1, 0.5f * 0.6666f, t);
    }
    // The head starts at the angle where the band ends, but spans radii 0.14165 to 0.44165 and
    // narrows to the tip at 0.29165, midway across the band.
    for (int h = 0; h < 7; ++h)
        place(62 + h, 0.5f * kPatchHead[h][1], kPatchHead[h][0]);

    int next = 0;
    for (int k = 0; k < kPatchBandSteps; ++k)
    {
        SetTriangleCorners(next++, 2 * k, 2 * k + 1, 2 * k + 3);
        SetTriangleCorners(next++, 2 * k, 2 * k + 3, 2 * k + 2);
    }
    for (const auto& head : kPatchHeadTriangles)
        SetTriangleCorners(next++, head[0], head[1], head[2]);

    outline.clear();
    for (int v = 0; v <= 60; v += 2)
        outline.push_back(v);
    for (int v : {60, 62, 64, 66, 68, 67, 65, 63, 61})
        outline.push_back(v);
    for (int v = 61; v >= 1; v -= 2)
        outline.push_back(v);
    outline.push_back(0);
    return Update(CProgressManager());
}

bool CPrimitiveMesh::BuildCurveArrow(const Toolbox::CRay<float>& start, const Toolbox::CRay<float>& control,
                                     const Toolbox::CRay<float>& end, float size)
{
    Allocate(kVertexCount, kTriangleCount);
    for (int c = 0; c <= 19; ++c)
    {
        // Sections 15 and 16 share t = 15/18, so the ribbon widens into the head at one place on
        // the curve; section 19 reaches t = 1.
        const float t = static_cast<float>(c <= 15 ? c : c - 1) / 18.0f;
        const Toolbox::CPoint<float> p = EvaluateQuadraticBezier(t, start.origin, control.origin, end.origin);
        Toolbox::CVector<float> d =
            EvaluateQuadraticBezier(t, start.direction, control.direction, end.direction);
        // Blended directions need not have unit length; without this the heights would vary along
        // the curve.
        d.Normalize();
        float lower = 0, upper = 0;
        SectionHeights(c, lower, upper);
        GetVertex(2 * c) = p + d * (lower * size);
        if (c < 19)
            GetVertex(2 * c + 1) = p + d * (upper * size);
    }
    auto setTriangle = [this](int index, int a, int b, int c) { SetTriangleCorners(index, a, b, c); };
    int next = 0;
    for (int i = 3; i <= 31; i += 2)
    {
        setTriangle(next++, i - 3, i - 2, i);
        setTriangle(next++, i - 3, i, i - 1);
    }
    for (const auto& head : kHeadTriangles)
        setTriangle(next++, 30 + head[0], 30 + head[1], 30 + head[2]);

    outline.clear();
    for (int v = 0; v <= 30; v += 2)
        outline.push_back(v);
    for (int v : {32, 34, 36, 38, 37, 35, 33})
        outline.push_back(v);
    for (int v = 31; v >= 1; v -= 2)
        outline.push_back(v);
    outline.push_back(0);
    return Update(CProgressManager());
}
