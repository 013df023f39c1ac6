#pragma once

#include "views/COpenGLWindow.h"
#include "views/CTrackballOpenGLHook.h"
#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

#include <array>
#include <cstdint>

class CHaptics;
class CMesh;

// The common base of the project view's three OpenGL panes: the display state the view sets on all panes
// alike (display flags, mesh colour, opacity, edit mode, reference-plane state), the glyph size used for
// drawing and picking, the scene furniture (bounding-box backdrop with its grid, axes, principal axes,
// focus frame) and the virtual drawing and editing operations that the mesh panes and pane C fill in.
// The pane keeps its own copy of the extent it frames; a box whole in the pane stays whole when the pane's
// size changes (COpenGLContext::SetKeepBoxWhole).
class CRegistrationWindow : public OpenGL::COpenGLWindow
{
public:
    using CExtent = std::array<float, 6>;

    CRegistrationWindow(wxWindow* parent, wxWindowID id, const wxString& name);
    ~CRegistrationWindow() override;

    // Draws nothing while the trackball is inside its drag-start notification; otherwise, when the data
    // bounds are shown, the axes and the backdrop.
    void Render() override;

    // ---- Drawing operations of the subclasses ----
    virtual void RenderHaptics() {}
    // The bounding-box backdrop (bit kBoundingBox): a translucent box with a 10 x 10 grid on the walls
    // that face the viewer from inside.
    virtual void RenderScene();
    // Three arrows and the labels "x", "y", "z" at the minimum corner (bit kAxes).
    virtual void DrawAxes();
    // Six arrows along the principal axes, 1.25 times the extents (bit kPrincipalAxes).
    virtual void DrawPrincipalAxes(const Toolbox::CPoint<float>& centre, const Toolbox::CVector<float>& axis1,
                                   const Toolbox::CVector<float>& axis2, const Toolbox::CVector<float>& axis3,
                                   const std::array<float, 6>& extents);
    virtual void RenderSurface() {}
    virtual void DrawKnots() {}
    virtual void RenderBasePlane() {}
    virtual void RenderReferencePlane() {}

    // ---- Editing state ----
    virtual void SetEditMode(int mode) { m_editMode = mode; }
    virtual int GetEditMode() const { return m_editMode; }
    virtual void JoinSelectedPoints() {}
    virtual void SplitSelectedPoints() {}
    virtual void DeleteSelectedPoints() {}
    virtual void SetOpacity(float opacity) { m_opacity = opacity; }
    virtual float GetOpacity() const { return m_opacity; }
    virtual bool CanDefineBasePlane() const { return true; }
    virtual bool HasCompleteBasePlane() const { return false; }
    virtual bool IsDefiningBasePlane() const { return m_definingBasePlane; }
    virtual bool IsReferencePlaneShown(int kind) const { return m_referencePlane == kind; }
    virtual void SetDefiningBasePlane(bool defining) { m_definingBasePlane = defining; }
    // Shows reference plane kind (0 none, 1 axial, 2 sagittal, 3 coronal) at offset 0.
    virtual void ShowReferencePlane(int kind);
    // Stores the offset clamped to [-1, 1].
    virtual void SetPlaneOffset(float offset);
    virtual float GetPlaneOffset() const { return m_planeOffset; }

    // The size unit of landmark glyphs and picking tolerances (DisplayFlags::GetGlyphSize of the extent).
    float GetGlyphSize() const;

    // Copies the extent and frames it: context current, resized to the client area, released, repainted.
    void SetBounds(const CExtent& extent);
    const CExtent& GetBounds() const { return m_extent; }
    // The extent an evolutionary-tree window hands over: copied (the sender's memory goes away) and framed
    // when all three sizes are positive; otherwise ignored.
    void SetTreeExtent(const float* extent);
    // A tree node was clicked: the spin stops.
    void OnTreeNodeClicked();
    // Frames the extent anew at the current client size (after a load or a layout change).
    void Reframe();

    void SetDisplayFlags(std::uint32_t flags) { m_displayFlags = flags; }
    std::uint32_t GetDisplayFlags() const { return m_displayFlags; }
    void SetMeshColor(float r, float g, float b) { m_meshColor = {r, g, b}; }
    const std::array<float, 3>& GetMeshColor() const { return m_meshColor; }
    void SetShowLandmarks(bool show) { m_showLandmarks = show; }
    void SetShowDataBounds(bool show) { m_showDataBounds = show; }
    bool AreLandmarksShown() const { return m_showLandmarks; }
    bool AreDataBoundsShown() const { return m_showDataBounds; }
    void SetClipboardMesh(CMesh* mesh) { m_clipboardMesh = mesh; }
    CMesh* GetClipboardMesh() const { return m_clipboardMesh; }
    void SetHaptics(CHaptics* haptics) { m_haptics = haptics; }
    CHaptics* GetHaptics() const { return m_haptics; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsReadOnly() const { return m_readOnly; }
    OpenGL::CTrackballOpenGLHook& GetTrackball() { return m_trackball; }

    // Material presets (alpha 1, specular 0.2, shininess 50).
    static void SetGreyMaterial();
    static void SetBlueGreyMaterial();
    static void SetRoseMaterial();
    static void SetLightGreyMaterial();
    static void SetPaleBlueMaterial();

protected:
    // A rectangle outline inset by 2 pixels in overlay pixels, black at alpha 0.25; drawn while the pane
    // has the keyboard focus.
    void DrawFocusFrame(int left, int top, int right, int bottom);
    // The focus frame around the whole pane when it has the focus.
    void DrawFocusFrameIfFocused();
    bool ShowsLandmarks() const { return m_showLandmarks; }
    bool ShowsDataBounds() const { return m_showDataBounds; }
    float GetOpacityValue() const { return m_opacity; }
    // Moves the plane offset by delta without clamping (the arrow keys' fine steps).
    void StepPlaneOffset(float delta) { m_planeOffset += delta; }

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnSpinningFriction(wxCommandEvent& event);
    void OnUpdateSpinningFriction(wxUpdateUIEvent& event);

    int m_referencePlane = 0;
    bool m_definingBasePlane = false;
    float m_planeOffset = 0.0f;
    int m_editMode = 0;
    std::array<float, 3> m_meshColor = {1.0f, 128.0f / 255.0f, 64.0f / 255.0f};
    std::uint32_t m_displayFlags;
    bool m_showLandmarks = true;
    bool m_showDataBounds = true;
    OpenGL::CTrackballOpenGLHook m_trackball;
    float m_opacity = 0.8f;
    bool m_readOnly = false;
    CMesh* m_clipboardMesh = nullptr;
    CHaptics* m_haptics = nullptr;
    CExtent m_extent = {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};
};
