/*
 * Carries trackball operations out as changes to the OpenGL matrices of an attached context and
 * tracks whether its view is moving. BeginUpdate makes the context current and EndUpdate releases
 * it; the matrix methods do nothing unless the context is bound. SaveMatrices takes the copies
 * from which SetZoom, Rotate, Roll and Pan rebuild a matrix, so it must run before them. While
 * mesh detail levels are enabled, BeginUpdate also restarts the rest timer, whose event returns
 * through WindowProc to OnRest.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/glcanvas.h>

#include "views/CTrackballOpenGLHook.h"

#include "toolbox/gl/CMeshDetailLevels.h"
#include "views/COpenGLContext.h"

#include <GL/gl.h>

#include <cmath>

namespace OpenGL
{

CTrackballOpenGLHook::CTrackballOpenGLHook() : m_timer(this, kSpinTimerId), m_restTimer(this, kRestTimerId)
{
}

CTrackballOpenGLHook::~CTrackballOpenGLHook()
{
    m_timer.Stop();
    m_restTimer.Stop();
}

void CTrackballOpenGLHook::Attach(COpenGLContext* context)
{
    // A rest still pending for the old context must not fire on the new one, so the timer stops
    // and the old context is taken out of its moving state here.
    m_restTimer.Stop();
    if (m_context)
        m_context->SetMoving(false);
    m_context = context;
    Install(context ? context->GetWindow() : nullptr);
}

int CTrackballOpenGLHook::CallUserCallback(int a, int b)
{
    return m_userCallback ? m_userCallback(a, b) : 0;
}

bool CTrackballOpenGLHook::CanDraw() const
{
    return m_context && m_context->IsBound();
}

bool CTrackballOpenGLHook::WindowProc(wxEvent& event)
{
    // Both timers report to this object, so the id tells them apart; spin timer events go on to
    // the base class.
    if (event.GetEventType() == wxEVT_TIMER && event.GetId() == kRestTimerId)
    {
        OnRest();
        return true;
    }
    return CTrackballHook::WindowProc(event);
}

void CTrackballOpenGLHook::NoteMotion()
{
    if (!m_context || !CMeshDetailLevels::IsEnabled())
        return;
    m_context->SetMoving(true);
    // Starting a running one-shot timer restarts it, so the wait counts from the latest motion.
    m_restTimer.Start(kRestMs, wxTIMER_ONE_SHOT);
}

void CTrackballOpenGLHook::OnRest()
{
    if (m_context && m_context->EndMoving())
        Redraw();
}

void CTrackballOpenGLHook::BeginUpdate()
{
    NoteMotion();
    if (m_context)
        m_context->MakeCurrent();
}

void CTrackballOpenGLHook::EndUpdate()
{
    if (m_context)
        m_context->ReleaseCurrent();
}

void CTrackballOpenGLHook::Redraw()
{
    if (GetWindow())
        GetWindow()->Refresh(false);
}

int CTrackballOpenGLHook::StartTimer(int id, int intervalMs)
{
    // The event carries the caller's id, which must differ from kRestTimerId or WindowProc would
    // take it for the rest timer.
    m_timer.SetOwner(this, id);
    m_timer.Start(intervalMs);
    return id;
}

void CTrackballOpenGLHook::StopTimer(int /*id*/)
{
    m_timer.Stop();
}

void CTrackballOpenGLHook::SaveMatrices()
{
    if (!CanDraw())
        return;
    glGetFloatv(GL_MODELVIEW_MATRIX, m_savedModelView.data());
    glGetFloatv(GL_PROJECTION_MATRIX, m_savedProjection.data());
}

wxSize CTrackballOpenGLHook::GetClientSize() const
{
    return GetWindow() ? GetWindow()->GetClientSize() : wxSize(0, 0);
}

void CTrackballOpenGLHook::Zoom(float z)
{
    if (!CanDraw())
        return;
    glMatrixMode(GL_PROJECTION);
    // Multiplies the current projection, so successive calls add up, whereas SetZoom starts again
    // from the saved one.
    glTranslatef(0.0f, 0.0f, z);
    glMatrixMode(GL_MODELVIEW);
}

void CTrackballOpenGLHook::SetZoom(float z)
{
    if (!CanDraw())
        return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMultMatrixf(m_savedProjection.data());
    glTranslatef(0.0f, 0.0f, z);
    glMatrixMode(GL_MODELVIEW);
}

void CTrackballOpenGLHook::Rotate(float angle, float ax, float ay)
{
    if (!CanDraw())
        return;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The rotation stands to the left of the saved matrix, so it turns the scene about the eye's
    // axes; angle is the total since SaveMatrices, not a step.
    glRotatef(angle, ax, ay, 0.0f);
    glMultMatrixf(m_savedModelView.data());
}

void CTrackballOpenGLHook::Roll(float angle)
{
    if (!CanDraw())
        return;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(angle, 0.0f, 0.0f, 1.0f);
    glMultMatrixf(m_savedModelView.data());
}

void CTrackballOpenGLHook::Pan(float dx, float dy)
{
    if (!CanDraw())
        return;
    // Element 15 of a glFrustum projection translated by z = -5 is 5, so dx = 0.1 then shifts the
    // scene by 0.5: the pan grows with the viewing distance.
    const float distance = std::abs(m_savedProjection[15]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(dx * distance, dy * distance, 0.0f);
    glMultMatrixf(m_savedModelView.data());
}

void CTrackballOpenGLHook::OnDragStarted(int /*flags*/, int /*x*/, int /*y*/)
{
}

} // namespace OpenGL
