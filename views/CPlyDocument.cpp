/*
 * Keeps a triangle mesh as a document: reads it from PLY, STL or OBJ files or from a stream, saves
 * it, and replaces or recolours it. A read fills a fresh mesh on a worker thread and swaps it in
 * on the UI thread only when it succeeded, so a failed read leaves the old mesh in place. Views
 * are told before a mesh is replaced and again afterwards. The document also records what the
 * opened file and the last file saved under another name hold, and saving compares the mesh with
 * that record to tell the user what the written file lacks.
 */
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
#include "toolbox/OpenedMeshFileOf.h"
#include "toolbox/SayUnwrittenFileValues.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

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
        // Makes ".PLY" and ".ply" the same format. The characters go through unsigned char because
        // tolower is undefined for negative values.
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
    // opened - for a PLY file its vertex colours and the properties the mesh does not keep.
    bool LoadMeshFile(const std::string& path, MeshFormat format, CMesh& mesh,
                      const CProgressManager& progress, std::string& error, COpenedMeshFile& opened)
    {
        switch (format)
        {
        case MeshFormat::Ply:
        {
            CPlyFile reader;
            const bool ok = reader.Load(path, mesh, progress, error);
            // The summary is used while the reader it comes from still exists.
            if (ok)
                opened = OpenedMeshFileOf(mesh, &reader.GetReadSummary());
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
        // Saving shows no progress, so the writers get a progress manager that is not connected to
        // a view.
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
        // Reached without an error text; DoSaveDocument turns such a format away through
        // KindOfFormat before it gets here.
        return false;
    }

    // The kind of file a save writes; a format other than the three has none.
    bool KindOfFormat(MeshFormat format, SavedMeshKind & kind)
    {
        switch (format)
        {
        case MeshFormat::Ply:
            kind = SavedMeshKind::Ply;
            return true;
        case MeshFormat::Stl:
            kind = SavedMeshKind::Stl;
            return true;
        case MeshFormat::Obj:
            kind = SavedMeshKind::Obj;
            return true;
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

    // Whether path names file (another spelling or a link included); never an empty file.
    bool SameFile(const std::string& path, const std::string& file)
    {
        // An empty file means that no path is recorded; without this test two empty paths would
        // count as the same file.
        if (file.empty())
            return false;
        std::error_code error;
        // The text is compared first, so equal paths match even when the file does not exist. The
        // error argument makes equivalent return false instead of throwing when it cannot examine
        // a path.
        return path == file || std::filesystem::equivalent(path, file, error);
    }

} // namespace

// The document starts with an empty mesh rather than none, and the methods here use m_mesh without
// a null check.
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
    COpenedMeshFile opened;
    // The reader runs on the worker and writes to locals of this function by reference; they
    // outlive it because ReadOnWorker returns only after the read has ended.
    const bool read = ReadOnWorker([&](CMesh& mesh, const CProgressManager& progress, std::string& why)
                                   { return LoadMeshFile(file, format, mesh, progress, why, opened); },
                                   fileName, error, opened);
    if (!read)
    {
        ShowError(error.empty() ? file + ": the mesh could not be read." : error);
        return false;
    }
    // The records change only after a successful read. The Save As path is dropped because it
    // belonged to the mesh that was just replaced.
    m_opened = std::move(opened);
    m_openedPath = file;
    m_savedAsPath.clear();
    const std::string kept = SayOpenedFileValues(
        m_opened, m_mesh->GetFileFaceColors() ? m_mesh->GetFileFaceColors()->size() : 0, fileName);
    // The reader's own note and the text about kept values share one message, on separate lines
    // when both exist.
    if (!kept.empty())
        error += (error.empty() ? "" : "\n") + kept;
    if (!error.empty()) // what the reader left out of the file, does not keep or does not draw
        Platform::ShowMessage(error, std::string(), Platform::MessageButtons::Ok,
                              Platform::MessageIcon::Warning);
    return true;
}

bool CPlyDocument::ReadOnWorker(
    const std::function<bool(CMesh&, const CProgressManager&, std::string&)>& read, const std::string& name,
    std::string& error, COpenedMeshFile& opened)
{
    wxBusyCursor wait;
    CProgressManager progress;
    // The first common view lends its progress display; a document without one reads with the
    // plain manager.
    for (wxView* view : GetViewsVector())
    {
        if (auto* commonView = dynamic_cast<CQuorlCommonView*>(view))
        {
            commonView->InitProgressManager(progress);
            break;
        }
    }
    // A separate mesh, because the UI stays live during the read and the views may still draw the
    // current one.
    auto loaded = std::make_unique<CMesh>(kMeshUpdateMask);
    CPrincipalAxes axes;
    CMeshDrawingReport drawing;
    CVertexFileAttributes keptValues;
    bool faceColors = false;
    bool ok = false;
    // Makes Close refuse while events are handled during the read; closing then would take the
    // document away under the worker.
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
                        keptValues = *kept;
                    faceColors = loaded->GetFileFaceColors() != nullptr;
                }
                progress.SetProgress(1, 1); // the strip goes back to rest
            });
    }
    catch (const std::bad_alloc&)
    {
        // Running out of memory counts as a failed read: the partly filled mesh is freed on return
        // and the document keeps its old one.
        ok = false;
        error = "There is not enough memory to read the mesh.";
    }
    m_loading = false;
    if (ok)
    {
        m_drawing = std::move(drawing);
        // Taken from the mesh itself and therefore set for all formats. They are filled in after
        // the read because the PLY path assigns opened as a whole and would overwrite them.
        opened.normals = !keptValues.normals.empty();
        opened.textureCoordinates = !keptValues.textureCoordinates.empty();
        opened.faceColors = faceColors;
        // Back on the UI thread: the swap notifies the views, which the worker must not do.
        AdoptMesh(std::move(loaded), axes);
        ReportDrawing();
    }
    return ok;
}

