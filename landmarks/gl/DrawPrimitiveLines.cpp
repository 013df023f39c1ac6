/*
 * Draws curves, patches and flexible patches as lines over the landmark points. Each public
 * function first checks its primitive, then calls BeginLines, which saves the attributes, and
 * restores them at its end. In between, curves and patches show their stored surface traces when
 * asked to and available, else Bezier lines computed from the landmarks; flexible patches join
 * their points with straight lines. A highlighted primitive also rebuilds the caller's arrow mesh
 * and passes it to DrawDirectionArrow.
 */
#include "landmarks/gl/DrawPrimitiveLines.h"

#include "landmarks/CCurve.h"
#include "landmarks/CFlexiblePatch.h"
#include "landmarks/CPatch.h"
#include "landmarks/CPrimitiveMesh.h"
#include "landmarks/CurveControlPoint.h"
#include "landmarks/EvaluatePatchPoint.h"
#include "landmarks/EvaluateQuadraticBezier.h"
#include "landmarks/gl/DrawDirectionArrow.h"

#include "toolbox/gl/DrawOrientedBox.h"
#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>

namespace
{
using Point = Toolbox::CPoint<float>;
using Ray = Toolbox::CRay<float>;

constexpr int kBezierPoints = 11;
// 21 samples bound 20 short pieces, of which every second one is drawn, giving 10 dashes.
constexpr int kMiddleSamples = 21;

void Vertex(const Point& p)
{
    glVertex3f(p.x, p.y, p.z);
}

bool IsPointIndex(int index, const std::vector<CLandmarkPoint>& points)
{
    return index >= 0 && index < static_cast<int>(points.size());
}

// Saves the attributes and sets the common line state and colour.
void BeginLines(bool highlighted, bool selectedMissing)
{
    // Each caller must match this with one glPopAttrib, so a check that may return early belongs
    // before the call to BeginLines.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    // The highlight takes precedence, so a highlighted primitive is yellow even when
    // selectedMissing is set.
    if (highlighted)
        glColor3f(1, 1, 0);
    else if (selectedMissing)
        glColor3f(0.5f, 0.5f, 0.5f);
    else
        glColor3f(0, 0.5f, 1);
    glLineWidth(3);
}

void DrawBezierStrip(const Point& a, const Point& k, const Point& c)
{
    glBegin(GL_LINE_STRIP);
    // The last step is 10 / 10, so the strip ends exactly on c and adjoining boundary lines meet.
    for (int i = 0; i < kBezierPoints; ++i)
        Vertex(EvaluateQuadraticBezier(static_cast<float>(i) / (kBezierPoints - 1), a, k, c));
    glEnd();
}

// The positions of a surface trace as a line strip, or as separate lines (every second gap open).
void DrawTrace(const std::vector<Ray>& trace, GLenum mode)
{
    // With GL_LINES the samples are taken in pairs, 0-1, 2-3 and so on; an unpaired last sample
    // draws nothing.
    glBegin(mode);
    for (const Ray& sample : trace)
        Vertex(sample.origin);
    glEnd();
}

// One empty trace is enough for false, so a patch is never drawn partly from traces and partly
// from its net.
bool HasTraces(const CPatch& patch)
{
    for (const std::vector<Ray>& trace : patch.GetProjection())
        if (trace.empty())
            return false;
    return true;
}

// The four boundary lines and, 2 wide, the two middle lines dashed, of the patch's Bezier net.
void DrawPatchNet(const CPatchControlGrid& net)
{
    auto at = [&net](int k) { return net[static_cast<std::size_t>(k)].origin; };
    // A boundary of a biquadratic patch is itself a quadratic Bezier curve of the three controls
    // on that side, so the strips need no patch evaluation. Cells 0, 3, 6 and 2, 5, 8 are two
    // opposite sides, and 0, 1, 2 and 6, 7, 8 the other two.
    DrawBezierStrip(at(0), at(3), at(6));
    DrawBezierStrip(at(2), at(5), at(8));
    DrawBezierStrip(at(0), at(1), at(2));
    DrawBezierStrip(at(6), at(7), at(8));
    glLineWidth(2);
    glBegin(GL_LINES);
    // Steps of 2 leave the gaps: the dashes cover 0 to 0.05, 0.1 to 0.15 and so on up to 0.9 to
    // 0.95. The middle lines depend on all nine controls, hence EvaluatePatchPoint.
    for (int i = 0; i + 1 < kMiddleSamples; i += 2)
        for (int j = i; j <= i + 1; ++j)
            Vertex(EvaluatePatchPoint(static_cast<float>(j) / (kMiddleSamples - 1), 0.5f, net).origin);
    for (int i = 0; i + 1 < kMiddleSamples; i += 2)
        for (int j = i; j <= i + 1; ++j)
            Vertex(EvaluatePatchPoint(0.5f, static_cast<float>(j) / (kMiddleSamples - 1), net).origin);
    glEnd();
}

void DrawBoxAt(const CLandmarkPoint& p, float size, float r, float g, float b)
{
    // The boxes are coloured by material, so lighting must be on again; BeginLines turned it off.
    SetMaterial(r, g, b, 1, 0.2f, 50);
    DrawOrientedBox(Ray(p.position, p.normal), size, size, size, -1);
}
} // namespace

