// Importing files into the project: meshes with their landmark files, and any other file as a document.
// Questions are asked through the caller's functions, never while the lock is held: the lock is given
// back around each question and the lookup is made again afterwards.

#include "project/CModelDatabase.h"

#include "project/CDatabaseLock.h"
#include "project/CImportQuestions.h"
#include "project/CSpecimenSet.h"
#include "project/SplitPath.h"
#include "project/DescribePointSetImport.h"
#include "project/DescribeUnreadableLandmarkFile.h"
#include "project/DescribeWindows1252Reading.h"
#include "project/ReadMeshFileStoppable.h"
#include "project/WhyNameCannotBeStored.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CObjFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/MeshFileSupport.h"
#include "toolbox/CStlFile.h"
#include "toolbox/EqualNoCase.h"
#include "toolbox/ReadWholeFile.h"
#include "toolbox/ValidUtf8.h"
#include "toolbox/Windows1252ToUtf8.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace
{

// The bytes of a file in a memory file standing at its end. Out: error when it cannot be read.
bool ReadIntoMemory(const std::string& path, Toolbox::CMemoryFile& stream, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, error))
        return false;
    if (!stream.Assign(bytes.data(), bytes.size()) || !stream.Seek(0, Toolbox::CGenericFile::kSeekEnd))
    {
        error = path + ": there is not enough memory to import the file.";
        return false;
    }
    return true;
}

// An OBJ file has no counts to check its end against: vertices without a face (a file cut short after its
// vertices, or a point cloud) are refused with a message instead of becoming a model on which no landmark
// can be placed. (A PLY file announces its faces, so a cut one fails in its reader.)
bool HasSurface(const CMesh& mesh, const std::string& path, std::string& error)
{
    if (mesh.GetTriangleCount() > 0)
        return true;
    const int vertices = mesh.GetVertexCount();
    error = path + ": the file has " + std::to_string(vertices) + (vertices == 1 ? " vertex" : " vertices") +
            " but no faces, so it holds no surface to import as a model. A file cut short after its "
            "vertices reads this way.";
    return false;
}

// The mesh of an STL or OBJ file as binary PLY bytes in the stream's byte order; mesh holds it.
// Out: note - what the reader left out (faces of fewer than three vertices, non-finite vertices).
bool ConvertToPly(const std::string& path, const std::string& extension, Toolbox::CMemoryFile& stream,
                  CMesh& mesh, std::string& note, std::string& error)
{
    const CProgressManager progress;
    bool loaded = false;
    if (extension == ".stl")
        loaded = CStlFile().Load(path, mesh, progress, error);
    else
        loaded = CObjFile().Load(path, mesh, progress, error);
    if (!loaded)
        return false;
    note = std::move(error);
    error.clear();
    return (extension != ".obj" || HasSurface(mesh, path, error)) &&
           CPlyFile::Write(stream, mesh, true, progress, error);
}

// A PLY file's bytes as they are, once its reader has read them whole: a file the panes could not load
// (empty, not PLY, cut short, a face with a vertex index outside the vertices) or that holds no vertex is
// refused here, with the reader's message, as STL and OBJ files are. mesh holds what the reader read.
// A file whose reader changed its content (left something out, read a NaN colour as 0) is stored as the
// reader left it (written anew), so that the project holds the mesh the user was told of; the note then
// also names the vertex and face properties the rewritten file lacks. Out: note - what the reader said.
bool ReadCheckedPly(const std::string& path, Toolbox::CMemoryFile& stream, CMesh& mesh, std::string& note,
                    std::string& error)
{
    CPlyFile reader;
    if (!reader.Load(path, mesh, CProgressManager(), error))
        return false;
    if (mesh.GetVertexCount() == 0)
    {
        error = path + ": the file holds no mesh (its vertex element is empty).";
        return false;
    }
    note = std::move(error);
    error.clear();
    const CPlyFile::ReadSummary& summary = reader.GetReadSummary();
    if (!summary.changedContent)
        return ReadIntoMemory(path, stream, error);
    std::string unkept;
    if (!summary.unkeptVertexProperties.empty())
        unkept = NameVertexProperties(summary.unkeptVertexProperties);
    if (!summary.unkeptFaceProperties.empty())
        unkept += (unkept.empty() ? "" : " and ") + NameFaceProperties(summary.unkeptFaceProperties);
    if (!unkept.empty())
        note += "\nThe mesh was stored as read, so without " + unkept + " of the file.";
    return CPlyFile::Write(stream, mesh, true, CProgressManager(), error);
}

