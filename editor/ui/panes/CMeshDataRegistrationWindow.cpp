#include "editor/ui/panes/CMeshDataRegistrationWindow.h"

#include "editor/DisplayFlags.h"
#include "project/CMeshData.h"
#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>

#include <set>

CMeshDataRegistrationWindow::CMeshDataRegistrationWindow(wxWindow* parent, wxWindowID id,
                                                         const wxString& name)
    : CRegistrationWindow(parent, id, name)
{
}

void CMeshDataRegistrationWindow::Render()
{
    if (GetTrackball().GetDragStartFlag() != 0)
        return;
    if (m_meshData != nullptr && !m_loading)
    {
        if (ShowsDataBounds())
            DrawPrincipalAxes(m_meshData->centre, m_meshData->axes[0], m_meshData->axes[1],
                              m_meshData->axes[2], m_meshData->extents);
        RenderSurface();
        DrawMidlineSurface();
    }
    CRegistrationWindow::Render();
    DrawFocusFrameIfFocused();
}

void CMeshDataRegistrationWindow::RenderSurface()
{
    const std::uint32_t flags = GetDisplayFlags();
    CMesh& mesh = m_meshData->GetMesh();
    if ((flags & DisplayFlags::kSurface) == 0 || mesh.GetVertexCount() == 0)
        return;
    const bool transparent = (flags & DisplayFlags::kTransparent) != 0;
    const auto& color = GetMeshColor();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, (flags & DisplayFlags::kWire) != 0 ? GL_LINE : GL_FILL);
    glEnable(GL_BLEND);
    SetMaterial(color[0], color[1], color[2], transparent ? GetOpacityValue() : 1.0f, 0.2f, 50.0f);
    mesh.Render(std::set<int>(), transparent, (flags & DisplayFlags::kColor) != 0,
                (flags & DisplayFlags::kCurvatureColoring) != 0, 0, 0);
    glPopAttrib();
}

void CMeshDataRegistrationWindow::SetOpacity(float opacity)
{
    CRegistrationWindow::SetOpacity(opacity);
    if (m_meshData != nullptr && !m_loading)
        m_meshData->GetMesh().SetAlpha(opacity);
}

void CMeshDataRegistrationWindow::SetEditMode(int mode)
{
    CRegistrationWindow::SetEditMode(mode);
    ClearHighlight();
    Refresh(false);
}

bool CMeshDataRegistrationWindow::HasCompleteBasePlane() const
{
    return false;
}

CRegistrationWindow::CExtent CMeshDataRegistrationWindow::ComputeSpecimenBounds() const
{
    if (m_meshData == nullptr)
        return {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};
    const CMesh& mesh = m_meshData->GetMesh();
    if (mesh.GetVertexCount() > 0)
    {
        const Toolbox::CBoundingBox& box = mesh.GetBounds();
        return {box.GetMinX(), box.GetMaxX(), box.GetMinY(), box.GetMaxY(), box.GetMinZ(), box.GetMaxZ()};
    }
    return m_meshData->GetLandmarks().GetBounds();
}

bool CMeshDataRegistrationWindow::ReadPaneLandmarks(bool& newerVersion)
{
    newerVersion = false;
    if (m_meshData == nullptr)
        return true;
    const bool read = m_meshData->ReadLandmarks(newerVersion);
    m_landmarksWritable = read;
    return read;
}

bool CMeshDataRegistrationWindow::WritePaneLandmarks()
{
    if (m_meshData == nullptr || !m_landmarksWritable || m_loading)
        return true;
    return m_meshData->WriteLandmarks();
}
