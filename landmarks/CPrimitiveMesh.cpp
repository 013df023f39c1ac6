#include "landmarks/CPrimitiveMesh.h"

#include "landmarks/EvaluateQuadraticBezier.h"

namespace
{
constexpr int kVertexCount = 39;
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
        const float w = static_cast<float>(c - 15) / 8.0f;
        lower = 12.0f * w + 3.0f * (1 - w);
        upper = 3.0f * w + 12.0f * (1 - w);
        return;
    }
    lower = upper = 7.5f;
}
} // namespace

bool CPrimitiveMesh::BuildCurveArrow(const Toolbox::CRay<float>& start, const Toolbox::CRay<float>& control,
                                     const Toolbox::CRay<float>& end, float size)
{
    Allocate(kVertexCount, kTriangleCount);
    for (int c = 0; c <= 19; ++c)
    {
        const float t = static_cast<float>(c <= 15 ? c : c - 1) / 18.0f;
        const Toolbox::CPoint<float> p = EvaluateQuadraticBezier(t, start.origin, control.origin, end.origin);
        Toolbox::CVector<float> d =
            EvaluateQuadraticBezier(t, start.direction, control.direction, end.direction);
        d.Normalize();
        float lower = 0, upper = 0;
        SectionHeights(c, lower, upper);
        GetVertex(2 * c) = p + d * (lower * size);
        if (c < 19)
            GetVertex(2 * c + 1) = p + d * (upper * size);
    }
    auto setTriangle = [this](int index, int a, int b, int c)
    {
        TRI& triangle = GetTriangle(index);
        triangle.SetCorner(0, &GetKnot(a));
        triangle.SetCorner(1, &GetKnot(b));
        triangle.SetCorner(2, &GetKnot(c));
    };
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