// True when the landmark stream before the stream's position holds anything (a point or a
// correspondence), or cannot be read: an empty set is what a mesh without a landmark file brings.
bool HoldsLandmarks(Toolbox::CMemoryFile& stream)
{
    const long length = stream.Tell();
    Toolbox::CMemoryFile copy;
    copy.SetLittleEndian(stream.IsLittleEndian());
    CLandmarkData data;
    bool newer = false;
    if (length <= 0 || !copy.Assign(stream.GetBuffer(), static_cast<std::size_t>(length)) ||
        !data.Read(copy, newer))
        return length > 0;
    return data.GetNumberOfPoints() > 0 || data.GetNumberOfCorrespondences() > 0;
}

// The paragraph for the landmark file at path (read into stream, its position at the end) when it cannot
// be read as landmark data; empty when it can, or when there was no file (an empty set was written).
std::string DescribeUnreadable(Toolbox::CMemoryFile& stream, const std::string& path, const std::string& name)
{
    std::error_code exists;
    if (!std::filesystem::exists(path, exists))
        return {};
    Toolbox::CMemoryFile copy;
    copy.SetLittleEndian(stream.IsLittleEndian());
    CLandmarkData data;
    bool newer = false;
    const long length = stream.Tell();
    if (length > 0 && copy.Assign(stream.GetBuffer(), static_cast<std::size_t>(length)) &&
        data.Read(copy, newer))
        return {};
    std::string folder, title, extension;
    SplitPath(path, folder, title, extension);
    return DescribeUnreadableLandmarkFile(ValidUtf8(title + extension), name, newer);
}

// The refusal of a file whose name (without folder and extension) the project cannot store; empty when it
// can be imported under that name. emptyAllowed: a document file without a name before its extension,
// which takes the extension as its name.
std::string RefuseFileName(const std::string& path, const std::string& name, bool emptyAllowed)
{
    const std::string why = name.empty() && emptyAllowed ? std::string() : WhyNameCannotBeStored(name);
    return why.empty() ? why : ValidUtf8(path) + ": " + why + ". Rename the file and import it again.";
}

// The name and extension of path as UTF-8: a file name in another encoding is read as Windows-1252.
// Out: notes - one sentence when it was.
void SplitFileName(const std::string& path, std::string& name, std::string& extension,
                   std::vector<std::string>& notes)
{
    std::string folder;
    SplitPath(path, folder, name, extension);
    bool nameConverted = false;
    bool extensionConverted = false;
    name = Utf8OrWindows1252(name, nameConverted);
    extension = Utf8OrWindows1252(extension, extensionConverted);
    if (nameConverted || extensionConverted)
        notes.push_back(DescribeWindows1252Reading("The file's name is", name + extension));
}

// The paragraphs of a note, separated by empty lines.
std::string JoinParagraphs(const std::vector<std::string>& paragraphs)
{
    std::string text;
    for (const std::string& paragraph : paragraphs)
        text += (text.empty() ? "" : "\n\n") + paragraph;
    return text;
}

} // namespace

