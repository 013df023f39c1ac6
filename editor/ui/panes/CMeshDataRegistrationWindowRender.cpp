// One frame of a mesh pane: the specimen's surface and its landmarks in a fixed order, the semi-landmarks
// of the pane's worker, and the overlay text.
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"

#include "editor/CSemiLandmarkWorker.h"
#include "editor/DisplayFlags.h"
#include "frame/CLabelledVector.h"
#include "frame/CTessorelApp.h"
#include "frame/RenderLabelledVectors.h"
#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveMesh.h"
#include "landmarks/gl/DrawBasePlane.h"
#include "landmarks/gl/DrawBasePlaneDisc.h"
#include "landmarks/gl/DrawDimension.h"
#include "landmarks/gl/DrawPrimitiveLines.h"
#include "project/CMeshData.h"
#include "project/ReflectLandmarkData.h"
#include "toolbox/gl/DrawArrow.h"
#include "toolbox/gl/DrawBitmapText.h"
#include "toolbox/gl/DrawBox.h"
#include "toolbox/gl/DrawOrientedBox.h"
#include "toolbox/gl/RotateGLToVector.h"
#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// The disc angle in degrees, shared by every mesh pane.
int g_discAngle = 0;

constexpr float kBlue[3] = {0.0f, 127.0f / 255.0f, 1.0f};

// Saves all attributes and the model-view matrix; two-sided lighting, polygons as lines when wire,
// lighting on. Restores on destruction.
class CDrawState
{
public:
    explicit CDrawState(std::uint32_t flags)
    {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        glPolygonMode(GL_FRONT_AND_BACK, (flags & DisplayFlags::kWire) != 0 ? GL_LINE : GL_FILL);
        glEnable(GL_LIGHTING);
    }
    ~CDrawState()
    {
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
    CDrawState(const CDrawState&) = delete;
    CDrawState& operator=(const CDrawState&) = delete;
};

void Material(const float* rgb)
{
    SetMaterial(rgb[0], rgb[1], rgb[2], 1.0f, 0.2f, 50.0f);
}

void Material(float r, float g, float b)
{
    SetMaterial(r, g, b, 1.0f, 0.2f, 50.0f);
}

bool RedRotatingDiscs()
{
    const auto* app = dynamic_cast<CTessorelApp*>(wxTheApp);
    return app != nullptr && app->GetSettings().Get().redRotatingDiscs;
}

// A GLU disc at position, turned by the disc angle about normal.
void DrawDisc(const Toolbox::CPoint<float>& position, const Toolbox::CVector<float>& normal, float inner,
              float outer)
{
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    glRotatef(static_cast<float>(g_discAngle), normal.x, normal.y, normal.z);
    GLUquadric* quadric = gluNewQuadric();
    gluDisk(quadric, inner, outer, 15, 3);
    gluDeleteQuadric(quadric);
    glPopMatrix();
}

bool PointShown(const CLandmarkPoint& point)
{
    return !point.missing || point.selected;
}

// Complete, and without missing points unless they are selected.
template <typename Missing, typename SelectedMissing>
bool PrimitiveShown(bool complete, Missing missing, SelectedMissing selectedMissing)
{
    return complete && (!missing() || selectedMissing());
}
} // namespace

void CMeshDataRegistrationWindow::Render()
{
    if (GetTrackball().GetDragStartFlag() != 0 || m_loading)
        return;
    DrawMidlineSurface();
    if (ShowsLandmarks())
    {
        DrawKnots();
        DrawSinglePoints();
        DrawCurvesAndPatches();
        DrawNormals();
        DrawRotatingDiscs();
    }
    if (ShowsDataBounds())
    {
        DrawAxes();
        if (m_meshData != nullptr)
            DrawPrincipalAxes(m_meshData->centre, m_meshData->axes[0], m_meshData->axes[1],
                              m_meshData->axes[2], m_meshData->extents);
    }
    RenderBasePlane();
    if (ShowsDataBounds())
        RenderScene();
    RenderSurface();
    if (ShowsLandmarks())
    {
        RenderLandmarkPoints();
        std::vector<CLabelledVector> labels;
        DrawDimensions(labels);
        DrawPrimitiveLabels(labels);
    }
    RenderReferencePlane();
    DrawOverlayText();
}

