#pragma once

#include <array>

#include "toolbox/CKeptEyeDistance.h"
#include "toolbox/gl/CMeshBufferCache.h"
#include "toolbox/gl/CMorphVertexProgram.h"

#include <memory>
#include <string>

class CRGBImage;
class CSGIImage;
struct CViewOrientation;
class wxDC;
class wxGLAttributes;
class wxGLCanvas;
class wxGLContext;
class wxImage;
class wxSize;
namespace Toolbox
{
class CGenericFile;
class CMemoryFile;
} // namespace Toolbox

namespace OpenGL
{

// The OpenGL rendering context of one window: the initial GL state, the 45-degree projection with the
// camera distance in its element 15, the framing of a document's extent, nested binding, off-screen
// rendering for printing, read-back into images, orientation files and the morphing vertex program (GLSL
// 1.20), and the buffer objects of the meshes drawn with it (active whenever the context is bound, freed
// with it). The owner (a view or a GL window) owns the context; the window and the extent are borrowed. All
// GL calls run on the UI thread with the context bound (MakeCurrent / ReleaseCurrent).
class COpenGLContext
{
public:
    // The camera's distance along -z after SetProjection.
    static constexpr float kCameraDistance = 2.5f;

    COpenGLContext();
    virtual ~COpenGLContext();
    COpenGLContext(const COpenGLContext&) = delete;
    COpenGLContext& operator=(const COpenGLContext&) = delete;

    // The pixel format every GL window of the program is created with: RGBA, double buffer, depth 24.
    static wxGLAttributes MakeCanvasAttributes();

    // Creates the rendering context (a compatibility context) for the window. When the window can be bound
    // now, it is bound and InitGL and SetupCg run at once; otherwise they run at the first MakeCurrent that
    // binds (a window is bindable once it has been shown). Returns false when there is no window or the
    // context cannot be made; an existing context is kept and true answered.
    virtual bool Create();

    // Frees the vertex program and the rendering context; nothing without one.
    virtual void Destroy();

    // The initial state: white background, depth 1, the standard material, light 0 at (-7, 7, 25) fixed to
    // the eye, one-sided lighting, byte-aligned pixel rows, alpha blending function, filled polygons,
    // normalising, light 0 and depth test on (lighting itself stays off).
    virtual void InitGL();

    // Called with the context bound before it is destroyed; the base does nothing.
    virtual void OnTeardown();

    virtual void SetViewport(int width, int height);

    // Model-view := identity, then the extent transform.
    virtual void ResetModelView();

    // In the projection matrix: identity, 45-degree perspective (near 0.1, far 1000), then the camera
    // distance (a translation by -2.5 along z).
    virtual void SetProjection(double aspect);

    // Viewport, projection for width / height and the framed model-view. height must be > 0.
    virtual void Resize(int width, int height);

    // Starts printing: renders the next frame into an off-screen picture of the window's aspect fitted to the
    // page (the window's size in preview), with the current matrices, cleared, model-view pushed. The caller
    // then draws and calls EndPrint. Returns false, with nothing bound, when the picture cannot be made; the
    // context then stays in the printing state until EndPrint, which prints nothing.
    // In: pageWidth, pageHeight - the page in device pixels.
    virtual bool BeginPrint(int pageWidth, int pageHeight, bool preview);

    // Ends printing: pops the model-view, reads the picture, fits it onto the page centred and draws it on
    // the printer's DC (in the DC's logical units, which the caller maps to page pixels); frees the picture.
    virtual void EndPrint(wxDC& printer);

    // True between BeginPrint and EndPrint.
    virtual bool IsPrinting() const;

    // Raises the nesting depth and binds the context when the depth was 0. Returns true when the context is
    // bound (now or by an outer call), false when it cannot be (no context, window not shown yet). Every
    // call is matched by a ReleaseCurrent, whatever it answered.
    virtual bool MakeCurrent();

    // Lowers the nesting depth.
    virtual void ReleaseCurrent();

    // Compiles and links the vertex program from the program source (see LoadCgSourceResource). An empty
    // source answers true and uses no program. A program that does not compile or link rings the bell ten
    // times and answers false; drawing then takes the path without the program. Needs the context bound.
    virtual bool SetupCg();

    // Deletes the vertex program; needs the context bound.
    virtual void DestroyCg();

    // Extent framing, on the current matrix: the extent's centre to the origin and its largest side to 1
    // (Apply), and the inverse (Undo). Nothing without an extent; an extent whose largest side is 0 (or not
    // finite) is only moved, not scaled.
    void ApplyExtentTransform();
    void UndoExtentTransform();
    // Translation by -2.5 (Apply) or +2.5 (Remove) along z, on the current matrix.
    void ApplyCameraDistance();
    void RemoveCameraDistance();

    // Resize that keeps the rotation (model-view) and the zoom (element 15 of the projection); only the
    // viewport and the aspect follow the new size. The first resize of a context frames the extent. With
    // SetKeepBoxWhole, a framed box that was whole in the picture before a change of size stays whole:
    // when the new size would cut it (a turned box in a pane become narrow), the eye moves back just enough,
    // and comes forward again to the distance the user had when the pane is wide again (CKeptEyeDistance).
    void ResizeKeepingOrientation(int width, int height);
    void SetKeepBoxWhole(bool keep) { m_keepBoxWhole = keep; }

