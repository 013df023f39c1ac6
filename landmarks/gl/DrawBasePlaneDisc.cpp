/*
 * Refreshes the base plane of a landmark set and draws it, either in full for the active tool or
 * as mere corner markers. The corners come out of UpdateBasePlane first, and everything after that
 * uses the same geometry. Because of that call, drawing also writes the corners into the set,
 * which is why the set is not const.
 */
#include "landmarks/gl/DrawBasePlaneDisc.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CTwoDimensionalArrayNoInit.h"
#include "landmarks/UpdateBasePlane.h"
#include "landmarks/gl/DrawArrowAt.h"
#include "landmarks/gl/DrawVertex.h"

#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace
{
using Point = Toolbox::CPoint<float>;

constexpr int kGridLines = 11;

void SetPlaneMaterial()
{
    SetMaterial(0.2f, 0.6f, 0.75f, 1.0f, 0.2f, 50.0f);
}

Point Blend(const Point& a, const Point& b, float f)
{
    return a + (b - a) * f;
}

// The outline, then the grid's inner rows and columns (the border ones are the outline).
void DrawOutlineAndGrid(const CBasePlane::CCorners& c)
{
    glLineWidth(3);
    // Corners 0 and 1 share one side and 2 and 3 the opposite one, so this order walks round the
    // quadrilateral; 0, 1, 2, 3 would cross it diagonally.
    glBegin(GL_LINE_STRIP);
    for (int k : {0, 2, 3, 1, 0})
        DrawVertex(c[k]);
    glEnd();
    glLineWidth(2);
    CTwoDimensionalArrayNoInit<Point> grid;
    grid.Allocate(kGridLines, kGridLines);
    for (int i = 0; i < kGridLines; ++i)
    {
        const float f = static_cast<float>(i) / (kGridLines - 1);
        // a runs along the side from corner 1 to 0 and b along the side from 3 to 2. The inner
        // loop joins them, so grid (0, 0) is corner 3, (0, 10) corner 1, (10, 0) corner 2 and (10,
        // 10) corner 0.
        const Point a = Blend(c[1], c[0], f), b = Blend(c[3], c[2], f);
        for (int j = 0; j < kGridLines; ++j)
            grid.At(i, j) = Blend(b, a, static_cast<float>(j) / (kGridLines - 1));
    }
    for (int i = 1; i + 1 < kGridLines; ++i)
    {
        glBegin(GL_LINE_STRIP);
        for (int j = 0; j < kGridLines; ++j)
            DrawVertex(grid.At(i, j));
        glEnd();
    }
    for (int j = 1; j + 1 < kGridLines; ++j)
    {
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < kGridLines; ++i)
            DrawVertex(grid.At(i, j));
        glEnd();
    }
}

// Only a translation is applied, so the ring keeps the model's x-y orientation however the plane
// is tilted.
void DrawAt(const Point& position, GLUquadric* quadric, bool sphere, float radius)
{
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    if (sphere)
        gluSphere(quadric, radius, 10, 10);
    else
        gluDisk(quadric, radius, 2 * radius, 15, 3);
    glPopMatrix();
}
} // namespace

void DrawBasePlaneDisc(CLandmarkData& set, const CBasePlaneFrame& frame, float radius, int highlightedCorner,
                       bool full)
{
    CBasePlaneGeometry geometry;
    UpdateBasePlane(set, frame, geometry);
    const CBasePlane::CCorners& c = geometry.corners;

    SetPlaneMaterial();
    glNormal3f(geometry.normal.x, geometry.normal.y, geometry.normal.z);
    if (full)
    {
        DrawOutlineAndGrid(c);
        // The normal has unit length, so the factor is the arrow's length. Its foot stays at the
        // frame's origin even when points have moved the corners, while the next arrow starts from
        // the moved side.
        DrawArrowAt(Toolbox::CRay<float>(frame.origin, geometry.normal * (2 * frame.box[5])), 2 * radius);
        DrawArrowAt(Toolbox::CRay<float>(Blend(c[0], c[1], 0.5f), geometry.inPlane * frame.box[1]),
                    2 * radius);
    }

    GLUquadric* quadric = gluNewQuadric();
    // Without a quadric the markers are left out; the outline, grid and arrows are already drawn.
    if (!quadric)
        return;
    for (int k = 0; k < 4; ++k)
    {
        // Outside the tool a corner without a point index gets no marker.
        if (!full && set.GetBasePlane().GetPointIndex(k) == -1)
            continue;
        if (k == highlightedCorner)
            SetMaterial(0.75f, 0.6f, 0.2f, 1.0f, 0.2f, 50.0f);
        else
            SetMaterial(0.2f, 0.6f, 0.75f, 1.0f, 0.2f, 50.0f);
        DrawAt(c[k], quadric, true, radius);
    }
    if (full)
    {
        // A saturated red that stays red on the unlit side as well.
        SetMaterial(200.0f, 0.0f, 0.0f, 1.0f, 0.2f, 50.0f);
        // A second pass, so the ring material is set once; a corner without a point then shows
        // both sphere and ring.
        for (int k = 0; k < 4; ++k)
        {
            if (!geometry.fromPoint[k])
                DrawAt(c[k], quadric, false, radius);
        }
    }
    gluDeleteQuadric(quadric);
}
