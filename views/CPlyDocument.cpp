#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/filedlg.h>

#include "views/CPlyDocument.h"

#include "views/CQuorlCommonView.h"
#include "views/CApplicationServices.h"
#include "views/RunKeepingUiLive.h"
#include "platform/Reporter.h"
#include "platform/wx/FileDialogFolder.h"
#include "platform/wx/ChosenFilePaths.h"
#include "project/CNamedPointSet.h"
#include "project/SplitPath.h"
#include "toolbox/CObjFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CStlFile.h"
#include "toolbox/ComputePrincipalAxes.h"
#include "toolbox/MeshFileSupport.h"
#include "toolbox/SayUnwrittenFileValues.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

wxIMPLEMENT_DYNAMIC_CLASS(CPlyDocument, OpenGL::COpenGLDocument);

wxBEGIN_EVENT_TABLE(CPlyDocument, OpenGL::COpenGLDocument)
    EVT_MENU(CPlyDocument::kPropertiesId, CPlyDocument::OnProperties)
        EVT_MENU(CPlyDocument::kRemoveMeshColorId, CPlyDocument::OnRemoveMeshColor)
            EVT_UPDATE_UI(CPlyDocument::kRemoveMeshColorId, CPlyDocument::OnUpdateRemoveMeshColor)
                EVT_MENU(CPlyDocument::kLandmarkPointsId, CPlyDocument::OnLandmarkPoints) wxEND_EVENT_TABLE()

                    namespace
{

    enum class MeshFormat
    {
        Unknown,
        Ply,
        Stl,
        Obj
    };

    MeshFormat FormatOfPath(const std::string& path)
    {
        std::string extension = GetFileExtension(path);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".ply")
            return MeshFormat::Ply;
        if (extension == ".stl")
            return MeshFormat::Stl;
        if (extension == ".obj")
            return MeshFormat::Obj;
        return MeshFormat::Unknown;
    }

    // Reads path into mesh with the reader of its format. Out: error - why it failed, or the reader's note;
    // unkept - the vertex properties of a PLY file the mesh does not keep.
    bool LoadMeshFile(const std::string& path, MeshFormat format, CMesh& mesh,
                      const CProgressManager& progress, std::string& error, std::vector<std::string>& unkept)
    {
        switch (format)
        {
        case MeshFormat::Ply:
        {
            CPlyFile reader;
            const bool ok = reader.Load(path, mesh, progress, error);
            unkept = reader.GetReadSummary().unkeptVertexProperties;
            return ok;
        }
        case MeshFormat::Stl:
            return CStlFile().Load(path, mesh, progress, error);
        case MeshFormat::Obj:
            return CObjFile().Load(path, mesh, progress, error);
        case MeshFormat::Unknown:
            break;
        }
        error = path + ": only PLY, STL and OBJ files can be opened as meshes.";
        return false;
    }

    bool SaveMeshFile(const std::string& path, MeshFormat format, const CMesh& mesh, std::string& error)
    {
        const CProgressManager silent;
        switch (format)
        {
        case MeshFormat::Ply:
            return CPlyFile().Save(path, mesh, silent, error);
        case MeshFormat::Stl:
            return CStlFile().Save(path, mesh, silent, error);
        case MeshFormat::Obj:
            return CObjFile().Save(path, mesh, silent, error);
        case MeshFormat::Unknown:
            break;
        }
        return false;
    }

    void ShowError(const std::string& text)
    {
        Platform::ShowMessage(text, std::string(), Platform::MessageButtons::Ok,
                              Platform::MessageIcon::Error);
    }

} // namespace

CPlyDocument::CPlyDocument() : m_mesh(std::make_unique<CMesh>(kMeshUpdateMask))
{
}

CPlyDocument::~CPlyDocument() = default;

bool CPlyDocument::DoOpenDocument(const wxString& path)
{
    const std::string file = Platform::PathFromWx(path);
    const MeshFormat format = FormatOfPath(file);
    std::string error;
    std::string fileName, folder;
    SplitMeshFilePath(file, fileName, folder);
    std::vector<std::string> unkept;
    const bool read = ReadOnWorker([&](CMesh& mesh, const CProgressManager& progress, std::string& why)
                                   { return LoadMeshFile(file, format, mesh, progress, why, unkept); },
                                   fileName, error);
    if (!read)
    {
        ShowError(error.empty() ? file + ": the mesh could not be read." : error);
        return false;
    }
    m_unkeptProperties = std::move(unkept);
    if (!m_unkeptProperties.empty())
        error +=
            (error.empty() ? "" : "\n") + fileName + ": " + NameVertexProperties(m_unkeptProperties) +
            " of the file " + (m_unkeptProperties.size() == 1 ? "is" : "are") +
            " not kept: the mesh keeps positions, colours, normals, texture coordinates and triangles, and a "
            "Save writes only those.";
    if (!error.empty()) // what the reader left out of the file or does not keep
        Platform::ShowMessage(error, std::string(), Platform::MessageButtons::Ok,
                              Platform::MessageIcon::Warning);
    return true;
}

