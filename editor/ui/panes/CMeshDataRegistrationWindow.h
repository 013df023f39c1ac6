#pragma once

#include "editor/CMidlineSurface.h"
#include "editor/ui/panes/CRegistrationWindow.h"

#include <vector>

namespace CMeshBlend
{
class CMeshData;
}

// Pane A or B: shows one specimen of the project document (its mesh and principal axes) and reads and
// writes the specimen's landmarks through its storage back end. The specimen is the document's; the pane
// borrows it. While the pane's loading flag is set a worker fills the specimen and the pane draws nothing
// of it.
class CMeshDataRegistrationWindow : public CRegistrationWindow
{
public:
    CMeshDataRegistrationWindow(wxWindow* parent, wxWindowID id, const wxString& name);

    void Render() override;
    void RenderSurface() override;
    void SetOpacity(float opacity) override;
    void SetEditMode(int mode) override;
    bool HasCompleteBasePlane() const override;

    void SetMeshData(CMeshBlend::CMeshData* meshData) { m_meshData = meshData; }
    CMeshBlend::CMeshData* GetMeshData() const { return m_meshData; }

    void SetLoading(bool loading) { m_loading = loading; }
    bool IsLoading() const { return m_loading; }

    // The bounds of the specimen: the mesh's bounding box when it has vertices, else the landmarks'.
    CExtent ComputeSpecimenBounds() const;

    // Forgets the highlighted primitive (the highlight itself is kept by landmark editing).
    void ClearHighlight() {}

    // Reads the landmarks through the specimen's back end. A successful read makes them writable again.
    // Out: newerVersion - the stream came from a newer program. False when the read failed.
    bool ReadPaneLandmarks(bool& newerVersion);
    // Writes the landmarks through the back end unless a failed read made them unwritable (so an empty
    // set never replaces the stored stream) or there is no specimen. Answers false when the write failed.
    bool WritePaneLandmarks();
    // After a failed read the user may keep the specimen without agreeing to delete its landmark data:
    // its landmarks are then never written back until it is loaded again.
    void SetLandmarksWritable(bool writable) { m_landmarksWritable = writable; }
    bool AreLandmarksWritable() const { return m_landmarksWritable; }

    // The dimension indices whose midline surface the pane draws (three or more complete ones).
    void SetHighlightedDimensions(const std::vector<int>& dimensions)
    {
        m_highlightedDimensions = dimensions;
    }
    const std::vector<int>& GetHighlightedDimensions() const { return m_highlightedDimensions; }
    // Draws the surface through the midpoints of the highlighted dimensions, recomputed only when the
    // sorted list changes; nothing without a stored specimen, while loading or with fewer than three.
    virtual void DrawMidlineSurface();
    // The centre vertex of the last midline surface; the origin before any.
    Toolbox::CPoint<float> GetMiddleVertex() const { return m_midline.GetMiddleVertex(); }
    const CMidlineSurface& GetMidlineSurface() const { return m_midline; }

private:
    CMeshBlend::CMeshData* m_meshData = nullptr;
    bool m_loading = false;
    bool m_landmarksWritable = true;
    std::vector<int> m_highlightedDimensions;
    CMidlineSurface m_midline;
};
