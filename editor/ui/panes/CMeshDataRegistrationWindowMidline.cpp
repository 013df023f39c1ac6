// The midline surface of a mesh pane: the surface through the midpoints of its highlighted dimensions,
// with a box per midpoint, one at the surface's centre vertex and grid lines every tenth row and column.
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"

#include "project/CMeshData.h"
#include "toolbox/CRay.h"
#include "toolbox/gl/DrawBox.h"
#include "toolbox/gl/DrawOrientedBox.h"
#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>

#include <set>

namespace
{
// Draws the midline surface of the pane with OpenGL, from the dimensions now highlighted. The
// surface object is updated first and decides whether there is anything to draw; then come the
// boxes, the filled surface and last the grid lines on top of it. The grid lines read the
// surface's vertices as a square grid of this size, stored row by row.
constexpr int kGrid = CMidlineSurface::kGridSize;

void DrawGridLines(const CMesh& mesh)
{
    // The indices below assume a full square grid, so a mesh of any other size gets no lines
    // instead of reads past its end.
    if (mesh.GetVertexCount() != kGrid * kGrid)
        return;
    for (int row = 0; row < kGrid; row += 10)
    {
        glBegin(GL_LINE_STRIP);
        for (int col = 0; col < kGrid; ++col)
        {
            // Vertices lie row by row: column 3 of row 10 is vertex 10 * kGrid + 3.
            const Toolbox::CPoint<float>& p = mesh.GetVertex(kGrid * row + col);
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
    }
    for (int col = 0; col < kGrid; col += 10)
    {
        glBegin(GL_LINE_STRIP);
        for (int row = 0; row < kGrid; ++row)
        {
            const Toolbox::CPoint<float>& p = mesh.GetVertex(col + kGrid * row);
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
    }
}
} // namespace

void CMeshDataRegistrationWindow::DrawMidlineSurface()
{
    if (m_meshData == nullptr || !m_meshData->HasStorage() || m_loading || m_highlightedDimensions.size() < 3)
        return;
    // The update must come before the drawable test, which would otherwise answer for the previous
    // highlight.
    m_midline.Update(m_highlightedDimensions, m_meshData->GetLandmarks(), m_meshData->axes[1]);
    if (!m_midline.IsDrawable())
        return;
    const float g = GetGlyphSize();
    // Saves the GL state that is changed below. No return may be added between here and
    // glPopAttrib, or the attribute stack would stay one level too deep.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    SetMaterial(0.9f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    for (const CMidlineSurface::CRecord& record : m_midline.GetRecords())
        DrawOrientedBox(Toolbox::CRay<float>(record.midpoint, record.direction), 2 * g, 2 * g, 2 * g, -1.0f);
    SetMaterial(0.0f, 0.2f, 0.9f, 1.0f, 0.0f, 0.0f);
    const Toolbox::CPoint<float> middle = m_midline.GetMiddleVertex();
    DrawBox(middle.x, middle.y, middle.z, 2 * g, 2 * g, 2 * g, -1.0f);
    SetMaterial(0.75f, 0.75f, 0.75f, 1.0f, 0.0f, 1.0f);
    // Pushes the filled surface slightly back in depth. The offset applies to filled polygons
    // only, so the grid lines at the same positions win the depth test instead of flickering
    // through the surface.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.5f, 2.5f);
    CMesh& mesh = m_midline.GetMesh();
    mesh.Render(std::set<int>(), false, true, false, 0, 0);
    // With lighting on, the lines would take the material's colour; with it off, glColor4f applies
    // and blending makes them half-transparent black.
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(1.5f);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    DrawGridLines(mesh);
    glPopAttrib();
}
