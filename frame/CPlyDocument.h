#pragma once

#include "frame/COpenGLDocument.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPoint.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/CVector.h"

#include <array>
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
    // Computations of the document mesh: vertex normals, smooth normals, curvature and patches, so that the
    // view's curvature and patch colourings have data to show.
    static constexpr int kMeshUpdateMask = CMesh::kUpdateVertexNormals | CMesh::kUpdateSmoothNormals |
                                           CMesh::kUpdateCurvature | CMesh::kUpdatePatchCurvature;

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

    // Reads path by its extension, compared in lower case: ".ply", ".stl" or ".obj". The file is read into
    // a local mesh that replaces the document's only on success; then extent = mesh bounds, the principal
    // axes are recomputed and the views updated with GetMeshLoadedHint(). On failure a message names the file
    // and the reason, and the document is unchanged. Returns false for another extension or a failed read.
    bool DoOpenDocument(const wxString& path) override;

    // Writes the mesh to path by its lower-cased extension (".ply", ".stl", ".obj") through a temporary
    // file that replaces path only when complete. Returns false with a message, writing nothing, for
    // another extension or when the writer fails (an existing file at path is then untouched).
    bool DoSaveDocument(const wxString& path) override;

    // Reads a PLY mesh from the stream's position (as a project model is handed over). On success the mesh
    // is replaced, the extent and axes recomputed and every view updated with GetMeshLoadedHint().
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

    // The hint of UpdateAllViews after ReadMesh replaced the mesh: views reframe the new extent.
    static wxObject* GetMeshLoadedHint();

    // "Number of vertices:\t\t%d\r\nNumber of triangles:\t%d" for the current mesh.
    std::string GetPropertiesText() const;

    // The document's mesh; changed only on the UI thread.
    CMesh& GetMesh() { return m_mesh; }
    const CMesh& GetMesh() const { return m_mesh; }
    const CSimplePointSet& GetLandmarkPoints() const { return m_landmarkPoints; }
    const std::vector<std::string>& GetLandmarkNames() const { return m_landmarkNames; }
    const CPrincipalAxes& GetPrincipalAxes() const { return m_axes; }

private:
    // Takes a mesh read from a file: it replaces the document's, extent and axes follow it, and the views
    // are updated with GetMeshLoadedHint().
    void AdoptMesh(const CMesh& mesh);
    // Recomputes extent and principal axes from the mesh.
    void UpdateFrame();
    // Ends every change of the mesh: marks the document modified and updates the views.
    void MeshChanged();

    void OnProperties(wxCommandEvent& event);
    void OnRemoveMeshColor(wxCommandEvent& event);
    void OnUpdateRemoveMeshColor(wxUpdateUIEvent& event);
    void OnLandmarkPoints(wxCommandEvent& event);

    CMesh m_mesh;
    CSimplePointSet m_landmarkPoints;
    std::vector<std::string> m_landmarkNames;
    CPrincipalAxes m_axes;

    wxDECLARE_DYNAMIC_CLASS(CPlyDocument);
    wxDECLARE_EVENT_TABLE();
};