void CPlyDocument::ReportDrawing() const
{
    // Every common view gets the text in its status line; the message box is kept for a mesh of
    // which nothing is drawn.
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
    // False tells the framework that the document stays open.
    if (m_loading)
        return false;
    return COpenGLDocument::Close();
}

bool CPlyDocument::DoSaveDocument(const wxString& path)
{
    const std::string file = Platform::PathFromWx(path);
    SavedMeshKind kind = SavedMeshKind::Ply;
    // The extension of the target path decides the format, not the format that was opened: a mesh
    // read from a.stl and saved as b.ply is written as PLY.
    if (!KindOfFormat(FormatOfPath(file), kind))
    {
        ShowError(file + ": meshes are saved as PLY, STL or OBJ files.");
        return false;
    }
    wxBusyCursor wait;
    std::string error;
    if (!SaveMeshFile(file, FormatOfPath(file), *m_mesh, error))
    {
        ShowError(error.empty() ? file + ": the mesh could not be written." : error);
        return false;
    }
    std::string fileName, folder;
    SplitMeshFilePath(file, fileName, folder);
    for (wxView* view : GetViewsVector())
    {
        if (auto* commonView = dynamic_cast<CQuorlCommonView*>(view))
            commonView->ShowStatusText("Saved " + std::to_string(m_mesh->GetVertexCount()) +
                                       " vertices and " + std::to_string(m_mesh->GetTriangleCount()) +
                                       " triangles as " + fileName + ".");
    }
    // What of the opened file this save does not hold: properties the mesh never kept, values the format
    // cannot hold or the changed mesh no longer fits, colours removed. A save over the file last saved as is
    // judged against what that file holds.
    const bool overOpened = IsOpenedFile(file);
    // The opened file takes precedence, so at most one of the two flags is true. For a path that
    // is neither, the save is judged against the opened file.
    const bool overSavedAs = !overOpened && SameFile(file, m_savedAsPath);
    const COpenedMeshFile& judged = overSavedAs ? m_savedAs : m_opened;
    // Listed before the records are updated below; afterwards they would describe the new file and
    // the losses would no longer show.
    const std::string unwritten = SayUnwrittenFileValues(ListSaveLosses(judged, *m_mesh, kind), fileName);
    // Silent when Save has already asked about these losses and the user agreed.
    if (!unwritten.empty() && !m_lossesConfirmed)
        Platform::ShowMessage(unwritten, std::string(), Platform::MessageButtons::Ok,
                              Platform::MessageIcon::Warning);
    // Overwriting the opened file changes what that file holds, so its record follows. With a.ply
    // opened and saved as b.ply, m_opened still describes a.ply and m_savedAs describes b.ply; a
    // second save to b.ply is then judged against m_savedAs.
    if (overOpened)
        m_opened = KeptBySave(m_opened, *m_mesh, kind);
    else
    {
        m_savedAs = KeptBySave(judged, *m_mesh, kind);
        m_savedAsPath = file;
    }
    return true;
}