    // Makes the CGSOURCE resource `id` the vertex program source (id 0 empties it); a missing resource
    // leaves the source as it was. Call before Create.
    void LoadCgSourceResource(int id);
    const std::string& GetCgSource() const { return m_cgSource; }
    // The linked GLSL program, 0 when none is in use; its ModelViewProj uniform location (-1 when none).
    unsigned GetVertexProgram() const { return m_morphProgram.GetProgram(); }
    // The morphing program itself (CGSOURCE 191 unless LoadCgSourceResource chose another source).
    const CMorphVertexProgram& GetMorphProgram() const { return m_morphProgram; }
    int GetModelViewProjLocation() const { return m_modelViewProjLocation; }

    void SetWindow(wxGLCanvas* window) { m_window = window; }
    wxGLCanvas* GetWindow() const { return m_window; }

    // The framed extent: six floats, minimum x, maximum x, minimum y, maximum y, minimum z, maximum z;
    // borrowed, may be null.
    void SetExtent(const float* extent) { m_extent = extent; }
    const float* GetExtent() const { return m_extent; }

    // The view is being turned, zoomed or panned: large meshes drawn with this context may be drawn
    // coarse (CMeshBufferCache::SetMoving). EndMoving answers whether a frame drew a coarse level since
    // the last EndMoving, that is, whether the window wants a full redraw now.
    void SetMoving(bool moving) { m_meshBuffers.SetMoving(moving); }
    bool IsMoving() const { return m_meshBuffers.IsMoving(); }
    bool EndMoving()
    {
        m_meshBuffers.SetMoving(false);
        return m_meshBuffers.TakeCoarseFrame();
    }

    // For its lifetime the context does not count as moving, so that pictures that leave the window (movie
    // frames, captured images, printed pages) show every mesh in full; then the state is as before.
    class CFullDetail
    {
    public:
        explicit CFullDetail(COpenGLContext& context) : m_context(context), m_moving(context.IsMoving())
        {
            m_context.SetMoving(false);
        }
        ~CFullDetail() { m_context.SetMoving(m_moving); }
        CFullDetail(const CFullDetail&) = delete;
        CFullDetail& operator=(const CFullDetail&) = delete;

    private:
        COpenGLContext& m_context;
        bool m_moving;
    };

    bool IsCreated() const { return m_context != nullptr; }
    // True once a Resize or a loaded orientation has set the projection.
    bool HasProjection() const { return m_hasProjection; }
    // Forgets the projection without a bound context (a window off the screen cannot resize): the next
    // draw or resize frames the extent anew (Resize) instead of keeping the old orientation and zoom.
    void ForgetProjection() { m_hasProjection = false; }
    // Whether the last Resize was for this viewport size.
    bool IsProjectedFor(int width, int height) const
    {
        return width == m_projectionWidth && height == m_projectionHeight;
    }
    int GetCurrentDepth() const { return m_currentDepth; }
    // True while an outer MakeCurrent has bound the context.
    bool IsBound() const { return m_bound; }

    // The window's client size in pixels (client size x content scale).
    wxSize GetViewportSize() const;

    // Writes the current matrices and the given window size to an orientation file (no extra state: null).
    // Out: error - on failure, one sentence. Returns false when the file cannot be written.
    bool SaveOrientation(const std::string& path, int width, int height, const Toolbox::CMemoryFile* extra,
                         std::string& error);

    // Reads an orientation file and makes its matrices current, then repaints the window.
    // Out: width, height - the stored window size; extra - extra view state (may be null); error - why it
    // failed. In: mustShow - null, or a box (as the document's extent) the orientation must show
    // (OrientationShowsBox). Returns false, matrices unchanged, when the file cannot be read or does not
    // show the box.
    bool LoadOrientation(const std::string& path, int& width, int& height, Toolbox::CMemoryFile* extra,
                         std::string& error, const std::array<float, 6>* mustShow = nullptr);

    // The same from an open stream (the ORIENTATION resource in a memory file), without extra state.
    bool ReadOrientation(Toolbox::CGenericFile& file, int& width, int& height, std::string& error);

    // Reads the back buffer of the window (the frame just drawn, not yet swapped) into the outputs that are
    // given: a screen image (top row first), an SGI image and an RGB image (bottom row first, comment
    // "Created by Pembrick's Radidodevaziv Library"). Nothing without outputs or with an empty window.
    void ReadFramebuffer(wxImage* image, CSGIImage* sgi, CRGBImage* rgb);

private:
    struct CPrintTarget;

    bool Bind();
    void InitialiseBoundContext();
    void ApplyMatrices(const float* modelView, const float* projection);
    // Makes the orientation's matrices current and repaints the window; answers its stored size. False,
    // matrices unchanged, when there is no context to bind.
    bool ApplyOrientation(const CViewOrientation& orientation, int& width, int& height, std::string& error);
    void FreePrintTarget();

    std::string m_cgSource;
    CMorphVertexProgram m_morphProgram;
    int m_modelViewProjLocation = -1;
    const float* m_extent = nullptr;
    wxGLCanvas* m_window = nullptr;
    std::unique_ptr<wxGLContext> m_context;
    CMeshBufferCache m_meshBuffers;
    bool m_initialised = false;   // InitGL and SetupCg have run on the bound context
    bool m_hasProjection = false; // a Resize has set the projection
    bool m_keepBoxWhole = false;
    CKeptEyeDistance m_eyeDistance; // the user's distance while a resize keeps the box whole
    int m_projectionWidth = 0; // the viewport size of the last Resize
    int m_projectionHeight = 0;
    int m_currentDepth = 0;
    bool m_bound = false; // the outermost MakeCurrent bound the context
    std::unique_ptr<CPrintTarget> m_print;
};

} // namespace OpenGL