bool CModelDatabase::ImportFile(const std::string& path, int target, CImportQuestions& questions, int& id,
                                const std::string& missingValue)
{
    id = 0;
    const int parent = FindEnclosingGroup(target);
    const std::string extension = ToLowerCase(GetFileExtension(path));
    if (extension == ".ply" || extension == ".stl" || extension == ".obj")
        return ImportModelFile(path, parent, questions, id);
    // NTSys matrices come as ".dta", ".nts" or with any other extension: they are read by their content,
    // and one that cannot be read says why instead of being attached as a document.
    if (extension == ".dta" || extension == ".nts" || extension == ".pts" ||
        CSpecimenSet::LooksLikeNtsys(path))
        return ImportPoints(path, parent, questions, id, missingValue);
    // A colour set is read by its model; any other file holds nothing the project reads, which a user
    // importing a landmark file of another program must learn at once.
    return ImportDocumentFile(path, parent, questions, id, extension != ".color");
}

bool CModelDatabase::ImportModelFile(const std::string& path, int parent, CImportQuestions& questions,
                                     int& id)
{
    id = 0;
    if (!CanWrite())
        return false;
    std::string name, extension;
    std::vector<std::string> notes;
    SplitFileName(path, name, extension, notes);
    if (const std::string refusal = RefuseFileName(path, name, false); !refusal.empty())
    {
        m_lastError = refusal;
        questions.Report(refusal);
        return false;
    }
    const std::string lower = ToLowerCase(extension);
    // The mesh is read on a thread of its own, so that Cancel during a big file stops the import at once;
    // nothing is stored then.
    const std::shared_ptr<CMeshFileRead> read = ReadMeshFileStoppable(
        lower == ".ply" ? 0 : CMesh::kUpdateVertexNormals, IsLittleEndian(),
        [path, lower](CMeshFileRead& result)
        {
            if (lower == ".ply")
                result.ok = ReadCheckedPly(path, result.bytes, result.mesh, result.note, result.error);
            else if (lower == ".stl" || lower == ".obj")
                result.ok = ConvertToPly(path, lower, result.bytes, result.mesh, result.note, result.error);
            else
                result.error = path + ": only PLY, STL and OBJ files can be imported as meshes.";
        },
        [&questions]() { return !questions.keepGoing || questions.keepGoing(0, 1); });
    if (read == nullptr)
    {
        questions.stopped = true;
        return false;
    }
    Toolbox::CMemoryFile& mesh = read->bytes;
    Toolbox::CMemoryFile landmarks;
    landmarks.SetLittleEndian(IsLittleEndian());
    std::string error = read->error;
    bool ok = read->ok;
    const std::string landmarkPath = path + ".corr";
    std::error_code exists;
    if (ok && std::filesystem::exists(landmarkPath, exists))
        ok = ReadIntoMemory(landmarkPath, landmarks, error);
    else if (ok && !CLandmarkData().Write(landmarks))
    {
        error = path + ": there is not enough memory for its landmark data.";
        ok = false;
    }
    if (!ok)
    {
        m_lastError = error;
        UpdateFile();
        questions.Report(error);
        return false;
    }
    // The model of that name before the import: the id answered is that one when its mesh was overwritten.
    const int before = FindNamedItem(name, parent, false);
    // A landmark file this version cannot read is stored as it is, and said: the specimen lacks its landmarks
    // wherever they are used. Only where the new model takes the file's landmarks (not over a model, whose
    // landmarks stay, nor over a point set's).
    const bool takesFile =
        before == 0 || GetItem(before).GetType() != kTypePoints || FindChildByExtension(before, ".corr") == 0;
    const std::string unreadable =
        takesFile ? DescribeUnreadable(landmarks, landmarkPath, name) : std::string();
    if (!ImportModel(mesh, landmarks, name, extension, parent, questions, id))
        return false;
    if (!unreadable.empty() && id != before)
        notes.push_back(unreadable);
    if (id == before && GetItem(id).GetType() == kTypeModel && questions.meshOverwritten)
        if (std::string text = questions.meshOverwritten(id); !text.empty())
            notes.push_back(std::move(text));
    // What the reader left out (non-finite vertices and their triangles), as File > Open says it.
    if (!read->note.empty())
        notes.push_back(read->note);
    // The landmarks it brought or kept (a points item's, an overwritten model's) may lie far from the mesh.
    if (questions.describeOffSurface)
        if (std::string text = questions.describeOffSurface({id}, CImportedMesh{id, &read->mesh});
            !text.empty())
            notes.push_back(std::move(text));
    if (!notes.empty())
        questions.Note(name + extension + " was imported. Please note:\n\n" + JoinParagraphs(notes));
    return true;
}