bool CPlyDocument::Save()
{
    const std::string file = Platform::PathFromWx(GetFilename());
    SavedMeshKind kind = SavedMeshKind::Ply;
    // The file saved over: the one opened, or the one a Save As wrote, with what it holds.
    const COpenedMeshFile* held =
        IsOpenedFile(file) ? &m_opened : (SameFile(file, m_savedAsPath) ? &m_savedAs : nullptr);
    // Cases without a question go straight to the base class: nothing changed, no file name or no
    // earlier save (it then asks for a name), a file whose contents are not on record, or an
    // extension that is not a mesh format.
    if (AlreadySaved() || file.empty() || !GetDocumentSaved() || held == nullptr ||
        !KindOfFormat(FormatOfPath(file), kind))
        return wxDocument::Save();
    const std::vector<CSaveLoss> losses = ListSaveLosses(*held, *m_mesh, kind);
    if (losses.empty())
        return wxDocument::Save();
    std::string fileName, folder;
    SplitMeshFilePath(file, fileName, folder);
    Platform::CMessage question;
    question.text = AskBeforeLossySave(losses, fileName);
    question.buttons = Platform::MessageButtons::YesNoCancel;
    question.icon = Platform::MessageIcon::Question;
    question.defaultNo = true; // Return keeps the file as it is
    switch (Platform::ShowMessage(question))
    {
    case Platform::MessageAnswer::Yes:
        break;
    case Platform::MessageAnswer::No:
        // No does not give up the save but leads to saving under another name, so the file on disk
        // keeps its values.
        return SaveAsKeeping(file);
    default:
        // Cancel reports the save as not done, which also stops a close that asked for it.
        return false;
    }
    // Set only around this call, which reaches DoSaveDocument; if it stayed set, later saves would
    // lose their warning.
    m_lossesConfirmed = true;
    const bool saved = wxDocument::Save();
    m_lossesConfirmed = false;
    return saved;
}

bool CPlyDocument::IsOpenedFile(const std::string& path) const
{
    return SameFile(path, m_openedPath);
}

bool CPlyDocument::ReadMesh(Toolbox::CGenericFile& stream, std::string& error)
{
    COpenedMeshFile opened;
    const bool read = ReadOnWorker(
        [&](CMesh& mesh, const CProgressManager& progress, std::string& why)
        {
            // The stream is read as PLY whatever the document's name is. There is no read summary
            // on this path, so the colour flag comes from the mesh.
            const bool ok = CPlyFile::ReadMesh(stream, mesh, false, progress, why);
            opened.vertexColors = ok && mesh.IsColored();
            return ok;
        },
        GetUserReadableName().utf8_string(), error, opened);
    if (read)
    {
        m_opened = std::move(opened);
        // A mesh from a stream has no mesh file of its own. With both paths empty SameFile matches
        // nothing, and Save asks no question about losses.
        m_openedPath.clear();
        m_savedAsPath.clear();
    }
    return read;
}

bool CPlyDocument::LoadLandmarkPoints(const std::string& path, const std::string& missingValue)
{
    // Read into a local set first, so a file that fails leaves the earlier points and names as
    // they were.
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
    // Asks for new render buffers, since the existing ones were made while the mesh was coloured.
    // The flag is added to those already set, so other pending updates are not lost.
    m_mesh->SetUpdateFlags(m_mesh->GetUpdateFlags() | CMesh::kUpdateRenderBuffers);
    MeshChanged();
}

