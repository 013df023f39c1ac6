// Pane C's landmark set: points, single points, curves and patches, normals and dimensions, drawn plainly
// (pane C edits nothing, so there is no highlight and no edit-mode colouring).
#include "editor/ui/panes/CPointSetRegistrationWindow.h"

#include "editor/DisplayFlags.h"
#include "frame/CLabelledVector.h"
#include "frame/CTextureFont.h"
#include "frame/RenderLabelledVectors.h"
#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveMesh.h"
#include "landmarks/gl/DrawDimension.h"
#include "landmarks/gl/DrawPrimitiveLines.h"
#include "toolbox/gl/DrawArrow.h"
#include "toolbox/gl/DrawOrientedBox.h"
#include "toolbox/gl/RotateGLToVector.h"
#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace
{

constexpr float kBlue[3] = {0.0f, 127.0f / 255.0f, 1.0f};

// All attributes and the model-view matrix saved; two-sided lighting, lines when wire, lighting on.
class CLandmarkDrawState
{
public:
    explicit CLandmarkDrawState(std::uint32_t flags)
    {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        glPolygonMode(GL_FRONT_AND_BACK, (flags & DisplayFlags::kWire) != 0 ? GL_LINE : GL_FILL);
        glEnable(GL_LIGHTING);
    }
    ~CLandmarkDrawState()
    {
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
    CLandmarkDrawState(const CLandmarkDrawState&) = delete;
    CLandmarkDrawState& operator=(const CLandmarkDrawState&) = delete;
};

void BlueOrGrey(bool grey)
{
    if (grey)
        CRegistrationWindow::SetBlueGreyMaterial();
    else
        SetMaterial(kBlue[0], kBlue[1], kBlue[2], 1.0f, 0.2f, 50.0f);
}

// A closed cylinder of the given radius and length across the surface, centred on position.
void DrawCylinderAt(GLUquadric* quadric, const CLandmarkPoint& point, float radius, float length)
{
    glPushMatrix();
    glTranslatef(point.position.x, point.position.y, point.position.z);
    Toolbox::RotateGLToVector(point.normal);
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, -length / 2);
    gluCylinder(quadric, radius, radius, length, 15, 3);
    gluQuadricOrientation(quadric, GLU_INSIDE);
    gluDisk(quadric, 0.0, radius, 15, 3);
    gluQuadricOrientation(quadric, GLU_OUTSIDE);
    glTranslatef(0.0f, 0.0f, length);
    gluDisk(quadric, 0.0, radius, 15, 3);
    glPopMatrix();
}

} // namespace

void CPointSetRegistrationWindow::DrawKnots()
{
    const std::uint32_t flags = GetDisplayFlags();
    if ((flags & DisplayFlags::kKnots) == 0)
        return;
    CLandmarkDrawState state(flags);
    const float s = GetGlyphSize();
    for (const CLandmarkPoint& point : m_landmarks.GetPoints())
    {
        if (point.missing && !point.selected)
            continue;
        BlueOrGrey(point.missing);
        DrawOrientedBox(Toolbox::CRay<float>(point.position, point.normal), s, s, s, -1.0f);
    }
}

void CPointSetRegistrationWindow::DrawSinglePoints()
{
    const std::uint32_t flags = GetDisplayFlags();
    if ((flags & DisplayFlags::kKnots) == 0)
        return;
    CLandmarkDrawState state(flags);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_FLAT);
    glEnable(GL_DEPTH_TEST);
    const float c = GetGlyphSize();
    GLUquadric* quadric = gluNewQuadric();
    for (int i = 0; i < m_landmarks.GetNumberOfSinglePoints(); ++i)
    {
        const CSingleLandmarkPoint& single = m_landmarks.GetSinglePoint(i);
        const int p = single.GetPointIndex();
        const bool selectedMissing = m_landmarks.IsSinglePointSelectedMissing(i);
        if (!single.IsComplete() || p < 0 || p >= m_landmarks.GetNumberOfPoints() ||
            (m_landmarks.IsSinglePointMissing(i) && !selectedMissing))
            continue;
        BlueOrGrey(selectedMissing);
        DrawCylinderAt(quadric, m_landmarks.GetPoint(p), 0.8f * c, 0.5f * c);
    }
    gluDeleteQuadric(quadric);
}