bool CModelDatabase::ImportDocumentFile(const std::string& path, int parent, CImportQuestions& questions,
                                        int& id, bool sayNoSpecimens)
{
    id = 0;
    if (!CanWrite())
        return false;
    std::string name, extension;
    std::vector<std::string> notes;
    SplitFileName(path, name, extension, notes);
    if (const std::string refusal = RefuseFileName(path, name, true); !refusal.empty())
    {
        m_lastError = refusal;
        questions.Report(refusal);
        return false;
    }
    Toolbox::CMemoryFile source;
    source.SetLittleEndian(IsLittleEndian());
    std::string error;
    if (!ReadIntoMemory(path, source, error))
    {
        m_lastError = error;
        UpdateFile();
        questions.Report(error);
        return false;
    }
    if (!ImportDocument(source, name, extension, parent, questions, id))
        return false;
    std::string note = sayNoSpecimens ? DescribeStoredAsDocument(name + extension) : std::string();
    if (!notes.empty())
        note += (note.empty() ? name + extension + " was imported. Please note:" : std::string()) + "\n\n" +
                JoinParagraphs(notes);
    if (!note.empty())
        questions.Note(note);
    return true;
}

int CModelDatabase::AskModelQuestion(const std::string& name, int existing, CImportQuestions& questions)
{
    bool yesToAll = false;
    bool noToAll = false;
    bool cancel = false;
    std::string last =
        "(Overwriting a model will preserve all landmark and correspondence information for the "
        "existing model.)";
    // What else the old mesh served is said before the answer, not only after it.
    if (questions.describeOverwrite)
        if (const std::string dropped = questions.describeOverwrite(existing); !dropped.empty())
            last += "\n\n" + dropped;
    const bool yes = questions.overwriteQuestion("A model called '" + name + "' already exists.",
                                                 "Do you want to overwrite this model?", last, &yesToAll,
                                                 &noToAll, &cancel);
    if (yesToAll)
        questions.overwriteAnswer = CImportQuestions::kOverwriteYesToAll;
    if (noToAll)
        questions.overwriteAnswer = CImportQuestions::kOverwriteNoToAll;
    if (cancel)
        return kAnswerCancel;
    return yes ? kAnswerYes : kAnswerNo;
}

bool CModelDatabase::AcceptName(const std::string& name, CImportQuestions& questions)
{
    const std::string why = WhyNameCannotBeStored(name);
    if (why.empty())
        return true;
    m_lastError = "Nothing was stored: " + why + ".";
    questions.Report(m_lastError);
    return false;
}

int CModelDatabase::FindNamedItem(const std::string& name, int parent, bool onlyUnderParent) const
{
    const int id = FindItem(name, parent, onlyUnderParent);
    return GetItem(id).GetType() == kTypeHole ? 0 : id;
}