void DrawCurve(const CCurve& curve, float s, const std::vector<CLandmarkPoint>& points, bool highlighted,
               bool reversed, bool ontoSurface, bool selectedMissing, CPrimitiveMesh& arrow)
{
    if (!curve.IsComplete())
        return;
    // The indices are checked against the points passed in, which need not be as many as when the
    // curve was set up.
    for (int k = 0; k < 3; ++k)
        if (!IsPointIndex(curve.GetPointIndex(k), points))
            return;
    const CLandmarkPoint& a = points[curve.GetPointIndex(0)];
    const CLandmarkPoint& m = points[curve.GetPointIndex(1)];
    const CLandmarkPoint& c = points[curve.GetPointIndex(2)];
    // The curve passes through the middle landmark, so the Bezier control generally lies
    // elsewhere.
    const Point control = CurveControlPoint(a.position, m.position, c.position);

    BeginLines(highlighted, selectedMissing);
    // A curve without a stored projection falls back to the plain Bezier strip.
    if (ontoSurface && !curve.GetProjection().empty())
        DrawTrace(curve.GetProjection(), GL_LINE_STRIP);
    else
        DrawBezierStrip(a.position, control, c.position);

    if (highlighted)
    {
        glEnable(GL_LIGHTING);
        const float size = 1.1f * s;
        const float red[3] = {1, 0, 0}, green[3] = {127 / 255.0f, 225 / 255.0f, 0};
        // Red marks the landmark where the arrow starts and green the one where it ends. Reversing
        // swaps the colours here and the ends passed to BuildCurveArrow below; change both
        // together.
        const float* startColour = reversed ? green : red;
        const float* endColour = reversed ? red : green;
        DrawBoxAt(a, size, startColour[0], startColour[1], startColour[2]);
        DrawBoxAt(m, size, 1, 1, 1);
        DrawBoxAt(c, size, endColour[0], endColour[1], endColour[2]);
        const Ray start(a.position, a.normal), end(c.position, c.normal);
        // The arrow gets the Bezier control and not the middle landmark, so that it follows the
        // strip drawn above.
        const Ray middle(control, CurveControlPoint(a.normal, m.normal, c.normal));
        if (reversed ? arrow.BuildCurveArrow(end, middle, start, size)
                     : arrow.BuildCurveArrow(start, middle, end, size))
            DrawDirectionArrow(arrow, true);
    }
    glPopAttrib();
}

void DrawPatch(const CPatch& patch, float /*s*/, const std::vector<CLandmarkPoint>& points, bool highlighted,
               bool flipped, int rotation, bool ontoSurface, bool selectedMissing, CPrimitiveMesh& arrow)
{
    CPatchControlGrid net;
    // This net carries the caller's flip and rotation and also serves as a check: without it
    // nothing is drawn, not even the traces.
    if (!patch.IsComplete() || !patch.BuildControlGrid(points, flipped, rotation, net))
        return;

    BeginLines(highlighted, selectedMissing);
    if (ontoSurface && HasTraces(patch))
    {
        // First column, last column, first row, last row, then the middle row and column.
        const auto& traces = patch.GetProjection();
        for (std::size_t k = 0; k < 4; ++k)
            DrawTrace(traces[k], GL_LINE_STRIP);
        // Unlike the middle lines of DrawPatchNet, these dashes keep the width of 3 from
        // BeginLines.
        DrawTrace(traces[4], GL_LINES);
        DrawTrace(traces[5], GL_LINES);
    }
    else
        DrawPatchNet(net);

    if (highlighted)
    {
        glEnable(GL_LIGHTING);
        CPatchControlGrid grid;
        // Built again without flip and rotation, so the arrow depends on the patch's own points
        // and stays put when the caller turns the net.
        if (patch.BuildControlGrid(points, false, 0, grid) && arrow.BuildOnPatch(grid))
            DrawDirectionArrow(arrow, true);
    }
    glPopAttrib();
}

void DrawFlexiblePatch(const CFlexiblePatch& patch, const std::vector<CLandmarkPoint>& points,
                       bool highlighted, bool grey, CPrimitiveMesh& arrow)
{
    if (!patch.IsComplete())
        return;
    const int rows = patch.GetRows(), columns = patch.GetColumns();
    // An index outside points gives the origin instead of reading past the end of the vector.
    auto position = [&](int row, int column)
    {
        const int index = patch.GetPointIndex(row, column);
        return IsPointIndex(index, points) ? points[index].position : Point(0, 0, 0);
    };
    BeginLines(highlighted, grey);
    for (int column = 0; column < columns; ++column)
    {
        int set = 0;
        for (int row = 0; row < rows; ++row)
            set += patch.IsCellSet(row, column) ? 1 : 0;
        // A column with three or more set cells is drawn 3 wide, one with fewer only 1 wide. The
        // width must be chosen before glBegin, since GL does not accept glLineWidth between
        // glBegin and glEnd.
        glLineWidth(set >= 3 ? 3 : 1);
        glBegin(GL_LINE_STRIP);
        for (int row = 0; row < rows; ++row)
            Vertex(position(row, column));
        glEnd();
    }
    // The same rule across the rows; a cell therefore counts once for its column and once for its
    // row.
    for (int row = 0; row < rows; ++row)
    {
        int set = 0;
        for (int column = 0; column < columns; ++column)
            set += patch.IsCellSet(row, column) ? 1 : 0;
        glLineWidth(set >= 3 ? 3 : 1);
        glBegin(GL_LINE_STRIP);
        for (int column = 0; column < columns; ++column)
            Vertex(position(row, column));
        glEnd();
    }
    if (highlighted)
    {
        CPatchControlGrid grid;
        // The arrow appears only when both steps succeed; otherwise the highlight is just the
        // yellow lines.
        if (patch.BuildControlGrid(points, grid) && arrow.BuildOnPatch(grid))
            DrawDirectionArrow(arrow, true);
    }
    glPopAttrib();
}
