/*
 * Draws the reference plane through four landmark points as a circle, two ticked staffs, two
 * spheres and a fading sheet. DrawBasePlane first collects the corners and has
 * ComputeReferencePlaneSheet lay out the geometry; the helpers then only read that sheet. The
 * checks come before the first GL call, so a failure leaves the GL state and the caller's staffs
 * untouched.
 */
#include "landmarks/gl/DrawBasePlane.h"

#include "landmarks/ReferencePlaneSheet.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <memory>

namespace
{
using Point = Toolbox::CPoint<float>;

constexpr int kSheetSize = 100;
constexpr int kCirclePoints = 100;
constexpr int kTicks = 21;
constexpr float kGrey = 0.25f;
constexpr float kLineAlpha = 0.75f;

void Vertex(const Point& p)
{
    glVertex3f(p.x, p.y, p.z);
}

void DrawStaffs(const CReferencePlaneSheet& sheet)
{
    glBegin(GL_LINES);
    for (const auto& staff : sheet.staffs)
    {
        Vertex(staff.start);
        Vertex(staff.end);
    }
    // Each arm is 2 percent of the circle's radius, so a tick cross spans 4 percent of it.
    const float tick = 0.02f * sheet.circleRadius;
    for (const auto& staff : sheet.staffs)
        for (int j = 0; j < kTicks; ++j)
        {
            // j = 0 lies at the staff's end, j = 10 halfway and j = 20 at its start, so both ends
            // carry a tick.
            const Point q = staff.end + (staff.start - staff.end) * (static_cast<float>(j) / (kTicks - 1));
            Vertex(q + sheet.v * tick);
            Vertex(q - sheet.v * tick);
            Vertex(q + sheet.u * tick);
            Vertex(q - sheet.u * tick);
        }
    glEnd();
}

void DrawSphereAt(const Point& p, float radius)
{
    // A failed allocation leaves out the sphere only; the rest of the plane is still drawn.
    GLUquadric* quadric = gluNewQuadric();
    if (!quadric)
        return;
    glPushMatrix();
    glTranslatef(p.x, p.y, p.z);
    gluSphere(quadric, radius, 10, 10);
    glPopMatrix();
    gluDeleteQuadric(quadric);
}

void DrawSheet(const CReferencePlaneSheet& sheet)
{
    std::vector<Point> grid(kSheetSize * kSheetSize);
    std::vector<float> alpha(grid.size());
    for (int i = 0; i < kSheetSize; ++i)
        for (int k = 0; k < kSheetSize; ++k)
        {
            // Runs from -0.5 at i = 0 to 0.5 at i = 99, which centres the sheet before the shift
            // is added.
            const float fi = static_cast<float>(i) / (kSheetSize - 1) - 0.5f;
            const float fk = static_cast<float>(k) / (kSheetSize - 1) - 0.5f;
            const Point p = sheet.centre + sheet.v * (sheet.height * fi) + sheet.u * (sheet.width * fk) + sheet.shift;
            // The distance is taken from the centre without the shift, so shifting the sheet also
            // changes its opacity. The clamp keeps points beyond fadeRadius at 0.
            const float fade = std::clamp(1 - p.Distance(sheet.centre) / sheet.fadeRadius, 0.0f, 1.0f);
            grid[i * kSheetSize + k] = p;
            // Squaring makes the fade steeper near the centre: half way to fadeRadius the alpha is
            // 0.25.
            alpha[i * kSheetSize + k] = fade * fade;
        }
    auto corner = [&](int i, int k)
    {
        glColor4f(kGrey, kGrey, kGrey, alpha[i * kSheetSize + k]);
        Vertex(grid[i * kSheetSize + k]);
    };
    glBegin(GL_TRIANGLES);
    for (int i = 0; i + 1 < kSheetSize; ++i)
        for (int k = 0; k + 1 < kSheetSize; ++k)
        {
            // Both triangles of a cell share the diagonal from (i + 1, k) to (i, k + 1) and are
            // wound the same way.
            corner(i, k), corner(i + 1, k), corner(i, k + 1);
            corner(i + 1, k), corner(i + 1, k + 1), corner(i, k + 1);
        }
    glEnd();
}
} // namespace

bool DrawBasePlane(const CBasePlane& plane, int orientation, float glyphSize,
                   const std::vector<CLandmarkPoint>& points, float offset,
                   std::array<CBasePlane::CSegment, 2>& staffs)
{
    CBasePlane::CCorners corners;
    for (int k = 0; k < 4; ++k)
    {
        const int index = plane.GetPointIndex(k);
        if (index < 0 || index >= static_cast<int>(points.size()))
            return false;
        corners[k] = points[index].position;
    }
    CReferencePlaneSheet sheet;
    if (!ComputeReferencePlaneSheet(corners, orientation, offset, sheet))
        return false;
    staffs = sheet.staffs;

    glNormal3f(sheet.normal.x, sheet.normal.y, sheet.normal.z);
    glLineWidth(2);
    glColor4f(kGrey, kGrey, kGrey, kLineAlpha);
    glBegin(GL_LINE_STRIP);
    for (int j = 0; j < kCirclePoints; ++j)
        Vertex(ReferencePlaneCirclePoint(sheet, j));
    glEnd();
    DrawStaffs(sheet);
    DrawSphereAt(sheet.circleStart, 2 * glyphSize);
    DrawSphereAt(sheet.circleMiddle, 2 * glyphSize);
    // Drawn last, so that the translucent sheet blends with the lines and spheres already in the
    // frame buffer.
    DrawSheet(sheet);
    return true;
}