bool CModelDatabase::ImportModel(Toolbox::CMemoryFile& mesh, Toolbox::CMemoryFile& landmarks,
                                 const std::string& name, const std::string& extension, int parent,
                                 CImportQuestions& questions, int& id)
{
    id = 0;
    if (!CanWrite() || !AcceptName(name, questions))
        return false;
    CDatabaseLock lock(*this, "CModelDatabase::ImportModel");
    // Cancel during the store (a big mesh takes seconds to compress and write) takes the file back whole:
    // it is asked while the mesh is compressed, the bar moving through it, and once all is written.
    bool stopped = false;
    const KeepCompressing compressing = [&questions, &stopped](long long done, long long total)
    {
        const int permille = total > 0 ? static_cast<int>(done * 1000 / total) : 0;
        stopped = stopped || (questions.keepGoing && !questions.keepGoing(permille, 1000));
        return !stopped;
    };
    const auto stoppedDuringStore = [&questions, &stopped]()
    { return stopped || (questions.keepGoing && !questions.keepGoing(1, 1)); };
    int existing = FindNamedItem(name, parent, false);
    std::string modelName = name;
    if (existing != 0 && GetItem(existing).GetType() != kTypePoints)
    {
        // An import run that asks obeys an earlier "to all" answer or asks; No keeps the model the project
        // holds and imports nothing of the file. Without a question function (a plug-in's result) the new
        // model is added beside the existing one, under a name of its own.
        if (questions.overwriteQuestion)
        {
            int answer = questions.overwriteAnswer == CImportQuestions::kOverwriteYesToAll  ? kAnswerYes
                         : questions.overwriteAnswer == CImportQuestions::kOverwriteNoToAll ? kAnswerNo
                                                                                            : kAnswerCancel;
            if (questions.overwriteAnswer == CImportQuestions::kOverwriteAsk)
            {
                lock.Release();
                answer = AskModelQuestion(name, existing, questions);
                lock.Take("CModelDatabase::ImportModel (hFind)");
                existing = FindNamedItem(name, parent, false);
            }
            if (answer == kAnswerCancel)
            {
                questions.cancelled = true;
                UpdateFileUnlocked();
                return false;
            }
            if (answer == kAnswerNo)
            {
                questions.leftOut.push_back(name + extension);
                UpdateFileUnlocked();
                return false;
            }
            if (existing != 0 && GetItem(existing).GetType() != kTypePoints)
            {
                // The mesh goes into the existing model; its children, the landmarks above all, stay.
                CUndoScope undo(*this, true);
                const bool stored = SetFileDataUnlocked(existing, mesh, compressing) && UpdateFileUnlocked();
                if (stoppedDuringStore())
                    return TakeBackStopped(lock, undo, "the model " + name, questions);
                if (!stored)
                    return StoreFailed(lock, undo, "The model " + name, questions);
                id = existing;
                return true;
            }
        }
        else
            modelName = MakeUniqueName(name);
    }
    const int points = existing != 0 && GetItem(existing).GetType() == kTypePoints ? existing : 0;
    const int modelParent = points != 0 ? GetItem(points).GetParent() : parent;
    // The model, the replaced points item and the landmark child are stored as one: a failure takes all
    // of it back.
    CUndoScope undo(*this, true);
    int model = 0;
    int child = 0;
    const unsigned reserve = std::max(2u * static_cast<unsigned>(std::max(landmarks.Tell(), 0L)), 1000u);
    // A model that takes over a point set keeps the point set's landmarks as its only landmark child: a
    // second one would never be read, and an export would write it over the first.
    const bool adoptsLandmarks = points != 0 && FindChildByExtension(points, ".corr") != 0;
    const bool ok = CreateFileItem(kTypeModel, modelName, modelName + extension, modelParent, mesh, 0, false,
                                   model, compressing) &&
                    (points == 0 || ReplacePointsItem(points, model)) &&
                    (adoptsLandmarks ||
                     CreateFileItem(kTypeDocument, kCorrespondenceName, modelName + extension + ".corr",
                                    model, landmarks, reserve, false, child)) &&
                    UpdateFileUnlocked();
    const bool landmarksLeftOut = adoptsLandmarks && HoldsLandmarks(landmarks);
    landmarks.Close();
    if (stoppedDuringStore())
        return TakeBackStopped(lock, undo, "the model " + modelName, questions);
    if (!ok)
        return StoreFailed(lock, undo, "The model " + modelName, questions);
    id = model;
    if (landmarksLeftOut)
    {
        lock.Release();
        questions.Note("The landmarks that came with " + modelName + extension +
                       " were not stored: the model " + modelName +
                       " took over the point set of the same name and keeps that point set's landmarks (a "
                       "model holds one set of landmarks).");
    }
    return true;
}