void CMeshDataRegistrationWindow::RenderSurface()
{
    const std::uint32_t flags = GetDisplayFlags();
    if (!HasSpecimen() || (flags & DisplayFlags::kSurface) == 0)
        return;
    const bool lowRes = !m_drawFullResolution && m_meshData->HasLowResMesh();
    CMesh& mesh = lowRes ? m_meshData->GetLowResMesh() : m_meshData->GetMesh();
    const std::set<int>& vertices =
        lowRes ? m_highlight.selectedLowResVertices : m_highlight.selectedVertices;
    const bool transparent = (flags & DisplayFlags::kTransparent) != 0;
    const auto& color = GetMeshColor();
    {
        CDrawState state(flags);
        glEnable(GL_BLEND);
        SetMaterial(color[0], color[1], color[2], transparent ? 0.8f : 1.0f, 0.2f, 50.0f);
        const float alpha = GetOpacity();
        if (IsDefiningBasePlane())
            mesh.SetAlpha(0.2f);
        // The first curvature colouring of a specimen computes its curvature inside this draw.
        std::optional<wxBusyCursor> busy;
        if ((flags & DisplayFlags::kCurvatureColoring) != 0 &&
            (mesh.GetUpdateFlags() & CMesh::kUpdateCurvature))
            busy.emplace();
        mesh.Render(vertices, transparent, (flags & DisplayFlags::kColor) != 0,
                    (flags & DisplayFlags::kCurvatureColoring) != 0,
                    (flags & DisplayFlags::kPatchColoring) != 0 ? m_colouringLevel : 0,
                    (flags & DisplayFlags::kSuggestiveContours) != 0 ? 1 : 0);
        if (IsDefiningBasePlane())
            mesh.SetAlpha(alpha);
    }
    m_refineTimer.Stop();
    if (lowRes)
        m_refineTimer.StartOnce(500);
    m_drawFullResolution = false;
}

void CMeshDataRegistrationWindow::DrawKnots()
{
    const std::uint32_t flags = GetDisplayFlags();
    if (!HasSpecimen() || (flags & DisplayFlags::kKnots) == 0)
        return;
    CLandmarkData& data = m_meshData->GetLandmarks();
    if (data.UpdateFlexiblePatches())
        m_flexibleTimer.StartOnce(20);
    CDrawState state(flags);
    const float s = GetGlyphSize();
    const int mode = GetEditMode();
    const std::vector<int>& selected = m_highlight.selectedPoints;
    const int highlightedPoint = data.GetSinglePoint(m_highlight.highlightedSinglePoint).IsComplete()
                                     ? data.GetSinglePoint(m_highlight.highlightedSinglePoint).GetPointIndex()
                                     : -1;
    for (int i = 0; i < data.GetNumberOfPoints(); ++i)
    {
        const CLandmarkPoint& point = data.GetPoint(i);
        if (!PointShown(point))
            continue;
        bool set = false;
        bool control = false;
        const float f = data.GetFlexiblePatchPointFlags(i, set, control) ? (control ? 1.0f
                                                                            : set   ? 0.8f
                                                                                    : 0.3f)
                                                                         : 1.0f;
        const bool greyed = point.IsSelectedMissing();
        float size = f * s;
        if (mode == 4 && m_highlight.IsSelected(i))
        {
            Material(1.0f, 1.0f, 0.0f);
            size = 1.1f * f * s;
        }
        else if (mode == 1 && (i == highlightedPoint || (!selected.empty() && selected[0] == i)))
        {
            greyed ? SetRoseMaterial() : Material(1.0f, 0.0f, 0.0f);
            size = 1.1f * s;
        }
        else if (mode == 1 && selected.size() > 1 && selected[1] == i)
        {
            greyed ? SetLightGreyMaterial() : Material(1.0f, 1.0f, 1.0f);
            size = 1.1f * s;
        }
        else if (mode == 4)
            greyed ? SetGreyMaterial() : Material(kBlue);
        else
            greyed ? SetBlueGreyMaterial() : Material(kBlue);
        DrawOrientedBox(Toolbox::CRay<float>(point.position, point.normal), size, size, size, -1.0f);
    }
    // The mirror images of the points across a complete base plane.
    std::vector<Toolbox::CPoint<float>> unmirrored;
    std::vector<Toolbox::CPoint<float>> mirrored;
    if (data.GetBasePlane().IsComplete() && ReflectLandmarkData(data, unmirrored, mirrored, false, true))
    {
        SetPaleBlueMaterial();
        for (const Toolbox::CPoint<float>& p : mirrored)
            DrawBox(p.x, p.y, p.z, 0.75f * s, 0.75f * s, 0.75f * s, -1.0f);
    }
}

