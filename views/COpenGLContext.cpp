/*
 * Takes one window's OpenGL context through its life: Create makes it, the first bind sets its
 * state, Destroy frees what was made in it. GL work is bracketed by MakeCurrent and
 * ReleaseCurrent, which count nesting so that just the outermost call binds. Rotation and framing
 * live in the model-view matrix and the eye's distance in the projection matrix; resizing,
 * orientation files and printing read both back from GL and put them in again. BeginPrint keeps
 * its binding until EndPrint, with the off-screen picture held in m_print between them.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
// The framebuffer and shader entry points of GL 2 and 3 are declared by glext.h with this set.
#define GL_GLEXT_PROTOTYPES 1
#include <wx/glcanvas.h>

#include "views/COpenGLContext.h"

#include "views/CheckGLError.h"
#include "views/ComputePrintBitmapSize.h"
#include "platform/Resources.h"
#include "toolbox/CRGBImage.h"
#include "toolbox/CSGIImage.h"
#include "toolbox/CViewOrientation.h"
#include "toolbox/ComputeWholeBoxDistance.h"
#include "toolbox/LoadOrientationFile.h"
#include "toolbox/OrientationShowsBox.h"
#include "toolbox/ReadOrientation.h"
#include "toolbox/SaveOrientationFile.h"
#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace OpenGL
{

// The off-screen picture of a print: a framebuffer object with colour and depth render buffers.
struct COpenGLContext::CPrintTarget
{
    // GL never generates the name 0, so FreePrintTarget can tell from it that an object was not
    // made.
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    // The picture's size in pixels. The page size below is kept apart from it, as EndPrint scales
    // the one to fit the other.
    int width = 0;
    int height = 0;
    int pageWidth = 0;
    int pageHeight = 0;
    // The viewport in force before printing, put back by FreePrintTarget.
    GLint viewport[4] = {0, 0, 0, 0};
    bool bound = false; // the picture was made and the context bound for it
};

COpenGLContext::COpenGLContext() = default;

// Defined here because the header merely declares CPrintTarget and wxGLContext, and the unique_ptr
// members need the complete types to delete them.
COpenGLContext::~COpenGLContext() = default;

wxGLAttributes COpenGLContext::MakeCanvasAttributes()
{
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    return attributes;
}

bool COpenGLContext::Create()
{
    if (m_context)
        return true;
    if (!m_window)
        return false;
    wxGLContextAttrs attributes;
    // The compatibility profile keeps the matrix stacks and the fixed lighting that this class
    // works with; a core profile has neither.
    attributes.PlatformDefaults().CompatibilityProfile().EndList();
    // The new context stays local until IsOK has answered, so a failure leaves m_context null and
    // a later Create can try again.
    auto context = std::make_unique<wxGLContext>(m_window, nullptr, &attributes);
    if (!context->IsOK())
        return false;
    m_context = std::move(context);
    // A new context starts with GL's default state, so what was known about an earlier one no
    // longer holds.
    m_initialised = false;
    m_hasProjection = false;
    if (MakeCurrent())
        InitialiseBoundContext();
    ReleaseCurrent();
    return true;
}

void COpenGLContext::Destroy()
{
    if (!m_context)
        return;
    // The program and a subclass's GL objects can be deleted just while the context is bound, so
    // this comes before m_context is reset.
    if (MakeCurrent() && m_initialised)
    {
        DestroyCg();
        OnTeardown();
    }
    // m_bound still holds the answer of the MakeCurrent above; ReleaseCurrent may clear it, so the
    // test must come first.
    if (m_bound)
        m_meshBuffers.Free();
    else
        m_meshBuffers.Abandon(); // the buffer objects go with the context
    ReleaseCurrent();
    m_morphProgram.Abandon(); // still set only when the context could not be bound: it goes with the context
    m_context.reset();
    m_initialised = false;
    // Forced to 0 so that, after another Create, the next MakeCurrent counts as the outermost one
    // and really binds.
    m_currentDepth = 0;
    m_bound = false;
}

void COpenGLContext::InitGL()
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClearDepth(1.0);
    SetMaterial(0.75f, 0.6f, 0.2f, 1.0f, 0.2f, 50.0f);
    const GLfloat position[] = {-7.0f, 7.0f, 25.0f, 1.0f};
    const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    // GL transforms the position by the model-view matrix in force at this call, the identity in a
    // new context, and stores it in eye coordinates. Turning the model later does not move the
    // light.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    // Rows without padding, as the read-back code that steps by width * 3 expects: a row of 5 RGB
    // pixels takes 15 bytes, not 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // ApplyExtentTransform scales the model-view matrix and so the normals; this brings them back
    // to length 1 for the lighting.
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
}

void COpenGLContext::OnTeardown()
{
}

void COpenGLContext::SetViewport(int width, int height)
{
    glViewport(0, 0, width, height);
}

// Works on whichever matrix is selected, so the caller selects GL_MODELVIEW first.
void COpenGLContext::ResetModelView()
{
    glLoadIdentity();
    ApplyExtentTransform();
}

void COpenGLContext::SetProjection(double aspect)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, aspect, 0.1, 1000.0);
    // The bottom row of the perspective matrix is (0, 0, -1, 0), so multiplying it by a
    // translation of -2.5 along z puts 2.5 into element 15. ResizeKeepingOrientation reads the
    // user's zoom from there.
    ApplyCameraDistance();
}

void COpenGLContext::Resize(int width, int height)
{
    // Remembered for IsProjectedFor, by which ResizeKeepingOrientation tells whether the size has
    // really changed.
    m_projectionWidth = width;
    m_projectionHeight = height;
    SetViewport(width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The casts come before the division: 800 x 600 gives 1.33, where integers would give 1.
    // SetProjection leaves GL_PROJECTION selected, hence the switch after it.
    SetProjection(static_cast<double>(width) / static_cast<double>(height));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ResetModelView();
    m_hasProjection = true;
    m_eyeDistance.Reset();
}

// Inner calls repeat the outermost answer without another try: when the bind fails at depth 1, a
// call at depth 2 answers false even if the window has been shown in between.
bool COpenGLContext::MakeCurrent()
{
    const bool outermost = m_currentDepth <= 0;
    ++m_currentDepth;
    if (outermost)
        m_bound = Bind();
    return m_bound;
}

bool COpenGLContext::Bind()
{
    // A window that is not on the screen yet has no drawable to bind to.
    if (!m_context || !m_window || !m_window->IsShownOnScreen() || !m_window->SetCurrent(*m_context))
        return false;
    // Repeated at each outermost bind, since the context of another view may have been bound in
    // the meantime.
    m_meshBuffers.Activate();
    if (!m_initialised)
        InitialiseBoundContext();
    return true;
}

void COpenGLContext::InitialiseBoundContext()
{
    // Set whatever SetupCg answers, so a program that does not compile is not tried again at each
    // bind.
    m_initialised = true;
    InitGL();
    SetupCg();
    CheckGLError("after set-up");
}

// Reaching depth 0 ends the bookkeeping but makes no GL call: the context stays current on the
// thread until another one is bound.
void COpenGLContext::ReleaseCurrent()
{
    if (--m_currentDepth <= 0)
        m_bound = false;
}

bool COpenGLContext::SetupCg()
{
    if (m_cgSource.empty())
        return true;
    DestroyCg();
    std::string error;
    if (!m_morphProgram.Compile(m_cgSource, error))
    {
        for (int i = 0; i < 10; ++i)
            wxBell();
        return false;
    }
    // A uniform location belongs to one linked program, so it is looked up again after each
    // Compile.
    m_modelViewProjLocation = glGetUniformLocation(m_morphProgram.GetProgram(), "ModelViewProj");
    return true;
}

void COpenGLContext::DestroyCg()
{
    m_morphProgram.Release();
    // GL itself uses -1 for a uniform that is not found, and setting a uniform at -1 is silently
    // ignored.
    m_modelViewProjLocation = -1;
}

namespace
{

// The sizes of the extent and the scale that brings its largest side to 1 (1 when that side is 0).
void ExtentScale(const float* extent, float& dx, float& dy, float& dz, float& scale)
{
    dx = extent[1] - extent[0];
    dy = extent[3] - extent[2];
    dz = extent[5] - extent[4];
    const float largest = std::max({dx, dy, dz});
    // For a single point the callers would divide by 0, and an infinite side would scale
    // everything to 0; 1 leaves the size alone.
    scale = std::isfinite(largest) && largest > 0.0f ? largest : 1.0f;
}

} // namespace

void COpenGLContext::ApplyExtentTransform()
{
    if (!m_extent)
        return;
    float dx, dy, dz, s;
    ExtentScale(m_extent, dx, dy, dz, s);
    // GL multiplies on the right, so a point is first moved and then scaled. With x 0 to 4, y 0 to
    // 2 and z 0 to 1 the scale is 1/4, and the corner (4, 2, 1) ends at (0.5, 0.25, 0.125).
    glScalef(1.0f / s, 1.0f / s, 1.0f / s);
    glTranslatef(-(m_extent[0] + dx / 2), -(m_extent[2] + dy / 2), -(m_extent[4] + dz / 2));
}

void COpenGLContext::UndoExtentTransform()
{
    if (!m_extent)
        return;
    float dx, dy, dz, s;
    ExtentScale(m_extent, dx, dy, dz, s);
    // The inverse steps in reverse order: right after ApplyExtentTransform the translation cancels
    // first, then the scale. This works out to the identity just when the extent has not changed
    // between the two calls.
    glTranslatef(m_extent[0] + dx / 2, m_extent[2] + dy / 2, m_extent[4] + dz / 2);
    glScalef(s, s, s);
}

void COpenGLContext::ApplyCameraDistance()
{
    glTranslatef(0.0f, 0.0f, -kCameraDistance);
}

void COpenGLContext::RemoveCameraDistance()
{
    glTranslatef(0.0f, 0.0f, kCameraDistance);
}

void COpenGLContext::ResizeKeepingOrientation(int width, int height)
{
    // Without a projection there is no rotation or zoom to keep yet.
    if (!m_hasProjection)
    {
        Resize(width, height);
        return;
    }
    GLfloat modelView[16];
    GLfloat projection[16];
    // Both must be read now, because Resize overwrites them.
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const bool sizeChanged = !IsProjectedFor(width, height);
    const bool keepWhole = m_keepBoxWhole && m_extent != nullptr && sizeChanged;
    // How far back the box is whole now (a box the user zoomed into is left as it is).
    const double wholeBefore = keepWhole ? ComputeWholeBoxDistance(modelView, m_extent, projection[0], projection[5])
                                         : std::numeric_limits<double>::quiet_NaN();
    // Resize frames anew and forgets the user's distance: here the distance is kept.
    const CKeptEyeDistance kept = m_eyeDistance;
    Resize(width, height);
    m_eyeDistance = kept;
    glMatrixMode(GL_MODELVIEW);
    // Resize has left the model-view holding the extent transform alone. Undoing it gives the
    // identity, so the multiplication brings back the old matrix instead of adding to the new
    // framing.
    UndoExtentTransform();
    glMultMatrixf(modelView);
    glMatrixMode(GL_PROJECTION);
    // Takes out the 2.5 that SetProjection has just put in, so that the old distance replaces it.
    // With a zoom of 4, element 15 ends as 4 and not as 6.5.
    RemoveCameraDistance();
    float distance = projection[15];
    if (keepWhole)
    {
        GLfloat resized[16];
        glGetFloatv(GL_PROJECTION_MATRIX, resized);
        // Elements 0 and 5 are the perspective's horizontal and vertical scale. A translation
        // along z does not touch them, so they are right even while the camera distance is taken
        // out.
        const double wholeAfter = ComputeWholeBoxDistance(modelView, m_extent, resized[0], resized[5]);
        distance = m_eyeDistance.Resize(distance, wholeBefore, wholeAfter);
    }
    glTranslatef(0.0f, 0.0f, -distance);
    glMatrixMode(GL_MODELVIEW);
}

void COpenGLContext::LoadCgSourceResource(int id)
{
    if (id == 0)
    {
        m_cgSource.clear();
        return;
    }
    const Platform::CResource resource = Platform::FindResource("CGSOURCE", id);
    // The length comes from the resource, so the text needs no terminating zero.
    if (resource.IsValid())
        m_cgSource.assign(reinterpret_cast<const char*>(resource.data), resource.size);
}

wxSize COpenGLContext::GetViewportSize() const
{
    if (!m_window)
        return wxSize(0, 0);
    // GL counts device pixels: a client area of 800 x 600 at a scale factor of 2 gives 1600 x
    // 1200.
    return m_window->GetClientSize() * m_window->GetContentScaleFactor();
}

bool COpenGLContext::SaveOrientation(const std::string& path, int width, int height,
                                     const Toolbox::CMemoryFile* extra, std::string& error)
{
    CViewOrientation orientation;
    orientation.width = width;
    orientation.height = height;
    if (!MakeCurrent())
    {
        // A MakeCurrent that fails has raised the depth as well, so it is released on this path
        // too.
        ReleaseCurrent();
        error = "The view has no OpenGL context.";
        return false;
    }
    glGetFloatv(GL_MODELVIEW_MATRIX, orientation.modelView.data());
    glGetFloatv(GL_PROJECTION_MATRIX, orientation.projection.data());
    // Both matrices are copied by now, and writing the file needs no context.
    ReleaseCurrent();
    return SaveOrientationFile(path, orientation, extra, error);
}

void COpenGLContext::ApplyMatrices(const float* modelView, const float* projection)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMultMatrixf(modelView);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMultMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    // Without this the next frame or resize would frame the extent anew and overwrite the matrices
    // just loaded.
    m_hasProjection = true;
}

bool COpenGLContext::LoadOrientation(const std::string& path, int& width, int& height,
                                     Toolbox::CMemoryFile* extra, std::string& error,
                                     const std::array<float, 6>* mustShow)
{
    CViewOrientation orientation;
    if (!LoadOrientationFile(path, orientation, extra, error))
        return false;
    // Tested before anything is applied, so a refused orientation leaves the matrices, width and
    // height as they were.
    if (mustShow != nullptr && !OrientationShowsBox(orientation, *mustShow))
    {
        error = path + ": nothing of the mesh falls in this orientation's view (it looks past the mesh; the "
                       "file was probably saved with another mesh). The view was kept as it is.";
        return false;
    }
    return ApplyOrientation(orientation, width, height, error);
}

bool COpenGLContext::ReadOrientation(Toolbox::CGenericFile& file, int& width, int& height, std::string& error)
{
    CViewOrientation orientation;
    // The leading :: picks the free function, since the plain name would find this method. When
    // reading fails, && keeps the half-read orientation from being applied.
    return ::ReadOrientation(file, orientation, nullptr, error) &&
           ApplyOrientation(orientation, width, height, error);
}

bool COpenGLContext::ApplyOrientation(const CViewOrientation& orientation, int& width, int& height,
                                      std::string& error)
{
    const bool bound = MakeCurrent();
    if (bound)
        ApplyMatrices(orientation.modelView.data(), orientation.projection.data());
    ReleaseCurrent();
    if (!bound)
    {
        error = "The view has no OpenGL context.";
        return false;
    }
    // Queues a repaint; false leaves out erasing the background, as a frame clears the whole
    // picture itself.
    if (m_window)
        m_window->Refresh(false);
    // Written on success alone, so the caller's values survive a failure.
    width = orientation.width;
    height = orientation.height;
    return true;
}

void COpenGLContext::ReadFramebuffer(wxImage* image, CSGIImage* sgi, CRGBImage* rgb)
{
    if (!image && !sgi && !rgb)
        return;
    const wxSize size = GetViewportSize();
    const int w = size.GetWidth();
    const int h = size.GetHeight();
    if (w <= 0 || h <= 0)
        return;
    // Filled with 0, so that the outputs become black pictures of the right size when the context
    // cannot be bound.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 3, 0);
    if (MakeCurrent())
    {
        // The back buffer's contents are undefined after a swap, so the caller must read before
        // swapping.
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    }
    ReleaseCurrent();
    if (sgi)
        sgi->Create(w, h, pixels.data());
    if (rgb)
        rgb->Create(w, h, "Created by Pembrick's Radidodevaziv Library", pixels.data());
    if (image)
    {
        image->Create(w, h, false);
        unsigned char* data = image->GetData();
        const std::size_t row = static_cast<std::size_t>(w) * 3;
        // GL delivers the bottom row first and wxImage wants the top row first: with h = 3, row 0
        // of the image comes from row 2 of pixels.
        for (int y = 0; y < h; ++y)
            std::copy_n(pixels.data() + (h - 1 - y) * row, row, data + y * row);
    }
}

bool COpenGLContext::IsPrinting() const
{
    return m_print != nullptr;
}

bool COpenGLContext::BeginPrint(int pageWidth, int pageHeight, bool preview)
{
    // Drops a print that was begun but not ended. The new target is set before anything can fail,
    // so EndPrint finds an object to clear even after a false answer.
    FreePrintTarget();
    m_print = std::make_unique<CPrintTarget>();
    CPrintTarget& target = *m_print;
    target.pageWidth = pageWidth;
    target.pageHeight = pageHeight;
    if (!MakeCurrent())
    {
        ReleaseCurrent();
        return false;
    }
    GLfloat modelView[16];
    GLfloat projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, target.viewport);
    GLint maxRenderbuffer = 0;
    // The driver's limit for one side of a render buffer, passed on to the choice of the picture's
    // size.
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    const wxSize window = GetViewportSize();
    ComputePrintBitmapSize(window.GetWidth(), window.GetHeight(), pageWidth, pageHeight, preview,
                           maxRenderbuffer, target.width, target.height);
    bool made = target.width > 0 && target.height > 0;
    if (made)
    {
        glGenFramebuffers(1, &target.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glGenRenderbuffers(1, &target.colour);
        glBindRenderbuffer(GL_RENDERBUFFER, target.colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, target.width, target.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.colour);
        glGenRenderbuffers(1, &target.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, target.width, target.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
        made = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!made)
    {
        // target.bound is still false, so FreePrintTarget deletes the GL objects but leaves the
        // binding to the ReleaseCurrent below. From here on target refers to a freed object and
        // must not be used. The empty replacement keeps IsPrinting true until EndPrint.
        FreePrintTarget();
        m_print = std::make_unique<CPrintTarget>();
        ReleaseCurrent();
        return false;
    }
    target.bound = true; // stays bound until EndPrint
    // The viewport belongs to the context, not to the framebuffer, so it has to be set for the
    // picture and put back afterwards.
    glViewport(0, 0, target.width, target.height);
    ApplyMatrices(modelView, projection);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    return true;
}

void COpenGLContext::EndPrint(wxDC& printer)
{
    if (!m_print)
        return;
    CPrintTarget& target = *m_print;
    if (target.bound)
    {
        glMatrixMode(GL_MODELVIEW);
        // Matches the push at the end of BeginPrint, on the binding that is still held from there.
        glPopMatrix();
        glFinish();
        wxImage picture(target.width, target.height, false);
        std::vector<unsigned char> pixels(static_cast<std::size_t>(target.width) * target.height * 3);
        // A framebuffer object has no back buffer; its colours are read from the attachment.
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, target.width, target.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        const std::size_t row = static_cast<std::size_t>(target.width) * 3;
        for (int y = 0; y < target.height; ++y)
            std::copy_n(pixels.data() + (target.height - 1 - y) * row, row, picture.GetData() + y * row);
        int width = 0;
        int height = 0;
        // The ratio passed is height over width, the reverse of the aspect that Resize uses.
        FitOnPage(static_cast<float>(target.height) / static_cast<float>(target.width), target.pageWidth,
                  target.pageHeight, width, height);
        if (width > 0 && height > 0)
        {
            if (width != target.width || height != target.height)
                picture.Rescale(width, height, wxIMAGE_QUALITY_BILINEAR);
            // Half of what is left goes to each side: a picture 1600 wide on a page of 2000 starts
            // at 200.
            printer.DrawBitmap(wxBitmap(picture), (target.pageWidth - width) / 2,
                               (target.pageHeight - height) / 2);
        }
    }
    FreePrintTarget();
}

void COpenGLContext::FreePrintTarget()
{
    if (!m_print)
        return;
    CPrintTarget& target = *m_print;
    // BeginPrint sets bound just before it changes the viewport, so without it there is no
    // viewport to restore.
    if (target.bound)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(target.viewport[0], target.viewport[1], target.viewport[2], target.viewport[3]);
    }
    if (target.framebuffer != 0)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &target.framebuffer);
    }
    if (target.colour != 0)
        glDeleteRenderbuffers(1, &target.colour);
    if (target.depth != 0)
        glDeleteRenderbuffers(1, &target.depth);
    // Comes after the deletions, which need the context bound. An incomplete print has bound
    // false, and BeginPrint releases for it.
    if (target.bound)
        ReleaseCurrent();
    m_print.reset();
}

} // namespace OpenGL
