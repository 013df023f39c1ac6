#pragma once

#include "views/COpenGLDocument.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPoint.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/DescribeMeshDrawing.h"
#include "toolbox/SayUnwrittenFileValues.h"
#include "toolbox/CVector.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Toolbox
{
class CGenericFile;
}

// The mesh document: one PLY, STL or OBJ file shown as a CMesh, with its principal axes and an optional
// list of named landmark points read from a ".pts" file. The mesh is changed on the UI thread only; workers
// get copies (see CPlyView).
class CPlyDocument : public OpenGL::COpenGLDocument
{
public:
    // Computations of the document mesh: what drawing needs (vertex normals; smooth normals report only).
    // Curvature and patches are computed on demand (see CPlyView), not with every update.
    static constexpr int kMeshUpdateMask = CMesh::kUpdateVertexNormals | CMesh::kUpdateSmoothNormals;

    // Commands of the document.
    static constexpr int kPropertiesId = 2017;
    static constexpr int kRemoveMeshColorId = 2111;
    static constexpr int kLandmarkPointsId = 2076;

    // The principal frame of the mesh vertices (ComputePrincipalAxes).
    struct CPrincipalAxes
    {
        Toolbox::CPoint<float> centre{0.0f, 0.0f, 0.0f};
        std::array<Toolbox::CVector<float>, 3> axes{Toolbox::CVector<float>(1.0f, 0.0f, 0.0f),
                                                    Toolbox::CVector<float>(0.0f, 1.0f, 0.0f),
                                                    Toolbox::CVector<float>(0.0f, 0.0f, 1.0f)};
        std::array<float, 6> extents{}; // minimum and maximum along each axis in turn
    };

    // An empty mesh (update mask kMeshUpdateMask), no landmark points, world axes.
    CPlyDocument();
    ~CPlyDocument() override;

    // Reads path by its extension, compared in lower case: ".ply", ".stl" or ".obj". The file is read, with
    // its normals, bounds, render buffers and principal axes, on a worker into a new mesh while the UI keeps
    // repainting (RunKeepingUiLive) and the views' progress strips show the read; the new mesh replaces the
    // document's only on success; then extent = mesh bounds and the views are updated with
    // GetMeshLoadedHint(). On failure a message names the file and the reason, and the document is
    // unchanged. What the reader left out or does not keep, and face colours kept but not drawn, are said
    // in one message. A mesh that draws nothing (no vertices, no triangles, no finite vertex, no triangle
    // with area) opens with a message saying why; one with vertices that are not finite says how many were
    // left out, in the views' status field (see DescribeMeshDrawing). Returns false for another extension or
    // a failed read.
    bool DoOpenDocument(const wxString& path) override;

    // Writes the mesh to path by its lower-cased extension (".ply", ".stl", ".obj") through a temporary
    // file that replaces path only when complete. Returns false with a message, writing nothing, for
    // another extension or when the writer fails (an existing file at path is then untouched).
    // After a save that leaves out values of the opened file (ListSaveLosses) a message says which and why,
    // unless Save asked about them first. A save over the opened file makes what it wrote the file's
    // content for the next save's judgement.
    bool DoSaveDocument(const wxString& path) override;

    // Save over the document's file. When that is the file the mesh was opened from and the save would
    // leave out values it holds (a decimated mesh's normals, the face colours, properties never kept),
    // asks first: Yes saves over it, No runs Save As instead, Cancel saves nothing (answers false).
    // Otherwise the base's Save.
    bool Save() override;
    using COpenGLDocument::Save;

    // What the file the mesh was opened from holds that a save can leave out.
    const COpenedMeshFile& GetOpenedFileContent() const { return m_opened; }

    // Reads a PLY mesh from the stream's position (as a project model is handed over), on a worker as
    // DoOpenDocument does. On success the mesh is replaced, the extent and axes recomputed and every view
    // updated with GetMeshLoadedHint().
    // A mesh that cannot be drawn is reported as DoOpenDocument reports it.
    // Out: error - the reader's sentence on failure. Returns false, changing nothing, on failure.
    bool ReadMesh(Toolbox::CGenericFile& stream, std::string& error);

    // Reads a named point list (".pts") with the missing-data text; on success the landmark points and
    // names are replaced and every view updated. On failure shows "Could not open landmark points file."
    // and changes nothing. Returns whether it was read.
    bool LoadLandmarkPoints(const std::string& path, const std::string& missingValue);

    // The mesh is drawn without its colours from now on (the colour sets stay); views update.
    void RemoveMeshColor();

    // Replaces the mesh with a result computed from a copy of it (decimation), keeping the document's own
    // update mask; views update. UI thread only. In: mesh - built with kMeshUpdateMask (see
    // CMesh::operator=, which copies the enabled flags).
    void ReplaceMesh(const CMesh& mesh);