bool CPlyDocument::ReadOnWorker(
    const std::function<bool(CMesh&, const CProgressManager&, std::string&)>& read, const std::string& name,
    std::string& error)
{
    wxBusyCursor wait;
    CProgressManager progress;
    for (wxView* view : GetViewsVector())
    {
        if (auto* commonView = dynamic_cast<CQuorlCommonView*>(view))
        {
            commonView->InitProgressManager(progress);
            break;
        }
    }
    auto loaded = std::make_unique<CMesh>(kMeshUpdateMask);
    CPrincipalAxes axes;
    CMeshDrawingReport drawing;
    CVertexFileAttributes opened;
    bool ok = false;
    m_loading = true;
    try
    {
        // Everything a first picture needs is computed off the UI thread: the reader's update (bounds,
        // normals, render buffers) and the principal axes.
        RunKeepingUiLive(
            [&]()
            {
                ok = read(*loaded, progress, error);
                if (ok)
                {
                    axes = ComputeAxes(*loaded);
                    drawing = DescribeMeshDrawing(*loaded, name);
                    if (const CVertexFileAttributes* kept = loaded->GetFileAttributes())
                        opened = *kept;
                }
                progress.SetProgress(1, 1); // the strip goes back to rest
            });
    }
    catch (const std::bad_alloc&)
    {
        ok = false;
        error = "There is not enough memory to read the mesh.";
    }
    m_loading = false;
    if (ok)
    {
        m_drawing = std::move(drawing);
        m_openedNormals = !opened.normals.empty();
        m_openedTexture = !opened.textureCoordinates.empty();
        AdoptMesh(std::move(loaded), axes);
        ReportDrawing();
    }
    return ok;
}

void CPlyDocument::ReportDrawing() const
{
    for (wxView* view : GetViewsVector())
    {
        if (auto* commonView = dynamic_cast<CQuorlCommonView*>(view))
            commonView->ShowStatusText(m_drawing.text);
    }
    if (m_drawing.drawsNothing)
        Platform::ShowMessage(m_drawing.text, std::string(), Platform::MessageButtons::Ok,
                              Platform::MessageIcon::Warning);
}

bool CPlyDocument::Close()
{
    if (m_loading)
        return false;
    return COpenGLDocument::Close();
}

bool CPlyDocument::DoSaveDocument(const wxString& path)
{
    const std::string file = Platform::PathFromWx(path);
    const MeshFormat format = FormatOfPath(file);
    if (format == MeshFormat::Unknown)
    {
        ShowError(file + ": meshes are saved as PLY, STL or OBJ files.");
        return false;
    }
    wxBusyCursor wait;
    std::string error;
    if (SaveMeshFile(file, format, *m_mesh, error))
    {
        std::string fileName, folder;
        SplitMeshFilePath(file, fileName, folder);
        for (wxView* view : GetViewsVector())
        {
            if (auto* commonView = dynamic_cast<CQuorlCommonView*>(view))
                commonView->ShowStatusText("Saved " + std::to_string(m_mesh->GetVertexCount()) +
                                           " vertices and " + std::to_string(m_mesh->GetTriangleCount()) +
                                           " triangles as " + fileName + ".");
        }
        // What of the opened file this save does not hold: properties the mesh never kept, and normals or
        // texture coordinates the format cannot hold or the changed mesh no longer fits.
        std::string unwritten = SayUnwrittenFileValues(m_openedNormals, m_openedTexture, *m_mesh,
                                                       format != MeshFormat::Stl, fileName);
        if (!m_unkeptProperties.empty())
            unwritten = fileName + " was written without " + NameVertexProperties(m_unkeptProperties) +
                        " of the file the mesh was opened from: the mesh does not keep them." +
                        (unwritten.empty() ? "" : "\n") + unwritten;
        if (!unwritten.empty())
            Platform::ShowMessage(unwritten, std::string(), Platform::MessageButtons::Ok,
                                  Platform::MessageIcon::Warning);
        return true;
    }
    ShowError(error.empty() ? file + ": the mesh could not be written." : error);
    return false;
}

bool CPlyDocument::ReadMesh(Toolbox::CGenericFile& stream, std::string& error)
{
    return ReadOnWorker([&](CMesh& mesh, const CProgressManager& progress, std::string& why)
                        { return CPlyFile::ReadMesh(stream, mesh, false, progress, why); },
                        GetUserReadableName().utf8_string(), error);
}

bool CPlyDocument::LoadLandmarkPoints(const std::string& path, const std::string& missingValue)
{
    CNamedPointSet read;
    std::string error;
    if (!read.ReadFile(path, missingValue, error))
    {
        ShowError("Could not open landmark points file.");
        return false;
    }
    m_landmarkPoints = read.points;
    m_landmarkNames = read.names;
    // The points are shown with the mesh but not saved with it: the document is not modified.
    UpdateAllViews();
    return true;
}

