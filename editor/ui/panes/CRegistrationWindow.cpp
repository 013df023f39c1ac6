/*
 * Provides what the registration panes share: an OpenGL window with a trackball, display flags, a
 * data extent, a reference plane and a set of materials. The extent ties the parts together: the
 * context is given its storage once, SetBounds overwrites it in place, and Reframe then renews the
 * projection and asks for a repaint. Glyph sizes are derived from the same extent. Drawing goes
 * through Render, which leaves the contents to RenderScene.
 */
#include "editor/ui/panes/CRegistrationWindow.h"

#include "editor/DisplayFlags.h"
#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>

#include <algorithm>

namespace
{
// Ties the menu command to its update handler: both are bound to this id in the constructor.
constexpr int kSpinningFriction = 2081;
} // namespace

CRegistrationWindow::CRegistrationWindow(wxWindow* parent, wxWindowID id, const wxString& name)
    : OpenGL::COpenGLWindow(parent, id, wxPoint(-20, -20), wxSize(30, 30)),
      m_displayFlags(DisplayFlags::kPaneDefault)
{
    SetName(name);
    SetLabel(name);
    m_context.SetExtent(m_extent.data());
    // A turned specimen whole in a wide pane stays whole when the pane becomes narrow (a layout change).
    m_context.SetKeepBoxWhole(true);
    m_trackball.Attach(&m_context);
    Bind(wxEVT_LEFT_DOWN, &CRegistrationWindow::OnLeftDown, this);
    Bind(wxEVT_KILL_FOCUS, &CRegistrationWindow::OnKillFocus, this);
    Bind(wxEVT_MENU, &CRegistrationWindow::OnSpinningFriction, this, kSpinningFriction);
    Bind(wxEVT_UPDATE_UI, &CRegistrationWindow::OnUpdateSpinningFriction, this, kSpinningFriction);
}

CRegistrationWindow::~CRegistrationWindow()
{
    // Detaches the trackball from the context before the members are destroyed, so it holds no
    // pointer to a context that is gone.
    m_trackball.Attach(nullptr);
}

void CRegistrationWindow::Render()
{
    if (m_trackball.GetDragStartFlag() != 0 || !m_showDataBounds)
        return;
    DrawAxes();
    RenderScene();
}

// Choosing a plane puts it back at offset 0, even when the same kind is chosen again.
void CRegistrationWindow::ShowReferencePlane(int kind)
{
    m_referencePlane = kind;
    m_planeOffset = 0.0f;
}

void CRegistrationWindow::SetPlaneOffset(float offset)
{
    // Offsets are kept within -1 to 1: 1.5 becomes 1.
    m_planeOffset = std::clamp(offset, -1.0f, 1.0f);
}

float CRegistrationWindow::GetGlyphSize() const
{
    return DisplayFlags::GetGlyphSize(m_extent, m_displayFlags);
}

void CRegistrationWindow::SetBounds(const CExtent& extent)
{
    m_extent = extent;
    Reframe();
}

// Expects six floats, a minimum and maximum for each axis. A null pointer or a flat axis keeps the
// old bounds: 0, 2, 0, 1, 3, 3 is refused because its third axis has no size.
void CRegistrationWindow::SetTreeExtent(const float* extent)
{
    if (extent == nullptr)
        return;
    // Written as a negated comparison so that NaN is refused as well, since comparing it yields
    // false.
    for (int axis = 0; axis < 3; ++axis)
        if (!(extent[2 * axis + 1] - extent[2 * axis] > 0.0f))
            return;
    CExtent copy;
    std::copy(extent, extent + 6, copy.begin());
    SetBounds(copy);
}

void CRegistrationWindow::OnTreeNodeClicked()
{
    m_trackball.StopSpin();
}

void CRegistrationWindow::Reframe()
{
    const wxSize size = GetClientSize();
    // The context is made current and released under the lock. If the lock is not obtained, the
    // projection stays as it was and only the repaint is requested.
    if (LockContext())
    {
        // A hidden pane has no drawable: it frames the extent when it is next drawn on the screen.
        if (m_context.MakeCurrent())
            m_context.Resize(std::max(size.GetWidth(), 1), std::max(size.GetHeight(), 1));
        else
            m_context.ForgetProjection();
        m_context.ReleaseCurrent();
        UnlockContext();
    }
    Refresh(false);
}

// Draws in pixels over the scene, 2 inside the edges: a 100 by 50 pane gets corners (2, 2) and
// (98, 48).
void CRegistrationWindow::DrawFocusFrame(int left, int top, int right, int bottom)
{
    BeginOverlay();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, 0.25f);
    glBegin(GL_LINE_LOOP);
    glVertex2i(left + 2, top + 2);
    glVertex2i(right - 2, top + 2);
    glVertex2i(right - 2, bottom - 2);
    glVertex2i(left + 2, bottom - 2);
    glEnd();
    EndOverlay();
}

void CRegistrationWindow::DrawFocusFrameIfFocused()
{
    if (FindFocus() != this)
        return;
    const wxSize size = GetClientSize();
    DrawFocusFrame(0, 0, size.GetWidth(), size.GetHeight());
}

void CRegistrationWindow::SetGreyMaterial()
{
    SetMaterial(127.0f / 255.0f, 127.0f / 255.0f, 127.0f / 255.0f, 1.0f, 0.2f, 50.0f);
}

void CRegistrationWindow::SetBlueGreyMaterial()
{
    SetMaterial(149.0f / 255.0f, 169.0f / 255.0f, 206.0f / 255.0f, 1.0f, 0.2f, 50.0f);
}

void CRegistrationWindow::SetRoseMaterial()
{
    SetMaterial(172.0f / 255.0f, 127.0f / 255.0f, 127.0f / 255.0f, 1.0f, 0.2f, 50.0f);
}

void CRegistrationWindow::SetLightGreyMaterial()
{
    SetMaterial(225.0f / 255.0f, 225.0f / 255.0f, 225.0f / 255.0f, 1.0f, 0.2f, 50.0f);
}

void CRegistrationWindow::SetPaleBlueMaterial()
{
    SetMaterial(205.0f / 255.0f, 223.0f / 255.0f, 237.0f / 255.0f, 1.0f, 0.2f, 50.0f);
}

// Taking the focus makes the frame appear here; Skip lets the click go on to other handlers.
void CRegistrationWindow::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    event.Skip();
}

void CRegistrationWindow::OnKillFocus(wxFocusEvent& event)
{
    // The repaint removes the focus frame, which is drawn only while this window has the focus.
    event.Skip();
    Refresh(false);
}

void CRegistrationWindow::OnSpinningFriction(wxCommandEvent& /*event*/)
{
    m_trackball.SetFriction(!m_trackball.GetFriction());
}

void CRegistrationWindow::OnUpdateSpinningFriction(wxUpdateUIEvent& event)
{
    event.Enable(true);
    // Reads the state back from the trackball, so the menu's check mark needs no copy of its own.
    event.Check(m_trackball.GetFriction());
}
