#include "editor/ui/panes/CPointSetRegistrationWindow.h"

#include "editor/DisplayFlags.h"

#include <GL/gl.h>

#include <set>

CPointSetRegistrationWindow::CPointSetRegistrationWindow(wxWindow* parent, wxWindowID id,
                                                         const wxString& name)
    : CRegistrationWindow(parent, id, name)
{
}

void CPointSetRegistrationWindow::Render()
{
    if (GetTrackball().GetDragStartFlag() != 0)
        return;
    if ((GetDisplayFlags() & DisplayFlags::kSurface) != 0)
    {
        SetRoseMaterial();
        RenderMesh(m_redMesh);
        SetBlueGreyMaterial();
        RenderMesh(m_blueMesh);
    }
    CRegistrationWindow::Render();
    DrawFocusFrameIfFocused();
}

void CPointSetRegistrationWindow::RenderMesh(CMesh& mesh)
{
    if (mesh.GetVertexCount() == 0)
        return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    mesh.Render(std::set<int>(), false, false, false, 0, 0);
    glPopAttrib();
}

void CPointSetRegistrationWindow::SetOpacity(float opacity)
{
    CRegistrationWindow::SetOpacity(opacity);
    for (CMesh* mesh : {&m_redMesh, &m_blueMesh, &m_combinedMesh})
        mesh->SetAlpha(opacity);
}

void CPointSetRegistrationWindow::Reset()
{
    m_redMesh.Clear();
    m_blueMesh.Clear();
    m_combinedMesh.Clear();
    m_currentMesh.Clear();
    m_landmarks.Clear();
    Refresh(false);
}

void CPointSetRegistrationWindow::SetMesh(const CMesh& mesh, const CLandmarkData& landmarks, bool reset)
{
    if (reset)
        Reset();
    m_blueMesh = mesh;
    m_landmarks = landmarks;
    if (m_blueMesh.GetVertexCount() > 0)
    {
        const Toolbox::CBoundingBox& box = m_blueMesh.GetBounds();
        SetBounds({box.GetMinX(), box.GetMaxX(), box.GetMinY(), box.GetMaxY(), box.GetMinZ(), box.GetMaxZ()});
    }
    Refresh(false);
}