// Copies the mesh and works out extent and axes itself, unlike AdoptDecimatedMesh, which takes
// over ownership and axes that are already computed. Both mark the document as modified.
void CPlyDocument::ReplaceMesh(const CMesh& mesh)
{
    wxASSERT_MSG(mesh.GetEnabledUpdateFlags() == m_mesh->GetEnabledUpdateFlags(),
                 "a replacement mesh is built with the document's update mask");
    // Sent while the old mesh still exists, so that views can let go of what refers to it before
    // it is overwritten.
    UpdateAllViews(nullptr, GetMeshReplacingHint());
    *m_mesh = mesh;
    // Curvature and patches were worked out for the old mesh and do not apply to the new one.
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
    // Frees the old mesh at once; pointers and references into it are invalid from here on.
    m_mesh = std::move(mesh);
    m_hasCurvature = false;
    m_hasPatches = false;
    SetExtentFromMesh();
    m_axes = axes;
    MeshChanged();
}

wxObject* CPlyDocument::GetMeshLoadedHint()
{
    // A plain object without content: only its address tells this hint from the replacing hint.
    // Being static, it keeps that address for the whole run.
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
    // The fixed text takes 44 characters and two ints at most 11 each, 66 in all, so the buffer
    // cannot overflow.
    std::snprintf(text, sizeof text, "Number of vertices:\t\t%d\r\nNumber of triangles:\t%d",
                  m_mesh->GetVertexCount(), m_mesh->GetTriangleCount());
    return text;
}

// Takes over a mesh that was just read. The document is not marked as modified, unlike in the
// replacing methods, because the mesh still matches its source.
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

// Works from its argument alone and touches no member, which lets the worker call it for a mesh
// the document does not own yet.
CPlyDocument::CPrincipalAxes CPlyDocument::ComputeAxes(const CMesh& mesh)
{
    CPrincipalAxes axes;
    ComputePrincipalAxes(mesh.GetVertices(), axes.centre, axes.axes[0], axes.axes[1], axes.axes[2],
                         axes.extents);
    return axes;
}

void CPlyDocument::SetExtentFromMesh()
{
    // Bounds are recomputed only when marked stale, and the mark is cleared so that the next call
    // does not repeat the work.
    if (m_mesh->GetUpdateFlags() & CMesh::kUpdateBounds)
    {
        m_mesh->ComputeBounds();
        m_mesh->ClearUpdateFlags(CMesh::kUpdateBounds);
    }
    const Toolbox::CBoundingBox& bounds = m_mesh->GetBounds();
    // Minimum and maximum alternate for each axis: a mesh from 0 to 10 in x, -2 to 2 in y and 1 to
    // 5 in z gives {0, 10, -2, 2, 1, 5}.
    SetExtent({bounds.GetMinX(), bounds.GetMaxX(), bounds.GetMinY(), bounds.GetMaxY(), bounds.GetMinZ(),
               bounds.GetMaxZ()});
}

void CPlyDocument::UpdateFrame()
{
    // Runs before the axes because it brings stale bounds up to date; call this after the vertices
    // have changed.
    SetExtentFromMesh();
    m_axes = ComputeAxes(*m_mesh);
}

// The last step of an edit: the mesh and what is derived from it must be complete by now, as the
// views are told to update at once.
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
    // The command is available only while there are colours to remove, so it greys out after
    // RemoveMeshColor.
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
    // The folder is remembered as soon as a file is chosen, even if reading that file then fails.
    Platform::RememberFileDialogFolder(Platform::GetChosenPath(dialog));
    const auto* app = CApplicationServices::Get();
    // The result is not needed here because LoadLandmarkPoints shows its own error and updates the
    // views itself.
    LoadLandmarkPoints(Platform::GetChosenPath(dialog), app ? app->GetMissingValue() : std::string());
}
