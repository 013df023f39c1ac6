// One frame of a mesh pane: the specimen's surface and its landmarks in a fixed order, the semi-landmarks
// of the pane's worker, and the overlay text.
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"

#include "editor/CSemiLandmarkWorker.h"
#include "editor/ComputeWarningTextBox.h"
#include "editor/DisplayFlags.h"
#include "editor/ui/panes/LandmarkSetDrawing.h"
#include "toolbox/CLabelledVector.h"
#include "views/CApplicationServices.h"
#include "views/CApplicationSettings.h"
#include "views/RenderLabelledVectors.h"
#include "landmarks/CLandmarkData.h"
#include "editor/FitBasePlaneFrame.h"
#include "landmarks/gl/DrawBasePlane.h"
#include "landmarks/gl/DrawBasePlaneDisc.h"
#include "project/CMeshData.h"
#include "project/ReflectLandmarkData.h"
#include "toolbox/FitTextToColumns.h"
#include "toolbox/gl/DrawBitmapText.h"
#include "toolbox/gl/DrawBox.h"
#include "toolbox/gl/DrawSortedTriangleBatch.h"
#include "toolbox/gl/LegibleText.h"
#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <wx/utils.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <optional>

namespace
{
// The disc angle in degrees, shared by every mesh pane.
int g_discAngle = 0;

void Material(float r, float g, float b)
{
    SetMaterial(r, g, b, 1.0f, 0.2f, 50.0f);
}

bool RedRotatingDiscs()
{
    const auto* app = CApplicationServices::Get();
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

// The rectangle (min x, max x, min y, max y, window pixels from the bottom left) that the corners of the
// extent cover through the current matrices; not finite when a corner lies at or behind the eye.
std::array<float, 4> GridBoxOnScreen(const std::array<float, 6>& extent)
{
    GLdouble modelView[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float inf = std::numeric_limits<float>::infinity();
    std::array<float, 4> box = {inf, -inf, inf, -inf};
    for (int corner = 0; corner < 8; ++corner)
    {
        GLdouble x = 0, y = 0, z = 0;
        if (gluProject(extent[(corner & 1) != 0 ? 1 : 0], extent[(corner & 2) != 0 ? 3 : 2],
                       extent[(corner & 4) != 0 ? 5 : 4], modelView, projection, viewport, &x, &y,
                       &z) == GL_FALSE ||
            !(z >= 0.0 && z <= 1.0))
            return {std::nanf(""), std::nanf(""), std::nanf(""), std::nanf("")};
        box = {std::min(box[0], static_cast<float>(x - viewport[0])),
               std::max(box[1], static_cast<float>(x - viewport[0])),
               std::min(box[2], static_cast<float>(y - viewport[1])),
               std::max(box[3], static_cast<float>(y - viewport[1]))};
    }
    return box;
}

// Overlay text drawn over the picture in the current colour, on a one-pixel white rim so that it reads
// over the surface and the labels under it.
void DrawTextOverPicture(const std::string& text, float x, float y)
{
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST); // the text drawn last lies at the rim's depth
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (const auto& [dx, dy] : {std::pair{-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {0.0f, 1.0f}})
        DrawBitmapText(text, x + dx, y + dy, 0.0f);
    glColor4fv(colour);
    DrawBitmapText(text, x, y, 0.0f);
    glPopAttrib();
}
} // namespace

void CMeshDataRegistrationWindow::Render()
{
    if (GetTrackball().GetDragStartFlag() != 0 || m_loading)
        return;
    RelaxFlexiblePatches();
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
        CLandmarkDrawState state(flags);
        glEnable(GL_BLEND);
        SetMaterial(color[0], color[1], color[2], transparent ? 0.8f : 1.0f, 0.2f, 50.0f);
        // The colourings paint with the mesh's alpha (the pane's opacity): without the transparent bit the
        // surface is drawn opaque, so that it hides the principal axes and whatever else lies inside it.
        const float alpha = mesh.GetAlpha();
        if (IsDefiningBasePlane())
            mesh.SetAlpha(0.2f);
        else if (!transparent)
            mesh.SetAlpha(1.0f);
        // The first curvature colouring of a specimen computes its curvature inside this draw.
        std::optional<wxBusyCursor> busy;
        if ((flags & DisplayFlags::kCurvatureColoring) != 0 &&
            (mesh.GetUpdateFlags() & CMesh::kUpdateCurvature))
            busy.emplace();
        mesh.Render(vertices, transparent, (flags & DisplayFlags::kColor) != 0,
                    (flags & DisplayFlags::kCurvatureColoring) != 0,
                    (flags & DisplayFlags::kPatchColoring) != 0 ? m_colouringLevel : 0,
                    (flags & DisplayFlags::kSuggestiveContours) != 0 ? 1 : 0);
        mesh.SetAlpha(alpha);
    }
    m_refineTimer.Stop();
    if (lowRes)
        m_refineTimer.StartOnce(500);
    m_drawFullResolution = false;
}

std::optional<Toolbox::CPoint<float>> CMeshDataRegistrationWindow::ComputeFramedSortEye()
{
    const std::uint32_t flags = GetDisplayFlags();
    if (m_meshData == nullptr || !m_meshData->HasStorage() || (flags & DisplayFlags::kSurface) == 0 ||
        (flags & DisplayFlags::kTransparent) == 0 || IsDefiningBasePlane())
        return std::nullopt;
    const CExtent extent = ComputeSpecimenBounds();
    const wxSize size = GetClientSize();
    std::optional<Toolbox::CPoint<float>> eye;
    if (!LockContext())
        return eye;
    OpenGL::COpenGLContext& context = GetContext();
    if (context.MakeCurrent())
    {
        // The matrices SetBounds frames the extent with (the context's Resize), on pushed matrices.
        const float* framed = context.GetExtent();
        context.SetExtent(extent.data());
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        context.SetProjection(static_cast<double>(std::max(size.GetWidth(), 1)) /
                              static_cast<double>(std::max(size.GetHeight(), 1)));
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        context.ResetModelView();
        eye = CurrentSortEye();
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        context.SetExtent(framed);
    }
    context.ReleaseCurrent();
    UnlockContext();
    return eye;
}

void CMeshDataRegistrationWindow::DrawKnots()
{
    const std::uint32_t flags = GetDisplayFlags();
    if (!HasSpecimen() || (flags & DisplayFlags::kKnots) == 0)
        return;
    CLandmarkData& data = m_meshData->GetLandmarks();
    DrawLandmarkBoxes(LandmarkSetDrawing());
    // The mirror images of the points across a complete base plane.
    std::vector<Toolbox::CPoint<float>> unmirrored;
    std::vector<Toolbox::CPoint<float>> mirrored;
    if (data.GetBasePlane().IsComplete() && ReflectLandmarkData(data, unmirrored, mirrored, false, true))
    {
        CLandmarkDrawState state(flags);
        const float s = GetGlyphSize();
        SetPaleBlueMaterial();
        for (const Toolbox::CPoint<float>& p : mirrored)
            DrawBox(p.x, p.y, p.z, 0.75f * s, 0.75f * s, 0.75f * s, -1.0f);
    }
}

void CMeshDataRegistrationWindow::RelaxFlexiblePatches()
{
    // One step per frame whatever is shown; the timer draws the next frame until the points settle.
    if (HasSpecimen() && m_meshData->GetLandmarks().UpdateFlexiblePatches())
        m_flexibleTimer.StartOnce(20);
}

void CMeshDataRegistrationWindow::DrawSinglePoints()
{
    if (HasSpecimen())
        DrawSinglePointCylinders(LandmarkSetDrawing());
}

void CMeshDataRegistrationWindow::DrawCurvesAndPatches()
{
    if (HasSpecimen())
        DrawLandmarkCurvesAndPatches(LandmarkSetDrawing());
}

void CMeshDataRegistrationWindow::DrawNormals()
{
    if (HasSpecimen())
        DrawLandmarkNormals(LandmarkSetDrawing());
}

void CMeshDataRegistrationWindow::DrawRotatingDiscs()
{
    const std::uint32_t flags = GetDisplayFlags();
    if (!HasSpecimen() || (flags & DisplayFlags::kKnots) == 0)
        return;
    if (!m_discTimer.IsRunning() && RedRotatingDiscs())
        m_discTimer.Start(100);
    const CLandmarkData& data = m_meshData->GetLandmarks();
    CLandmarkDrawState state(flags);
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
    if (HasSpecimen())
        DrawLandmarkDimensions(LandmarkSetDrawing(), m_meshData->centre, labels);
}

CLandmarkSetDrawing CMeshDataRegistrationWindow::LandmarkSetDrawing() const
{
    return CLandmarkSetDrawing{m_meshData->GetLandmarks(),
                               GetDisplayFlags(),
                               GetGlyphSize(),
                               &m_highlight,
                               GetEditMode(),
                               m_searchPending ? nullptr : &m_meshData->GetMeshSearch(),
                               m_meshData->GetMesh().GetSizeScale()};
}

void CMeshDataRegistrationWindow::RenderBasePlane()
{
    if (!HasSpecimen())
        return;
    const std::uint32_t flags = GetDisplayFlags();
    CLandmarkDrawState state(flags);
    const bool defining = IsDefiningBasePlane();
    // Outlined, unless being defined or highlighted by the edit-primitives dialog.
    if (!defining && !m_basePlaneHighlighted)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    CBasePlaneFrame frame;
    frame.origin = m_meshData->centre;
    frame.axisU = m_meshData->axes[0];
    frame.axisV = m_meshData->axes[1];
    frame.box = m_meshData->extents;
    // Every corner of the tool in the picture, so that each can be grabbed.
    if (defining)
        frame = FitBasePlaneFrame(frame, GetBounds());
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
    CLandmarkData& data = m_meshData->GetLandmarks();
    // The staffs as drawn are what a Shift-drag of the plane grabs.
    if (DrawBasePlane(data.GetBasePlane(), kind - 1, GetGlyphSize(), data.GetPoints(), GetPlaneOffset(),
                      staffs))
        data.SetBasePlaneAxes(staffs);
    glPopMatrix();
    glPopAttrib();
}

void CMeshDataRegistrationWindow::RenderLandmarkPoints()
{
    const std::uint32_t flags = GetDisplayFlags();
    if ((flags & DisplayFlags::kSemiPoints) == 0 || !HasSpecimen())
        return;
    const float g = GetGlyphSize();
    // The semi-landmarks lie on the surface: they are computed once the search is there.
    if (!m_searchPending)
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
    CLandmarkDrawState state(flags);
    std::vector<CLabelledVector> markers;
    std::vector<Toolbox::CPoint<float>> anchors;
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
            anchors.push_back(p);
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
    // As the primitive labels: whole where the semi-landmark is in sight, else hidden.
    if (!markers.empty())
        RenderLabelledVectors(markers, g / 20, GetLabelFont(), (flags & DisplayFlags::kWire) != 0,
                              LabelSightOf(anchors, g));
    Material(200.0f, 200.0f, 0.0f);
    for (const int e : cache.flaggedEntries)
        if (e >= 0 && e < count && e < static_cast<int>(cache.normals.size()))
            DrawDisc(*cache.surfacePoints.GetPoint(e), cache.normals[e], 0.5f * g, g);
}

void CMeshDataRegistrationWindow::DrawOverlayText()
{
    // The grid box's rectangle on the screen, with the scene's matrices before the overlay replaces them.
    const std::array<float, 4> gridBox = GridBoxOnScreen(GetBounds());
    BeginOverlay();
    const wxSize size = GetClientSize();
    if (m_meshData != nullptr && !m_loading)
    {
        // Texts wider than their room are wrapped (the reports) or end in "..." (the name), never cut.
        const int columns = BitmapTextColumns(size.GetWidth(), 10);
        glColor3f(0.0f, 0.0f, 0.0f);
        DrawBitmapText(ShortenToColumns(m_meshData->GetName(), columns), 10.0f, 10.0f, 0.0f);
        // Why the pane shows no picture comes first, at the top of the pane.
        const std::string note = WrapToColumns(m_loadNote, columns);
        glColor3f(1.0f, 0.0f, 0.0f);
        if (!note.empty())
            DrawBitmapText(note, 10.0f, static_cast<float>(size.GetHeight() - 20), 0.0f);
        // The reports below it inside the grid box; a list too long for the box ends in "... and N more".
        const int noteLines =
            note.empty() ? 0 : static_cast<int>(std::count(note.begin(), note.end(), '\n')) + 1;
        const CWarningTextBox box =
            ComputeWarningTextBox(gridBox, size.GetWidth(), size.GetHeight(), noteLines);
        const int boxColumns = BitmapTextColumns(box.width, 0);
        const std::string check =
            WrapToRows(m_meshData->GetLandmarks().CheckSpecimen(), boxColumns, box.rows);
        if (!check.empty())
            DrawTextOverPicture(check, box.left, box.firstBaseline);
        // The rows it takes: a last line without a line feed (the count of lines left out) takes one.
        const int lines = static_cast<int>(std::count(check.begin(), check.end(), '\n')) +
                          (check.empty() || check.back() == '\n' ? 0 : 1);
        std::string report;
        m_worker->ReadCache([&report](const CSemiLandmarkCache& cache) { report = cache.report; });
        report = WrapToRows(report, boxColumns, box.rows - lines);
        if (!report.empty())
        {
            // Lighter than the specimen's name and the check report, yet legible over the white rim.
            glEnable(GL_BLEND);
            glColor4f(0.0f, 0.0f, 0.0f, kLegibleTextAlpha);
            DrawTextOverPicture(report, box.left, box.firstBaseline - 20.0f * static_cast<float>(lines));
        }
    }
    EndOverlay();
    DrawFocusFrameIfFocused();
}