void CMeshDataRegistrationWindow::DrawSinglePoints()
{
    const std::uint32_t flags = GetDisplayFlags();
    if (!HasSpecimen() || (flags & DisplayFlags::kKnots) == 0)
        return;
    const CLandmarkData& data = m_meshData->GetLandmarks();
    CDrawState state(flags);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_FLAT);
    glEnable(GL_DEPTH_TEST);
    const float s = GetGlyphSize();
    GLUquadric* quadric = gluNewQuadric();
    for (int i = 0; i < data.GetNumberOfSinglePoints(); ++i)
    {
        const CSingleLandmarkPoint& single = data.GetSinglePoint(i);
        const int p = single.GetPointIndex();
        if (!single.IsComplete() || p < 0 || p >= data.GetNumberOfPoints() ||
            !PrimitiveShown(
                true, [&] { return data.IsSinglePointMissing(i); },
                [&] { return data.IsSinglePointSelectedMissing(i); }))
            continue;
        const CLandmarkPoint& point = data.GetPoint(p);
        if (i == m_highlight.highlightedSinglePoint)
            Material(1.0f, 0.0f, 0.0f);
        else if (m_highlight.IsSelected(p) || m_highlight.IsSinglePointHighlighted(i))
            Material(1.0f, 1.0f, 0.0f);
        else if (data.IsSinglePointSelectedMissing(i))
            SetBlueGreyMaterial();
        else
            Material(kBlue);
        // A closed cylinder across the surface, centred on the point.
        glPushMatrix();
        glTranslatef(point.position.x, point.position.y, point.position.z);
        RotateGLToVector(point.normal);
        glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
        const float radius = 0.8f * s;
        const float length = 0.5f * s;
        glTranslatef(0.0f, 0.0f, -length / 2);
        gluCylinder(quadric, radius, radius, length, 15, 3);
        gluQuadricOrientation(quadric, GLU_INSIDE);
        gluDisk(quadric, 0.0, radius, 15, 3);
        gluQuadricOrientation(quadric, GLU_OUTSIDE);
        glTranslatef(0.0f, 0.0f, length);
        gluDisk(quadric, 0.0, radius, 15, 3);
        glPopMatrix();
    }
    gluDeleteQuadric(quadric);
}

void CMeshDataRegistrationWindow::DrawCurvesAndPatches()
{
    const std::uint32_t flags = GetDisplayFlags();
    if (!HasSpecimen() || (flags & DisplayFlags::kCurvesAndPatches) == 0)
        return;
    const CLandmarkData& data = m_meshData->GetLandmarks();
    CDrawState state(flags);
    const float s = GetGlyphSize();
    const bool onto = (flags & DisplayFlags::kOntoSurface) != 0;
    const std::vector<CLandmarkPoint>& points = data.GetPoints();
    CPrimitiveMesh arrow;
    for (int i = 0; i < data.GetNumberOfCurves(); ++i)
    {
        const bool selectedMissing = data.CurveHasSelectedMissingPoint(i);
        if (!PrimitiveShown(
                data.GetCurve(i).IsComplete(), [&] { return data.CurveHasMissingPoint(i); },
                [&] { return selectedMissing; }))
            continue;
        const bool highlighted = m_highlight.IsCurveHighlighted(i);
        DrawCurve(data.GetCurve(i), s, points, highlighted,
                  highlighted && m_highlight.highlightedCurveReversed, onto, selectedMissing, arrow);
    }
    for (int i = 0; i < data.GetNumberOfPatches(); ++i)
    {
        const bool selectedMissing = data.PatchHasSelectedMissingPoint(i);
        if (!PrimitiveShown(
                data.GetPatch(i).IsComplete(), [&] { return data.PatchHasMissingPoint(i); },
                [&] { return selectedMissing; }))
            continue;
        const bool highlighted = m_highlight.IsPatchHighlighted(i);
        DrawPatch(
            data.GetPatch(i), s, points, highlighted, highlighted && m_highlight.highlightedPatchFlipped,
            highlighted ? std::max(m_highlight.highlightedPatchRotation, 0) : 0, selectedMissing, arrow);
    }
    for (int i = 0; i < data.GetNumberOfFlexiblePatches(); ++i)
    {
        const bool selectedMissing = data.FlexiblePatchHasSelectedMissingPoint(i);
        if (!PrimitiveShown(
                data.GetFlexiblePatch(i).IsComplete(), [&] { return data.FlexiblePatchHasMissingPoint(i); },
                [&] { return selectedMissing; }))
            continue;
        DrawFlexiblePatch(data.GetFlexiblePatch(i), points, i == m_highlight.highlightedFlexiblePatch,
                          selectedMissing, arrow);
    }
}

