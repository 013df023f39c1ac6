/*
 * Draws the parts of one landmark set in the current GL context: point boxes, single-point
 * cylinders, curves and patches, normals and dimensions. Each public step returns at once when its
 * display bit is clear, and otherwise holds a CLandmarkDrawState for its scope, so materials and
 * modes set in one step do not reach the next. The highlight pointer splits the paths: null gives
 * the plain colours and sizes, while a record brings in selection, highlights and edit mode.
 * Missing landmarks are left out unless selected, by the tests in PointShown and PrimitiveShown.
 * Dimensions also append to a label list that the caller owns.
 */
#include "editor/ui/panes/LandmarkSetDrawing.h"

#include "landmarks/DimensionLayout.h"

#include "editor/CHighlightRecord.h"
#include "editor/DisplayFlags.h"
#include "editor/ui/panes/CRegistrationWindow.h"
#include "toolbox/CLabelledVector.h"
#include "views/RenderLabelledVectors.h"
#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveMesh.h"
#include "landmarks/DimensionLayout.h"
#include "landmarks/gl/DrawDimension.h"
#include "landmarks/gl/DrawPrimitiveLines.h"
#include "toolbox/gl/DrawArrow.h"
#include "toolbox/gl/DrawOrientedBox.h"
#include "toolbox/gl/RotateGLToVector.h"
#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace
{
constexpr float kBlue[3] = {0.0f, 127.0f / 255.0f, 1.0f};

void Material(float r, float g, float b)
{
    SetMaterial(r, g, b, 1.0f, 0.2f, 50.0f);
}

void Blue()
{
    Material(kBlue[0], kBlue[1], kBlue[2]);
}

bool PointShown(const CLandmarkPoint& point)
{
    return !point.missing || point.selected;
}

// Complete, and without missing points unless they are selected.
template <typename Missing, typename SelectedMissing>
bool PrimitiveShown(bool complete, Missing missing, SelectedMissing selectedMissing)
{
    // The two lookups are callables so that they run only when needed: missing() only for a
    // complete primitive, selectedMissing() only for one with a missing point.
    return complete && (!missing() || selectedMissing());
}

// A zero vector comes back unchanged, which avoids dividing by zero; (0, 3, 4) becomes (0, 0.6,
// 0.8).
Toolbox::CVector<float> Normalised(Toolbox::CVector<float> n)
{
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return length > 0.0f ? n * (1.0f / length) : n;
}

// The material and size of point i in a mesh pane: edit-mode colours for the selection and the
// highlighted single point, blue-grey (grey in mode 4) when selected and missing.
float MeshPaneBoxMaterial(const CLandmarkSetDrawing& d, int i, float f)
{
    // The highlight record is dereferenced unchecked, so callers must have ruled out null, as
    // DrawLandmarkBoxes does.
    const CHighlightRecord& h = *d.highlight;
    const CLandmarkData& data = d.data;
    const float s = d.glyphSize;
    const std::vector<int>& selected = h.selectedPoints;
    const CSingleLandmarkPoint& single = data.GetSinglePoint(h.highlightedSinglePoint);
    // -1 equals no loop index, so an incomplete single point highlights nothing.
    const int highlightedPoint = single.IsComplete() ? single.GetPointIndex() : -1;
    const bool greyed = data.GetPoint(i).IsSelectedMissing();
    // The order of these tests sets the priority. In mode 4 a selected point turns yellow and
    // grows by a tenth but keeps its factor f: a flexible-patch point with f = 0.3 is drawn at
    // 0.33 glyph sizes.
    if (d.editMode == 4 && h.IsSelected(i))
    {
        Material(1.0f, 1.0f, 0.0f);
        return 1.1f * f * s;
    }
    // The first selected point and the highlighted single point are red in mode 1. The size leaves
    // out f, so even a small flexible-patch point grows to 1.1 glyph sizes.
    if (d.editMode == 1 && (i == highlightedPoint || (!selected.empty() && selected[0] == i)))
    {
        greyed ? CRegistrationWindow::SetRoseMaterial() : Material(1.0f, 0.0f, 0.0f);
        return 1.1f * s;
    }
    // The second selected point is white, unless it is also the highlighted single point, which
    // the test above has already made red.
    if (d.editMode == 1 && selected.size() > 1 && selected[1] == i)
    {
        greyed ? CRegistrationWindow::SetLightGreyMaterial() : Material(1.0f, 1.0f, 1.0f);
        return 1.1f * s;
    }
    if (d.editMode == 4)
        greyed ? CRegistrationWindow::SetGreyMaterial() : Blue();
    else
        greyed ? CRegistrationWindow::SetBlueGreyMaterial() : Blue();
    return f * s;
}

// i indexes the single points and p the landmark point it refers to; the record is asked about
// both. Red for the highlighted single point wins over yellow for a selected or otherwise
// highlighted one.
void SinglePointMaterial(const CLandmarkSetDrawing& d, int i, int p)
{
    const bool selectedMissing = d.data.IsSinglePointSelectedMissing(i);
    if (d.highlight == nullptr)
        selectedMissing ? CRegistrationWindow::SetGreyMaterial() : Blue();
    else if (i == d.highlight->highlightedSinglePoint)
        Material(1.0f, 0.0f, 0.0f);
    else if (d.highlight->IsSelected(p) || d.highlight->IsSinglePointHighlighted(i))
        Material(1.0f, 1.0f, 0.0f);
    else
        selectedMissing ? CRegistrationWindow::SetBlueGreyMaterial() : Blue();
}

// A closed cylinder across the surface, centred on the point.
void DrawCylinder(GLUquadric* quadric, const CLandmarkPoint& point, float radius, float length)
{
    glPushMatrix();
    glTranslatef(point.position.x, point.position.y, point.position.z);
    // GL applies these transforms to the shape in reverse order: gluCylinder builds along z from 0
    // to length, the shift by half the length centres it, the quarter turn about y lays z onto x,
    // and only then does the turn to the normal act.
    RotateGLToVector(point.normal);
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, -length / 2);
    gluCylinder(quadric, radius, radius, length, 15, 3);
    // A disk's normals point along +z, so the lower cap is flipped to face out of the cylinder.
    // The orientation must be set back for the upper cap and for the next cylinder, which uses the
    // same quadric.
    gluQuadricOrientation(quadric, GLU_INSIDE);
    gluDisk(quadric, 0.0, radius, 15, 3);
    gluQuadricOrientation(quadric, GLU_OUTSIDE);
    glTranslatef(0.0f, 0.0f, length);
    gluDisk(quadric, 0.0, radius, 15, 3);
    glPopMatrix();
}
} // namespace

