#pragma once

#include "views/COpenGLContext.h"
#include "views/CQuorlCommonView.h"
#include "views/CTrackballOpenGLHook.h"
#include "views/DrawViewExtras.h"

#include <mutex>
#include <set>

namespace OpenGL
{

class COpenGLViewCanvas;

// The view base of the OpenGL documents: a GL canvas with its own context that frames the document's
// extent, a trackball, the drawing of the registered rendering options (bounding box, axes and glove hands
// of its own), printing, movie frames, image capture and orientation files.
class COpenGLView : public CQuorlCommonView
{
public:
    static constexpr int kSpinningFrictionId = 2081;

    COpenGLView();
    ~COpenGLView() override;

    // The common view's creation, then the context frames the document's extent and the trackball is
    // attached.
    bool OnCreate(wxDocument* document, long flags) override;
    // The common view's initial update, then the model-view frames the extent.
    void OnInitialUpdate() override;

    void CaptureImage(wxImage* image, CSGIImage* sgi, CRGBImage* rgb) override;
    void OnPinchGloveData() override;
    void StartPinchGlove() override;
    void StopPinchGlove() override;
    void StopSpin() override;
    bool ReadOrientation(Toolbox::CGenericFile& file, int& width, int& height) override;
    bool LoadOrientation(const std::string& path, int& width, int& height, std::string& error) override;
    bool SaveOrientation(const std::string& path, int width, int height, std::string& error) override;
    // Bounding box ("&View oriented" on), axes ("&Labels" on, "&Fat vectors") and the hidden glove hands.
    void RegisterRenderOptions() override;
    // Lighting and depth test on, then every shown option from the last registered to the first, from its
    // display list where it uses one (never while printing); options with pass flag 0 are skipped while a
    // drag starts.
    void RenderOptions() override;
    void PrintPage(wxDC& dc, int pageWidth, int pageHeight, bool preview) override;

    // The view's own options; subclasses may replace the drawing.
    virtual void DrawPinchGloveCursor(const std::set<int>& values);
    virtual void DrawAxes(const std::set<int>& values);
    // Value 100 selected: the extent as a translucent room (DrawDocumentExtent); else an opaque box.
    virtual void DrawBoundingBox(const std::set<int>& values);
    virtual void DrawDocumentExtent();

    // Appends an option; its value items that are "on" start selected. Returns its index.
    int AddRenderOption(const std::string& text, CRenderOption::DrawFunction draw, bool useDisplayList,
                        bool shown, int passFlag);
    // Marks the option's display list for rebuilding; SetRenderOptionState also shows or hides it. Indices
    // outside the list are ignored.
    void InvalidateRenderOption(int index);
    void SetRenderOptionState(int index, bool shown);

    // Draws the scene into the back buffer as a paint does, without showing it. False when the context
    // cannot be bound. The caller holds the context lock.
    bool RenderFrame();

    COpenGLContext& GetContext() { return m_context; }
    CTrackballOpenGLHook& GetTrackball() { return m_trackball; }
    // The document's extent (the default -1..1 box when the document has none).
    CExtent GetDocumentExtent() const;

    // Canvas events.
    void PaintCanvas();
    void ResizeCanvas();
    void CanvasDestroyed();

protected:
    wxWindow* CreateViewWindow(wxWindow* parent) override;
    // Draws a frame and appends it to the movie.
    void OnMovieFrame() override;

private:
    const float* GetExtentPointer() const;
    void OnSpinningFriction(wxCommandEvent& event);
    void OnUpdateSpinningFriction(wxUpdateUIEvent& event);

    COpenGLContext m_context;
    CTrackballOpenGLHook m_trackball;
    COpenGLViewCanvas* m_canvas = nullptr;
    std::mutex m_contextMutex;

    wxDECLARE_DYNAMIC_CLASS(COpenGLView);
    wxDECLARE_EVENT_TABLE();
};

} // namespace OpenGL