void CPointSetRegistrationWindow::DrawCurvesAndPatches()
{
    const std::uint32_t flags = GetDisplayFlags();
    if ((flags & DisplayFlags::kCurvesAndPatches) == 0)
        return;
    CLandmarkDrawState state(flags);
    const float s = GetGlyphSize();
    const std::vector<CLandmarkPoint>& points = m_landmarks.GetPoints();
    CPrimitiveMesh arrow;
    for (int i = 0; i < m_landmarks.GetNumberOfCurves(); ++i)
    {
        const bool selectedMissing = m_landmarks.CurveHasSelectedMissingPoint(i);
        if (m_landmarks.GetCurve(i).IsComplete() && (!m_landmarks.CurveHasMissingPoint(i) || selectedMissing))
            DrawCurve(m_landmarks.GetCurve(i), s, points, false, false, false, selectedMissing, arrow);
    }
    for (int i = 0; i < m_landmarks.GetNumberOfPatches(); ++i)
    {
        const bool selectedMissing = m_landmarks.PatchHasSelectedMissingPoint(i);
        if (m_landmarks.GetPatch(i).IsComplete() && (!m_landmarks.PatchHasMissingPoint(i) || selectedMissing))
            DrawPatch(m_landmarks.GetPatch(i), s, points, false, false, 0, selectedMissing, arrow);
    }
    for (int i = 0; i < m_landmarks.GetNumberOfFlexiblePatches(); ++i)
    {
        const bool selectedMissing = m_landmarks.FlexiblePatchHasSelectedMissingPoint(i);
        if (m_landmarks.GetFlexiblePatch(i).IsComplete() &&
            (!m_landmarks.FlexiblePatchHasMissingPoint(i) || selectedMissing))
            DrawFlexiblePatch(m_landmarks.GetFlexiblePatch(i), points, false, selectedMissing, arrow);
    }
}

void CPointSetRegistrationWindow::DrawNormals()
{
    const std::uint32_t flags = GetDisplayFlags();
    if ((flags & DisplayFlags::kNormals) == 0)
        return;
    CLandmarkDrawState state(flags);
    const float s = GetGlyphSize();
    SetMaterial(196.0f / 255.0f, 196.0f / 255.0f, 0.0f, 1.0f, 0.2f, 50.0f);
    for (const CLandmarkPoint& point : m_landmarks.GetPoints())
    {
        if (point.missing)
            continue;
        Toolbox::CVector<float> n = point.normal;
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (length > 0.0f)
            n = n * (1.0f / length);
        glPushMatrix();
        glTranslatef(point.position.x, point.position.y, point.position.z);
        Toolbox::DrawArrow(n * (5.0f * s), s / 5);
        glPopMatrix();
    }
}

void CPointSetRegistrationWindow::DrawDimensions(std::vector<CLabelledVector>& labels)
{
    const std::uint32_t flags = GetDisplayFlags();
    if ((flags & DisplayFlags::kDimensions) == 0)
        return;
    CLandmarkDrawState state(flags);
    const CExtent& e = GetBounds();
    const Toolbox::CPoint<float> centre((e[0] + e[1]) / 2, (e[2] + e[3]) / 2, (e[4] + e[5]) / 2);
    for (int i = 0; i < m_landmarks.GetNumberOfDimensions(); ++i)
        DrawDimension(m_landmarks.GetDimension(i), m_landmarks.GetPoints(), centre, GetGlyphSize(), false, labels,
                      (flags & DisplayFlags::kViewDependentDimensions) != 0, DisplayFlags::GetLabelScale(flags),
                      m_landmarks.GetCalibrationFactor(), m_landmarks.GetDimensionUnits());
}

void CPointSetRegistrationWindow::DrawPrimitiveLabels(const std::vector<CLabelledVector>& labels)
{
    if (labels.empty())
        return;
    if (!m_labelFont)
        m_labelFont = std::make_unique<CTextureFont>();
    const std::uint32_t flags = GetDisplayFlags();
    const float unit = 2 * DisplayFlags::GetLabelScale(flags) * GetGlyphSize() / 5;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    RenderLabelledVectors(labels, unit, *m_labelFont, (flags & DisplayFlags::kWire) != 0);
    glPopAttrib();
}