CLandmarkDrawState::CLandmarkDrawState(std::uint32_t flags)
{
    // Pushed before the matrix mode changes, so that the caller's matrix mode is saved too.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, (flags & DisplayFlags::kWire) != 0 ? GL_LINE : GL_FILL);
    glEnable(GL_LIGHTING);
}

CLandmarkDrawState::~CLandmarkDrawState()
{
    // Drawing in between may have changed the matrix mode, so it is set again. The matrix is
    // popped before the attributes because glPopAttrib brings back the caller's mode, which may
    // name another stack.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void DrawLandmarkBoxes(const CLandmarkSetDrawing& d)
{
    if ((d.flags & DisplayFlags::kKnots) == 0)
        return;
    CLandmarkDrawState state(d.flags);
    CLandmarkData& data = d.data;
    for (int i = 0; i < data.GetNumberOfPoints(); ++i)
    {
        const CLandmarkPoint& point = data.GetPoint(i);
        if (!PointShown(point))
            continue;
        float size = d.glyphSize;
        if (d.highlight == nullptr)
            point.IsSelectedMissing() ? CRegistrationWindow::SetGreyMaterial() : Blue();
        else
        {
            // Flexible-patch points: control points full size, set points smaller, the rest small.
            bool set = false;
            bool control = false;
            const float f = data.GetFlexiblePatchPointFlags(i, set, control) ? (control ? 1.0f
                                                                                : set   ? 0.8f
                                                                                        : 0.3f)
                                                                             : 1.0f;
            // Sets the material as well as returning the size, so it must run before the box is
            // drawn. At glyph size 2, unselected points come out at 2 for control points, 1.6 for
            // set points and 0.6 for the rest of a flexible patch.
            size = MeshPaneBoxMaterial(d, i, f);
        }
        DrawOrientedBox(Toolbox::CRay<float>(point.position, point.normal), size, size, size, -1.0f);
    }
}

void DrawSinglePointCylinders(const CLandmarkSetDrawing& d)
{
    if ((d.flags & DisplayFlags::kKnots) == 0)
        return;
    const CLandmarkData& data = d.data;
    CLandmarkDrawState state(d.flags);
    // Cylinders stay solid even when the wire flag made the draw state choose lines.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_FLAT);
    glEnable(GL_DEPTH_TEST);
    const float s = d.glyphSize;
    GLUquadric* quadric = gluNewQuadric();
    for (int i = 0; i < data.GetNumberOfSinglePoints(); ++i)
    {
        const CSingleLandmarkPoint& single = data.GetSinglePoint(i);
        const int p = single.GetPointIndex();
        // The index is checked against the point list before GetPoint(p) is reached below.
        // Completeness is settled here too, hence the plain true passed to PrimitiveShown.
        if (!single.IsComplete() || p < 0 || p >= data.GetNumberOfPoints() ||
            !PrimitiveShown(
                true, [&] { return data.IsSinglePointMissing(i); },
                [&] { return data.IsSinglePointSelectedMissing(i); }))
            continue;
        SinglePointMaterial(d, i, p);
        // Radius 0.8 and length 0.5 glyph sizes: a flat disc, 3.2 across and 1 thick at glyph size
        // 2.
        DrawCylinder(quadric, data.GetPoint(p), 0.8f * s, 0.5f * s);
    }
    gluDeleteQuadric(quadric);
}

void DrawLandmarkCurvesAndPatches(const CLandmarkSetDrawing& d)
{
    if ((d.flags & DisplayFlags::kCurvesAndPatches) == 0)
        return;
    const CLandmarkData& data = d.data;
    // Stands in for a null record so that the loops need no null tests; it must live as long as
    // the reference h.
    const CHighlightRecord none;
    const CHighlightRecord& h = d.highlight != nullptr ? *d.highlight : none;
    CLandmarkDrawState state(d.flags);
    const float s = d.glyphSize;
    const bool onto = d.search != nullptr && (d.flags & DisplayFlags::kOntoSurface) != 0;
    // Traces are brought up to date before the loops, which pass onto to the curve and patch
    // drawing.
    if (onto)
        d.data.UpdateSurfaceTraces(*d.search, d.sizeScale);
    const std::vector<CLandmarkPoint>& points = data.GetPoints();
    CPrimitiveMesh arrow;
    for (int i = 0; i < data.GetNumberOfCurves(); ++i)
    {
        const bool selectedMissing = data.CurveHasSelectedMissingPoint(i);
        if (!PrimitiveShown(
                data.GetCurve(i).IsComplete(), [&] { return data.CurveHasMissingPoint(i); },
                [&] { return selectedMissing; }))
            continue;
        // The record holds one reversed flag for curves, so it is applied only to a highlighted
        // curve; the patch loop treats flip and rotation the same way.
        const bool highlighted = h.IsCurveHighlighted(i);
        DrawCurve(data.GetCurve(i), s, points, highlighted, highlighted && h.highlightedCurveReversed, onto,
                  selectedMissing, arrow);
    }
    for (int i = 0; i < data.GetNumberOfPatches(); ++i)
    {
        const bool selectedMissing = data.PatchHasSelectedMissingPoint(i);
        if (!PrimitiveShown(
                data.GetPatch(i).IsComplete(), [&] { return data.PatchHasMissingPoint(i); },
                [&] { return selectedMissing; }))
            continue;
        const bool highlighted = h.IsPatchHighlighted(i);
        // A negative rotation counts as none: -1 becomes 0.
        DrawPatch(data.GetPatch(i), s, points, highlighted, highlighted && h.highlightedPatchFlipped,
                  highlighted ? std::max(h.highlightedPatchRotation, 0) : 0, onto, selectedMissing, arrow);
    }
    for (int i = 0; i < data.GetNumberOfFlexiblePatches(); ++i)
    {
        const bool selectedMissing = data.FlexiblePatchHasSelectedMissingPoint(i);
        if (!PrimitiveShown(
                data.GetFlexiblePatch(i).IsComplete(), [&] { return data.FlexiblePatchHasMissingPoint(i); },
                [&] { return selectedMissing; }))
            continue;
        // Flexible patches are given neither the glyph size nor onto, so the onto-surface bit does
        // not change how they are drawn.
        DrawFlexiblePatch(data.GetFlexiblePatch(i), points, i == h.highlightedFlexiblePatch, selectedMissing,
                          arrow);
    }
}

void DrawLandmarkNormals(const CLandmarkSetDrawing& d)
{
    if ((d.flags & DisplayFlags::kNormals) == 0)
        return;
    CLandmarkData& data = d.data;
    CLandmarkDrawState state(d.flags);
    const float s = d.glyphSize;
    // A mesh pane draws the normals of its highlighted single points long and wide.
    std::set<int> highlighted;
    // Without a record the loop never runs and no normal is drawn big. The set holds landmark
    // point indices, so single points sharing a point count once.
    for (int i = 0; d.highlight != nullptr && i < data.GetNumberOfSinglePoints(); ++i)
        if (d.highlight->IsSinglePointHighlighted(i) && data.GetSinglePoint(i).IsComplete())
            highlighted.insert(data.GetSinglePoint(i).GetPointIndex());
    Material(196.0f / 255.0f, 196.0f / 255.0f, 0.0f);
    for (int i = 0; i < data.GetNumberOfPoints(); ++i)
    {
        const CLandmarkPoint& point = data.GetPoint(i);
        if (d.highlight == nullptr ? point.missing : !PointShown(point))
            continue;
        bool set = false;
        bool control = false;
        // The call fills in control before the last test reads it, so the order of the conditions
        // matters.
        if (d.highlight != nullptr && data.GetFlexiblePatchPointFlags(i, set, control) && !control)
            continue;
        const bool big = highlighted.count(i) != 0;
        glPushMatrix();
        glTranslatef(point.position.x, point.position.y, point.position.z);
        // At glyph size 2 a normal is 10 long and 0.4 wide, a highlighted one 40 long and 1 wide.
        // Normalising first keeps the length independent of the stored normal's.
        Toolbox::DrawArrow(Normalised(point.normal) * (big ? 20.0f * s : 5.0f * s), big ? s / 2 : s / 5);
        glPopMatrix();
    }
}

void DrawLandmarkDimensions(const CLandmarkSetDrawing& d, const Toolbox::CPoint<float>& centre,
                            std::vector<CLabelledVector>& labels)
{
    if ((d.flags & DisplayFlags::kDimensions) == 0)
        return;
    const CLandmarkData& data = d.data;
    CLandmarkDrawState state(d.flags);
    const float scale = DisplayFlags::GetLabelScale(d.flags);
    // Worked out once for the whole set, so its dimension labels share the same units.
    const int units = DimensionLabelUnits(data);
    // No filter for missing points is applied here: every dimension goes to DrawDimension,
    // highlighted or not.
    for (int i = 0; i < data.GetNumberOfDimensions(); ++i)
        DrawDimension(data.GetDimension(i), data.GetPoints(), centre, d.glyphSize,
                      d.highlight != nullptr && d.highlight->IsDimensionHighlighted(i), labels,
                      (d.flags & DisplayFlags::kViewDependentDimensions) != 0, scale,
                      data.GetCalibrationFactor(), units);
}
