/*
 * Shows a document in a canvas by running a list of draw functions, the render options, on the
 * view's OpenGL context. Painting, movie frames and image capture go through RenderFrame and then
 * swap or read the back buffer; printing runs the same options into the off-screen picture between
 * BeginPrint and EndPrint. These paths hold m_contextMutex, which is not recursive, so RenderFrame
 * and RenderOptions leave the locking to their callers. RegisterRenderOptions adds the box, the
 * axes and the glove cursor, and the glove handlers show, hide and invalidate the cursor through
 * its index.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "views/COpenGLView.h"

#include "views/CAviRecorder.h"
#include "views/CApplicationServices.h"
#include "views/ComputeHandPose.h"
#include "views/COpenGLViewCanvas.h"
#include "views/CheckGLError.h"
#include "views/CQuorlCommonDocument.h"
#include "views/ParseRenderOptionText.h"
#include "toolbox/gl/DrawSimpleMesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace OpenGL
{

namespace
{

// A cube of side 2 round the origin, framed while the view has no document of the expected class.
const CExtent kDefaultExtent = {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(COpenGLView, CQuorlCommonView);

wxBEGIN_EVENT_TABLE(COpenGLView, CQuorlCommonView)
    EVT_MENU(COpenGLView::kSpinningFrictionId, COpenGLView::OnSpinningFriction)
        EVT_UPDATE_UI(COpenGLView::kSpinningFrictionId, COpenGLView::OnUpdateSpinningFriction)
            wxEND_EVENT_TABLE()

                COpenGLView::COpenGLView()
{
    // The function is set for the mesh class, not for one mesh, so each further view sets the same
    // one again.
    Toolbox::CSimpleMesh::SetRenderFunction(&Toolbox::DrawSimpleMesh);
}

COpenGLView::~COpenGLView()
{
    // The trackball holds a pointer to m_context, so it lets go before the context is destroyed.
    // If CanvasDestroyed has already run, m_canvas is null and the rest is skipped.
    m_trackball.Attach(nullptr);
    if (m_canvas)
    {
        m_canvas->DetachView();
        std::lock_guard<std::mutex> lock(m_contextMutex);
        m_context.Destroy();
    }
}

wxWindow* COpenGLView::CreateViewWindow(wxWindow* parent)
{
    m_canvas = new COpenGLViewCanvas(parent, this);
    // Create answers false without a window, and it may bind at once, so the window and the extent
    // are set before it.
    m_context.SetWindow(m_canvas);
    m_context.SetExtent(GetExtentPointer());
    m_context.Create();
    return m_canvas;
}

bool COpenGLView::OnCreate(wxDocument* document, long flags)
{
    if (!CQuorlCommonView::OnCreate(document, flags))
        return false;
    // Asked for again, because the pointer leads into the document and CreateViewWindow may have
    // stored the default cube.
    m_context.SetExtent(GetExtentPointer());
    {
        std::lock_guard<std::mutex> lock(m_contextMutex);
        const wxSize size = m_context.GetViewportSize();
        // At least 1 x 1, as Resize divides by the height. If the window is not on the screen yet,
        // nothing is resized here and the first RenderFrame does it, since HasProjection is still
        // false.
        if (m_context.MakeCurrent())
            m_context.Resize(std::max(size.GetWidth(), 1), std::max(size.GetHeight(), 1));
        m_context.ReleaseCurrent();
    }
    m_trackball.Attach(&m_context);
    return true;
}

void COpenGLView::OnInitialUpdate()
{
    CQuorlCommonView::OnInitialUpdate();
    std::lock_guard<std::mutex> lock(m_contextMutex);
    if (m_context.MakeCurrent())
    {
        // ResetModelView changes the selected matrix, so the mode comes first. The rotation is
        // dropped and the extent framed again, while the projection and its zoom stay.
        glMatrixMode(GL_MODELVIEW);
        m_context.ResetModelView();
    }
    m_context.ReleaseCurrent();
}

// The context borrows this pointer and does not copy the six floats, so they must outlive its use
// of them.
const float* COpenGLView::GetExtentPointer() const
{
    if (const auto* document = dynamic_cast<const CQuorlCommonDocument*>(GetDocument()))
        return document->GetExtent().data();
    return kDefaultExtent.data();
}

CExtent COpenGLView::GetDocumentExtent() const
{
    const float* e = GetExtentPointer();
    return {e[0], e[1], e[2], e[3], e[4], e[5]};
}

// Draws one frame into the back buffer without swapping, so that the caller can show or read it.
// The caller holds m_contextMutex. False means the context could not be bound and nothing was
// drawn.
bool COpenGLView::RenderFrame()
{
    if (!m_context.MakeCurrent())
    {
        m_context.ReleaseCurrent();
        return false;
    }
    const wxSize size = m_context.GetViewportSize();
    // Covers a window that was not yet shown when OnCreate ran, and a projection dropped by
    // ForgetProjection.
    if (!m_context.HasProjection())
        m_context.Resize(std::max(size.GetWidth(), 1), std::max(size.GetHeight(), 1));
    m_context.SetViewport(size.GetWidth(), size.GetHeight());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    // Keeps the view's rotation intact, whatever transforms the options leave on the model-view
    // matrix.
    glPushMatrix();
    RenderOptions();
    glPopMatrix();
    glFinish();
    m_context.ReleaseCurrent();
    return true;
}

void COpenGLView::PaintCanvas()
{
    std::lock_guard<std::mutex> lock(m_contextMutex);
    // Raises the depth to 1, so that RenderFrame's own release brings it back to 1 and not to 0:
    // the context still counts as bound for the swap and the error check.
    m_context.MakeCurrent();
    if (RenderFrame())
    {
        m_canvas->SwapBuffers();
        CheckGLError("after a frame of a view");
    }
    m_context.ReleaseCurrent();
}

void COpenGLView::ResizeCanvas()
{
    const wxSize size = m_context.GetViewportSize();
    // An empty client area would give an aspect with a zero in it; the old projection is kept
    // until there is a size again.
    if (size.GetWidth() < 1 || size.GetHeight() < 1)
        return;
    std::lock_guard<std::mutex> lock(m_contextMutex);
    if (m_context.MakeCurrent())
        m_context.ResizeKeepingOrientation(size.GetWidth(), size.GetHeight());
    m_context.ReleaseCurrent();
}

void COpenGLView::CanvasDestroyed()
{
    // The order matters: the trackball lets go first, Destroy still needs the window to bind the
    // context, and just then is the window forgotten. The null m_canvas tells the destructor that
    // this has been done.
    m_trackball.Attach(nullptr);
    std::lock_guard<std::mutex> lock(m_contextMutex);
    m_context.Destroy();
    m_context.SetWindow(nullptr);
    m_canvas = nullptr;
}

void COpenGLView::OnMovieFrame()
{
    CAviRecorder* writer = GetMovieWriter();
    std::vector<std::uint8_t>* buffer = GetMovieBuffer();
    // The writer states how many bytes a frame has; a smaller buffer skips the frame.
    if (!writer || !buffer || buffer->size() < writer->GetImageSize())
        return;
    bool read = false;
    {
        std::lock_guard<std::mutex> lock(m_contextMutex);
        // Declared after the lock, so it restores the moving state before the mutex is released.
        const COpenGLContext::CFullDetail full(m_context);
        m_context.MakeCurrent();
        if (RenderFrame())
        {
            glReadBuffer(GL_BACK);
            // Here each row is padded to a multiple of 4 bytes: 5 BGR pixels take 16 bytes instead
            // of 15. The other read-back code counts on 1, so it is set back afterwards.
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, GetMovieWidth(), GetMovieHeight(), GL_BGR, GL_UNSIGNED_BYTE, buffer->data());
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            read = true;
        }
        m_context.ReleaseCurrent();
    }
    // The pixels are in the buffer by now, so the writer runs without holding up users of the
    // context.
    if (read)
        writer->AddFrame(buffer->data());
}

void COpenGLView::CaptureImage(wxImage* image, CSGIImage* sgi, CRGBImage* rgb)
{
    std::lock_guard<std::mutex> lock(m_contextMutex);
    const COpenGLContext::CFullDetail full(m_context);
    // Holds the binding across RenderFrame and the read-back; the pixels are taken before any
    // swap.
    m_context.MakeCurrent();
    if (RenderFrame())
        m_context.ReadFramebuffer(image, sgi, rgb);
    m_context.ReleaseCurrent();
}

void COpenGLView::PrintPage(wxDC& dc, int pageWidth, int pageHeight, bool preview)
{
    std::lock_guard<std::mutex> lock(m_contextMutex);
    const COpenGLContext::CFullDetail full(m_context);
    if (m_context.BeginPrint(pageWidth, pageHeight, preview))
        RenderOptions();
    // Called after a failed BeginPrint too, because just EndPrint ends the printing state; it then
    // draws nothing on the DC.
    m_context.EndPrint(dc);
}

void COpenGLView::OnPinchGloveData()
{
    // The cursor is kept in a display list that has the old hand pose recorded in it, so new data
    // must force it to be compiled again.
    InvalidateRenderOption(m_gloveOption);
    RefreshViewWindow();
}

void COpenGLView::StartPinchGlove()
{
    CQuorlCommonView::StartPinchGlove();
    // The option is registered hidden and is shown just between Start and Stop.
    SetRenderOptionState(m_gloveOption, true);
    RefreshViewWindow();
}

void COpenGLView::StopPinchGlove()
{
    CQuorlCommonView::StopPinchGlove();
    SetRenderOptionState(m_gloveOption, false);
    RefreshViewWindow();
}

void COpenGLView::StopSpin()
{
    m_trackball.StopSpin();
}

bool COpenGLView::ReadOrientation(Toolbox::CGenericFile& file, int& width, int& height)
{
    std::string error;
    // The reason for a failure is dropped; the caller learns of it from the answer alone.
    return m_context.ReadOrientation(file, width, height, error);
}

bool COpenGLView::LoadOrientation(const std::string& path, int& width, int& height, std::string& error)
{
    // An orientation saved with another mesh may look past this one.
    const CExtent extent = GetDocumentExtent();
    return m_context.LoadOrientation(path, width, height, nullptr, error, &extent);
}

bool COpenGLView::SaveOrientation(const std::string& path, int width, int height, std::string& error)
{
    return m_context.SaveOrientation(path, width, height, nullptr, error);
}

// Answers the option's index, which InvalidateRenderOption and SetRenderOptionState take. Options
// are appended, so earlier indices stay valid.
int COpenGLView::AddRenderOption(const std::string& text, CRenderOption::DrawFunction draw,
                                 bool useDisplayList, bool shown, int passFlag)
{
    CRenderOption option;
    option.text = text;
    option.draw = std::move(draw);
    option.useDisplayList = useDisplayList;
    option.shown = shown;
    option.passFlag = passFlag;
    // The items' first states hold from the start, not only once the menu has been built.
    for (const CRenderOptionItem& item : ParseRenderOptionText(text).items)
    {
        option.itemValues.push_back(item.value);
        if (item.on)
            option.selectedValues.insert(item.value);
    }
    m_renderOptions.push_back(std::move(option));
    return static_cast<int>(m_renderOptions.size()) - 1;
}

void COpenGLView::InvalidateRenderOption(int index)
{
    // An index outside the list is ignored, so a call for an option that was never added does no
    // harm.
    if (index >= 0 && index < static_cast<int>(m_renderOptions.size()))
        m_renderOptions[index].listValid = false;
}

void COpenGLView::SetRenderOptionState(int index, bool shown)
{
    if (index < 0 || index >= static_cast<int>(m_renderOptions.size()))
        return;
    m_renderOptions[index].shown = shown;
    m_renderOptions[index].listValid = false;
}

void COpenGLView::RegisterRenderOptions()
{
    // The 100 in the text is the item value that DrawBoundingBox looks for. The casts in these
    // functions hold because RenderOptions passes the very view that registered them.
    m_boundingBoxOption = AddRenderOption(
        "&Bounding box\n&View oriented|on|100",
        [](CQuorlCommonView& view, const std::set<int>& values)
        { static_cast<COpenGLView&>(view).DrawBoundingBox(values); },
        false, true, 0);
    m_axesOption = AddRenderOption(
        "&Axes\n&Labels|on\n&Fat vectors",
        [](CQuorlCommonView& view, const std::set<int>& values)
        { static_cast<COpenGLView&>(view).DrawAxes(values); },
        false, true, 0);
    // Uses a display list and starts hidden, unlike the two above, which are drawn afresh in each
    // frame.
    m_gloveOption = AddRenderOption(
        "",
        [](CQuorlCommonView& view, const std::set<int>& values)
        { static_cast<COpenGLView&>(view).DrawPinchGloveCursor(values); },
        true, false, 0);
}

void COpenGLView::RenderOptions()
{
    // InitGL leaves lighting off, so it is switched on here for the options.
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    // Runs from the last option to the first, so one registered later is drawn earlier, and the
    // bounding box comes after the axes.
    for (int i = static_cast<int>(m_renderOptions.size()) - 1; i >= 0; --i)
    {
        CRenderOption& option = m_renderOptions[i];
        // While the trackball's drag flag is set, options with passFlag 0 are left out, among them
        // the three registered above.
        if (!option.shown || (m_trackball.GetDragStartFlag() && option.passFlag == 0) || !option.draw)
            continue;
        // Printing draws directly, so it neither uses the lists nor rebuilds them.
        if (!option.useDisplayList || m_context.IsPrinting())
        {
            option.draw(*this, option.selectedValues);
            continue;
        }
        if (!option.listValid)
        {
            // -1 means that no list has been made. Once made, the same list is overwritten at each
            // later compile.
            if (option.displayList == -1)
                option.displayList = static_cast<int>(glGenLists(1));
            // GL_COMPILE records without drawing; the picture comes from glCallList below, in this
            // frame as in later ones.
            glNewList(static_cast<GLuint>(option.displayList), GL_COMPILE);
            option.draw(*this, option.selectedValues);
            glEndList();
            option.listValid = true;
        }
        // If glGenLists had no name to give it answered 0, which is not a list, and the call is
        // skipped.
        if (glIsList(static_cast<GLuint>(option.displayList)))
            glCallList(static_cast<GLuint>(option.displayList));
    }
}

void COpenGLView::DrawBoundingBox(const std::set<int>& values)
{
    if (values.count(100))
        DrawDocumentExtent();
    else
        DrawSolidExtent(GetDocumentExtent());
}

void COpenGLView::DrawDocumentExtent()
{
    // The qualifier is needed: the plain name would find this method and call it without end.
    OpenGL::DrawDocumentExtent(GetDocumentExtent());
}

void COpenGLView::DrawAxes(const std::set<int>& values)
{
    OpenGL::DrawAxes(GetDocumentExtent(), values, GetArrowMesh());
}

void COpenGLView::DrawPinchGloveCursor(const std::set<int>& /*values*/)
{
    const CApplicationServices* app = CApplicationServices::Get();
    if (!app)
        return;
    const CExtent extent = GetDocumentExtent();
    const float largest = std::max({extent[1] - extent[0], extent[3] - extent[2], extent[5] - extent[4]});
    for (int hand = 0; hand < 2; ++hand)
    {
        CHandPose pose;
        const Toolbox::CSimpleMesh& mesh = GetHandMesh(hand);
        // A hand without a pose or with an empty mesh is passed over; the other one is still
        // drawn.
        if (!app->GetHandPose(hand, extent, pose) || mesh.GetVertexCount() == 0)
            continue;
        const Toolbox::CBoundingBox& bounds = mesh.GetBounds();
        const float sx = bounds.GetMaxX() - bounds.GetMinX();
        const float sy = bounds.GetMaxY() - bounds.GetMinY();
        const float sz = bounds.GetMaxZ() - bounds.GetMinZ();
        const float meshLargest = std::max({sx, sy, sz});
        // Avoids dividing by 0 in the scale. Written as a negation, the test turns away NaN as
        // well.
        if (!(meshLargest > 0.0f))
            continue;
        // Radians to degrees, with the sign reversed for hand 1: 0.5 gives about 28.6 for hand 0
        // and -28.6 for hand 1.
        const float angle = pose.angleRad * 180.0f / 3.14159265f * (hand == 1 ? -1.0f : 1.0f);
        // With a largest side of 2 and a mesh 4 across, this is 4 / 80 = 0.05, and the hand is
        // drawn 0.2 across.
        const float scale = largest * largest / (20.0f * meshLargest);
        // Keeps the fill mode and the material set here from reaching options that are drawn
        // later.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushMatrix();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        SetHandMaterial(pose.contactMask);
        // A vertex meets these calls from the last to the first: moved by half the mesh size,
        // turned 90 degrees about y, scaled, turned to the pose and carried to the hand's
        // position.
        glTranslatef(pose.position[0], pose.position[1], pose.position[2]);
        glRotatef(angle, pose.axis[0], pose.axis[1], pose.axis[2]);
        glScalef(scale, scale, scale);
        glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
        glTranslatef(-sx / 2, -sy / 2, -sz / 2);
        mesh.Render();
        glPopMatrix();
        glPopAttrib();
    }
}

void COpenGLView::OnSpinningFriction(wxCommandEvent& /*event*/)
{
    m_trackball.SetFriction(!m_trackball.GetFriction());
}

void COpenGLView::OnUpdateSpinningFriction(wxUpdateUIEvent& event)
{
    // The tick follows the trackball's own flag, so the menu keeps no second copy of the state.
    event.Check(m_trackball.GetFriction());
}

} // namespace OpenGL