bool CModelDatabase::ReplacePointsItem(int pointsId, int modelId)
{
    bool ok = true;
    for (int child : GetChildren(pointsId))
        ok = ok && SetParentUnlocked(child, modelId);
    return ok && DeleteUnlocked(pointsId);
}

int CModelDatabase::FindDocumentToOverwrite(const std::string& name, const std::string& extension, int parent,
                                            int& target) const
{
    target = parent;
    const int named = FindNamedItem(name, parent, true);
    if (named == 0)
        return 0; // a document of another name beside it is its own item
    const CDataItem& item = GetItem(named);
    // The document an earlier import of the same file stored under its own name.
    if (item.GetType() == kTypeDocument && EqualNoCase(GetFileExtension(item.GetFileName()), extension))
    {
        target = item.GetParent();
        return named;
    }
    target = named;
    return FindChildByExtension(named, extension);
}

int CModelDatabase::AskDocumentQuestion(int parent, const std::string& extension, CImportQuestions& questions)
{
    if (questions.overwriteAnswer == CImportQuestions::kOverwriteYesToAll)
        return kAnswerYes;
    if (questions.overwriteAnswer == CImportQuestions::kOverwriteNoToAll || !questions.overwriteQuestion)
        return kAnswerNo;
    bool yesToAll = false;
    bool noToAll = false;
    bool cancel = false;
    const bool yes = questions.overwriteQuestion(
        " ", "A child item of " + GetItem(parent).GetName() + " already has the extension " + extension,
        "Do you want to overwrite this file?", &yesToAll, &noToAll, &cancel);
    if (yesToAll)
        questions.overwriteAnswer = CImportQuestions::kOverwriteYesToAll;
    if (noToAll)
        questions.overwriteAnswer = CImportQuestions::kOverwriteNoToAll;
    if (cancel)
        return kAnswerCancel;
    return yes ? kAnswerYes : kAnswerNo;
}

bool CModelDatabase::ImportDocument(Toolbox::CMemoryFile& source, const std::string& name,
                                    const std::string& extension, int parent, CImportQuestions& questions,
                                    int& id)
{
    id = 0;
    if (!CanWrite() || !AcceptName(name.empty() ? extension : name, questions))
        return false;
    CDatabaseLock lock(*this, "CModelDatabase::ImportDocument");
    int target = parent;
    int existing = FindDocumentToOverwrite(name, extension, parent, target);
    const std::string what = "The file " + name + extension;
    if (existing == 0)
    {
        CUndoScope undo(*this, true);
        // Under the item of its name (the target then) it is named by its extension.
        const bool ok = CreateFileItem(kTypeDocument, target != parent ? extension : name, name + extension,
                                       target, source, 0, false, id) &&
                        UpdateFileUnlocked();
        source.Close();
        if (!ok)
        {
            id = 0;
            return StoreFailed(lock, undo, what, questions);
        }
        return true;
    }
    int answer = kAnswerNo;
    if (questions.overwriteAnswer == CImportQuestions::kOverwriteAsk && questions.overwriteQuestion)
    {
        lock.Release();
        answer = AskDocumentQuestion(target, extension, questions);
        lock.Take("CModelDatabase::ImportDocument (hChild)");
        existing = FindDocumentToOverwrite(name, extension, parent, target);
    }
    else
        answer = AskDocumentQuestion(target, extension, questions);
    if (answer == kAnswerCancel)
        questions.cancelled = true;
    if (answer != kAnswerYes || existing == 0)
    {
        UpdateFileUnlocked();
        return false;
    }
    CUndoScope undo(*this, true);
    if (!SetFileDataUnlocked(existing, source) || !UpdateFileUnlocked())
        return StoreFailed(lock, undo, what, questions);
    id = existing;
    return true;
}