void CPlyDocument::RemoveMeshColor()
{
    m_mesh->SetColored(false);
    m_mesh->SetUpdateFlags(m_mesh->GetUpdateFlags() | CMesh::kUpdateRenderBuffers);
    MeshChanged();
}

void CPlyDocument::ReplaceMesh(const CMesh& mesh)
{
    wxASSERT_MSG(mesh.GetEnabledUpdateFlags() == m_mesh->GetEnabledUpdateFlags(),
                 "a replacement mesh is built with the document's update mask");
    UpdateAllViews(nullptr, GetMeshReplacingHint());
    *m_mesh = mesh;
    m_hasCurvature = false;
    m_hasPatches = false;
    UpdateFrame();
    MeshChanged();
}

void CPlyDocument::AdoptDecimatedMesh(std::unique_ptr<CMesh> mesh, const CPrincipalAxes& axes)
{
    wxASSERT_MSG(mesh->GetEnabledUpdateFlags() == m_mesh->GetEnabledUpdateFlags(),
                 "a replacement mesh is built with the document's update mask");
    UpdateAllViews(nullptr, GetMeshReplacingHint());
    m_mesh = std::move(mesh);
    m_hasCurvature = false;
    m_hasPatches = false;
    SetExtentFromMesh();
    m_axes = axes;
    MeshChanged();
}

wxObject* CPlyDocument::GetMeshLoadedHint()
{
    static wxObject hint;
    return &hint;
}

wxObject* CPlyDocument::GetMeshReplacingHint()
{
    static wxObject hint;
    return &hint;
}

std::string CPlyDocument::GetPropertiesText() const
{
    char text[128];
    std::snprintf(text, sizeof text, "Number of vertices:\t\t%d\r\nNumber of triangles:\t%d",
                  m_mesh->GetVertexCount(), m_mesh->GetTriangleCount());
    return text;
}

void CPlyDocument::AdoptMesh(std::unique_ptr<CMesh> mesh, const CPrincipalAxes& axes)
{
    UpdateAllViews(nullptr, GetMeshReplacingHint());
    m_mesh = std::move(mesh); // the old mesh is freed here, the new one is not copied
    m_hasCurvature = false;
    m_hasPatches = false;
    SetExtentFromMesh();
    m_axes = axes;
    UpdateAllViews(nullptr, GetMeshLoadedHint());
}

CPlyDocument::CPrincipalAxes CPlyDocument::ComputeAxes(const CMesh& mesh)
{
    CPrincipalAxes axes;
    ComputePrincipalAxes(mesh.GetVertices(), axes.centre, axes.axes[0], axes.axes[1], axes.axes[2],
                         axes.extents);
    return axes;
}

void CPlyDocument::SetExtentFromMesh()
{
    if (m_mesh->GetUpdateFlags() & CMesh::kUpdateBounds)
    {
        m_mesh->ComputeBounds();
        m_mesh->ClearUpdateFlags(CMesh::kUpdateBounds);
    }
    const Toolbox::CBoundingBox& bounds = m_mesh->GetBounds();
    SetExtent({bounds.GetMinX(), bounds.GetMaxX(), bounds.GetMinY(), bounds.GetMaxY(), bounds.GetMinZ(),
               bounds.GetMaxZ()});
}

void CPlyDocument::UpdateFrame()
{
    SetExtentFromMesh();
    m_axes = ComputeAxes(*m_mesh);
}

void CPlyDocument::MeshChanged()
{
    Modify(true);
    UpdateAllViews();
}

void CPlyDocument::OnProperties(wxCommandEvent& /*event*/)
{
    Platform::ShowMessage(GetPropertiesText(), std::string(), Platform::MessageButtons::Ok,
                          Platform::MessageIcon::Information);
}

void CPlyDocument::OnRemoveMeshColor(wxCommandEvent& /*event*/)
{
    RemoveMeshColor();
}

void CPlyDocument::OnUpdateRemoveMeshColor(wxUpdateUIEvent& event)
{
    event.Enable(m_mesh->IsColored());
}

void CPlyDocument::OnLandmarkPoints(wxCommandEvent& /*event*/)
{
    static const char* const kPointFilter = "Point files (*.pts)|*.pts|All files (*.*)|*.*";
    wxFileDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, "Open",
                        Platform::PathToWx(Platform::GetFileDialogFolder()), wxEmptyString, kPointFilter,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    Platform::LetFiltersMatchStoredNames(dialog, kPointFilter);
    if (dialog.ShowModal() != wxID_OK)
        return;
    Platform::RememberFileDialogFolder(Platform::GetChosenPath(dialog));
    const auto* app = CApplicationServices::Get();
    LoadLandmarkPoints(Platform::GetChosenPath(dialog), app ? app->GetMissingValue() : std::string());
}