void CMeshDataRegistrationWindow::DrawNormals()
{
    const std::uint32_t flags = GetDisplayFlags();
    if (!HasSpecimen() || (flags & DisplayFlags::kNormals) == 0)
        return;
    CLandmarkData& data = m_meshData->GetLandmarks();
    CDrawState state(flags);
    const float s = GetGlyphSize();
    std::set<int> highlighted;
    for (int i = 0; i < data.GetNumberOfSinglePoints(); ++i)
        if (m_highlight.IsSinglePointHighlighted(i) && data.GetSinglePoint(i).IsComplete())
            highlighted.insert(data.GetSinglePoint(i).GetPointIndex());
    Material(196.0f / 255.0f, 196.0f / 255.0f, 0.0f);
    for (int i = 0; i < data.GetNumberOfPoints(); ++i)
    {
        const CLandmarkPoint& point = data.GetPoint(i);
        bool set = false;
        bool control = false;
        if (!PointShown(point) || (data.GetFlexiblePatchPointFlags(i, set, control) && !control))
            continue;
        Toolbox::CVector<float> n = point.normal;
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (length > 0.0f)
            n = n * (1.0f / length);
        const bool big = highlighted.count(i) != 0;
        glPushMatrix();
        glTranslatef(point.position.x, point.position.y, point.position.z);
        Toolbox::DrawArrow(n * (big ? 20.0f * s : 5.0f * s), big ? s / 2 : s / 5);
        glPopMatrix();
    }
}

void CMeshDataRegistrationWindow::DrawRotatingDiscs()
{
    const std::uint32_t flags = GetDisplayFlags();
    if (!HasSpecimen() || (flags & DisplayFlags::kKnots) == 0)
        return;
    if (!m_discTimer.IsRunning() && RedRotatingDiscs())
        m_discTimer.Start(100);
    const CLandmarkData& data = m_meshData->GetLandmarks();
    CDrawState state(flags);
    Material(200.0f, 0.0f, 0.0f);
    const float s = GetGlyphSize();
    for (const CLandmarkPoint& point : data.GetPoints())
        if (!point.missing && point.selected)
            DrawDisc(point.position, point.normal, s, 2 * s);
}

void CMeshDataRegistrationWindow::OnDiscTimer(wxTimerEvent& /*event*/)
{
    if (!RedRotatingDiscs() || m_meshData == nullptr || !m_meshData->GetLandmarks().HasFloatingPoints())
        m_discTimer.Stop();
    g_discAngle = (g_discAngle + 10) % 360;
    Refresh(false);
}

void CMeshDataRegistrationWindow::DrawDimensions(std::vector<CLabelledVector>& labels)
{
    const std::uint32_t flags = GetDisplayFlags();
    if (!HasSpecimen() || (flags & DisplayFlags::kDimensions) == 0)
        return;
    const CLandmarkData& data = m_meshData->GetLandmarks();
    CDrawState state(flags);
    const float scale = DisplayFlags::GetLabelScale(flags);
    for (int i = 0; i < data.GetNumberOfDimensions(); ++i)
        DrawDimension(data.GetDimension(i), data.GetPoints(), m_meshData->centre, GetGlyphSize(),
                      m_highlight.IsDimensionHighlighted(i), labels,
                      (flags & DisplayFlags::kViewDependentDimensions) != 0, scale,
                      data.GetCalibrationFactor(), data.GetDimensionUnits());
}

void CMeshDataRegistrationWindow::RenderBasePlane()
{
    if (!HasSpecimen())
        return;
    const std::uint32_t flags = GetDisplayFlags();
    CDrawState state(flags);
    const bool defining = IsDefiningBasePlane();
    // Outlined, unless being defined or highlighted by the edit-primitives dialog.
    if (!defining && !m_basePlaneHighlighted)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    CBasePlaneFrame frame;
    frame.origin = m_meshData->centre;
    frame.axisU = m_meshData->axes[0];
    frame.axisV = m_meshData->axes[1];
    frame.box = m_meshData->extents;
    DrawBasePlaneDisc(m_meshData->GetLandmarks(), frame, GetGlyphSize(), m_grabbedCorner, defining);
}