    // Takes a decimated mesh, already updated for drawing, with its principal axes: it replaces the
    // document's mesh without a copy, the extent follows it, the document is modified and views update
    // (keeping their framing). UI thread only. In: mesh - built with kMeshUpdateMask.
    void AdoptDecimatedMesh(std::unique_ptr<CMesh> mesh, const CPrincipalAxes& axes);

    // The principal axes of a mesh's vertices (those with finite coordinates).
    static CPrincipalAxes ComputeAxes(const CMesh& mesh);

    // The hint of UpdateAllViews after ReadMesh replaced the mesh: views reframe the new extent.
    static wxObject* GetMeshLoadedHint();
    // The hint of UpdateAllViews just before the mesh object is replaced or freed: views stop every worker
    // that uses it.
    static wxObject* GetMeshReplacingHint();

    // Whether the mesh's curvature and patch segmentation have been computed since it was last replaced.
    // Computed on demand by the view; the flags are set on the UI thread when a computation completed.
    bool HasCurvature() const { return m_hasCurvature; }
    bool HasPatches() const { return m_hasPatches; }
    void SetCurvatureComputed() { m_hasCurvature = true; }
    void SetPatchesComputed() { m_hasPatches = true; }

    // True while a file is being read; closing waits until it is done (Close answers false meanwhile).
    bool IsLoading() const { return m_loading; }
    // Refuses to close while a file is being read; otherwise the base's closing.
    bool Close() override;

    // "Number of vertices:\t\t%d\r\nNumber of triangles:\t%d" for the current mesh.
    std::string GetPropertiesText() const;

    // The document's mesh; changed only on the UI thread. The object itself is replaced by a load.
    CMesh& GetMesh() { return *m_mesh; }
    const CMesh& GetMesh() const { return *m_mesh; }
    const CSimplePointSet& GetLandmarkPoints() const { return m_landmarkPoints; }
    const std::vector<std::string>& GetLandmarkNames() const { return m_landmarkNames; }
    const CPrincipalAxes& GetPrincipalAxes() const { return m_axes; }
    // What of the mesh last read can be drawn (see DescribeMeshDrawing).
    const CMeshDrawingReport& GetDrawingReport() const { return m_drawing; }

private:
    // Reads on a worker with the views' progress (see DoOpenDocument); read fills mesh and error.
    // name: how messages name the mesh.
    // Out: opened - normals, texture coordinates and face colours the mesh kept (read fills the rest).
    bool ReadOnWorker(const std::function<bool(CMesh&, const CProgressManager&, std::string&)>& read,
                      const std::string& name, std::string& error, COpenedMeshFile& opened);
    // Tells the user what of the mesh just read cannot be drawn: the views' status fields, and a message
    // when nothing can be drawn.
    void ReportDrawing() const;
    // Takes a mesh read from a file with its principal axes: it replaces the document's, the extent follows
    // it, and the views are updated with GetMeshLoadedHint().
    void AdoptMesh(std::unique_ptr<CMesh> mesh, const CPrincipalAxes& axes);
    // Whether path names the file the mesh was opened from.
    bool IsOpenedFile(const std::string& path) const;
    // Recomputes extent and principal axes from the mesh.
    void UpdateFrame();
    // Sets the document extent from the mesh bounds, computing them first when they are stale.
    void SetExtentFromMesh();
    // Ends every change of the mesh: marks the document modified and updates the views.
    void MeshChanged();

    void OnProperties(wxCommandEvent& event);
    void OnRemoveMeshColor(wxCommandEvent& event);
    void OnUpdateRemoveMeshColor(wxUpdateUIEvent& event);
    void OnLandmarkPoints(wxCommandEvent& event);

    std::unique_ptr<CMesh> m_mesh;
    bool m_hasCurvature = false;
    bool m_hasPatches = false;
    bool m_loading = false;
    CSimplePointSet m_landmarkPoints;
    std::vector<std::string> m_landmarkNames;
    CPrincipalAxes m_axes;
    CMeshDrawingReport m_drawing;
    // What the opened file holds that a save can leave out (properties the mesh never kept included),
    // judged at each save; and the path it was opened from ("" for a mesh handed over as a stream).
    COpenedMeshFile m_opened;
    std::string m_openedPath;
    // What the file last saved as, other than the opened one, holds, and its path ("" before any): a later
    // save over it asks before it leaves values out, as one over the opened file does.
    COpenedMeshFile m_savedAs;
    std::string m_savedAsPath;
    // Set while Save writes after the user agreed to what it leaves out: no message after it.
    bool m_lossesConfirmed = false;

    wxDECLARE_DYNAMIC_CLASS(CPlyDocument);
    wxDECLARE_EVENT_TABLE();
};