void CMeshDataRegistrationWindow::RenderReferencePlane()
{
    const int kind = IsReferencePlaneShown(1)   ? 1
                     : IsReferencePlaneShown(2) ? 2
                     : IsReferencePlaneShown(3) ? 3
                                                : 0;
    if (!HasSpecimen() || kind == 0)
        return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    std::array<CBasePlane::CSegment, 2> staffs;
    const CLandmarkData& data = m_meshData->GetLandmarks();
    DrawBasePlane(data.GetBasePlane(), kind - 1, GetGlyphSize(), data.GetPoints(), GetPlaneOffset(), staffs);
    glPopMatrix();
    glPopAttrib();
}

void CMeshDataRegistrationWindow::RenderLandmarkPoints()
{
    const std::uint32_t flags = GetDisplayFlags();
    if ((flags & DisplayFlags::kSemiPoints) == 0 || !HasSpecimen())
        return;
    const float g = GetGlyphSize();
    m_worker->Request(false);
    CSemiLandmarkCache cache;
    m_worker->ReadCache(
        [&cache](const CSemiLandmarkCache& published)
        {
            cache.surfacePoints = published.surfacePoints;
            cache.normals = published.normals;
            cache.owners = published.owners;
            cache.flaggedEntries = published.flaggedEntries;
        });
    CDrawState state(flags);
    std::vector<CLabelledVector> markers;
    const int count = std::min<int>(cache.surfacePoints.GetCount(), static_cast<int>(cache.owners.size()));
    for (int e = 0; e < count && e < static_cast<int>(cache.normals.size()); ++e)
    {
        if (cache.surfacePoints.IsMissing(e))
            continue;
        const Toolbox::CPoint<float>& p = *cache.surfacePoints.GetPoint(e);
        const auto [kind, index] = cache.owners[e];
        bool highlighted = false;
        if (kind != 0)
        {
            Toolbox::CVector<float> d = cache.normals[e];
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            d = length > 0.0f ? d * (g / 10 / length) : d;
            CLabelledVector marker;
            marker.position = p + d * 5.0f;
            marker.direction = d * -4.0f;
            const char* format = kind == 1 ? "c%d:%d" : kind == 2 ? "p%d:%d" : "f%d:%d";
            marker.label = wxString::Format(format, index + 1, e + 1).ToStdString();
            markers.push_back(marker);
            highlighted = kind == 1   ? m_highlight.IsCurveHighlighted(index)
                          : kind == 2 ? m_highlight.IsPatchHighlighted(index)
                                      : index == m_highlight.highlightedFlexiblePatch;
        }
        if (highlighted)
            Material(1.0f, 1.0f, 64.0f / 255.0f);
        else
            Material(1.0f, 127.0f / 255.0f, 64.0f / 255.0f);
        const float size = highlighted ? 0.6f * g : 0.5f * g;
        DrawBox(p.x, p.y, p.z, size, size, size, -1.0f);
    }
    if (!markers.empty())
        RenderLabelledVectors(markers, g / 20, GetLabelFont(), (flags & DisplayFlags::kWire) != 0);
    Material(200.0f, 200.0f, 0.0f);
    for (const int e : cache.flaggedEntries)
        if (e >= 0 && e < count && e < static_cast<int>(cache.normals.size()))
            DrawDisc(*cache.surfacePoints.GetPoint(e), cache.normals[e], 0.5f * g, g);
}

void CMeshDataRegistrationWindow::DrawOverlayText()
{
    BeginOverlay();
    const wxSize size = GetClientSize();
    if (m_meshData != nullptr && !m_loading)
    {
        glColor3f(0.0f, 0.0f, 0.0f);
        DrawBitmapText(m_meshData->GetName(), 10.0f, 10.0f, 0.0f);
        const std::string check = m_meshData->GetLandmarks().CheckSpecimen();
        const int lines = static_cast<int>(std::count(check.begin(), check.end(), '\n'));
        if (!check.empty())
        {
            glColor3f(1.0f, 0.0f, 0.0f);
            DrawBitmapText(check, 10.0f, static_cast<float>(size.GetHeight() - 20), 0.0f);
        }
        std::string report;
        m_worker->ReadCache([&report](const CSemiLandmarkCache& cache) { report = cache.report; });
        if (!report.empty())
        {
            glEnable(GL_BLEND);
            glColor4f(0.0f, 0.0f, 0.0f, 0.25f);
            DrawBitmapText(report, 10.0f, static_cast<float>(size.GetHeight() - 20 - 20 * lines), 0.0f);
        }
    }
    EndOverlay();
    DrawFocusFrameIfFocused();
}
