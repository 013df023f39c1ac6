#include "project/RunExport.h"

#include "project/AskBeforeExport.h"
#include "project/AskFileOverwrite.h"
#include "project/CExportParameters.h"
#include "project/CExportProjectCopy.h"
#include "project/CalibratedCoordinates.h"
#include "project/ExportPointFiles.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/IsPlainFileName.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CLandmarkReadError.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CObjFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CStlFile.h"
#include "toolbox/OpenedMeshFileOf.h"
#include "toolbox/SayUnwrittenFileValues.h"
#include "toolbox/WriteWholeFile.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

namespace
{

enum class Outcome
{
    kWritten,
    kSkipped,
    kFailed,
    kCancelled
};

void CopyBytes(const Toolbox::CMemoryFile& file, std::size_t size, std::vector<std::uint8_t>& bytes)
{
    const auto* begin = reinterpret_cast<const std::uint8_t*>(file.GetBuffer());
    bytes.assign(begin, begin + size);
}

// Writes bytes to path through a temporary file, after the overwrite question.
Outcome WriteFile(const std::string& path, std::span<const std::uint8_t> bytes, CImportQuestions& questions)
{
    const FileOverwrite answer = AskFileOverwrite(path, questions);
    if (answer == FileOverwrite::kRefused)
        return Outcome::kFailed;
    if (answer != FileOverwrite::kWrite)
        return answer == FileOverwrite::kCancel ? Outcome::kCancelled : Outcome::kSkipped;
    std::string error;
    if (!WriteWholeFile(path, bytes, error))
    {
        questions.Report("Could not create file: " + path);
        return Outcome::kFailed;
    }
    return Outcome::kWritten;
}

// The stored file of item, converted for STL and OBJ; a model's mesh is rewritten with its vertices
// multiplied by scale unless scale is 1. False (reported) when it cannot be read.
// Out: unwritten - what a rewritten mesh leaves out of the stored file, said of fileName
//      (SayUnwrittenFileValues); empty when it keeps all of it or the stored bytes are copied.
bool MakeFileBytes(CModelDatabase& database, int item, int code, float scale, const std::string& fileName,
                   std::vector<std::uint8_t>& bytes, std::string& unwritten, CImportQuestions& questions)
{
    unwritten.clear();
    Toolbox::CMemoryFile stored;
    if (!database.GetFileData(item, stored))
    {
        questions.Report("Could not read the stored file of " + database.GetItem(item).GetName() + ".");
        return false;
    }
    const bool isMesh =
        code == CExportParameters::kPly || code == CExportParameters::kStl || code == CExportParameters::kObj;
    if (!isMesh || (code == CExportParameters::kPly && scale == 1.0f))
    {
        CopyBytes(stored, stored.GetSize(), bytes);
        return true;
    }
    CMesh model;
    std::string error;
    CPlyFile reader;
    if (!reader.ReadStream(stored, model, CProgressManager(), error))
    {
        questions.Report(error);
        return false;
    }
    const COpenedMeshFile opened = OpenedMeshFileOf(model, &reader.GetReadSummary());
    if (scale != 1.0f)
        ScaleMeshVertices(model, scale);
    const SavedMeshKind kind = code == CExportParameters::kStl   ? SavedMeshKind::Stl
                               : code == CExportParameters::kObj ? SavedMeshKind::Obj
                                                                 : SavedMeshKind::Ply;
    unwritten = SayUnwrittenFileValues(ListSaveLosses(opened, model, kind), fileName);
    Toolbox::CMemoryFile converted;
    bool written = false;
    if (code == CExportParameters::kStl)
        written = CStlFile::Write(converted, model, false, CProgressManager(), error);
    else if (code == CExportParameters::kObj)
        written = CObjFile::Write(converted, model, false, CProgressManager(), error);
    else
        written = CPlyFile::Write(converted, model, false, CProgressManager(), error);
    if (!written)
    {
        questions.Report(error);
        return false;
    }
    CopyBytes(converted, static_cast<std::size_t>(converted.Tell()), bytes);
    return true;
}

// The ".dims" text: the slot count, then per slot its index and both end points (zeros when incomplete),
// multiplied by scale.
std::string DimensionText(const CLandmarkData& data, float scale)
{
    std::string text = std::to_string(data.GetNumberOfDimensions()) + "\r\n";
    for (int i = 0; i < data.GetNumberOfDimensions(); ++i)
    {
        Toolbox::CPoint<float> a(0, 0, 0), b(0, 0, 0);
        if (!data.GetDimensionEndPoints(i, a, b))
            a = b = Toolbox::CPoint<float>(0, 0, 0);
        a = Toolbox::CPoint<float>(a.x * scale, a.y * scale, a.z * scale);
        b = Toolbox::CPoint<float>(b.x * scale, b.y * scale, b.z * scale);
        char line[256];
        std::snprintf(line, sizeof line, "%d %1.6f %1.6f %1.6f %1.6f %1.6f %1.6f\r\n", i, a.x, a.y, a.z, b.x,
                      b.y, b.z);
        text += line;
    }
    return text;
}

Outcome ExportDimensions(CModelDatabase& database, int item, const std::string& path, bool calibrated,
                         CImportQuestions& questions)
{
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(item, &database));
    CLandmarkData data;
    bool newerVersion = false;
    if (!storage->ReadLandmarks(data, newerVersion))
        questions.Report(CLandmarkReadError::GetText(newerVersion, false));
    const std::string text = DimensionText(data, calibrated ? data.GetCalibrationFactor() : 1.0f);
    return WriteFile(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, questions);
}

// Notes a written file in the run's list; answers outcome.
Outcome Record(CExportParameters& p, int code, const std::string& path, Outcome outcome)
{
    if (outcome == Outcome::kWritten)
        p.written.emplace_back(code, path);
    return outcome;
}

bool IsFileItem(const CModelDatabase& database, int item, int code)
{
    const int type = database.GetItem(item).GetType();
    if (code == CExportParameters::kDimensions)
        return type == CModelDatabase::kTypeModel || type == CModelDatabase::kTypePoints;
    if (code <= CExportParameters::kObj)
        return type == CModelDatabase::kTypeModel;
    return type == CModelDatabase::kTypeDocument;
}

// The landmark document a correspondence job writes: the one its owner's landmarks are read from (an
// owner can hold a second, unread one), else the item itself.
int ReadLandmarkDocument(CModelDatabase& database, int item)
{
    const int owner = database.GetItem(item).GetParent();
    const int read = owner != 0 ? database.GetCorrespondenceItem(owner, false) : 0;
    return read != 0 ? read : item;
}

Outcome RunJob(CExportParameters& p, int code, int item, std::set<int>& correspondences)
{
    CModelDatabase& database = *p.database;
    if (item == 0 || !IsFileItem(database, item, code))
    {
        p.questions.Report("Item " + std::to_string(item) + " cannot be exported in this format.");
        return Outcome::kFailed;
    }
    // One correspondence file per owner, holding the landmarks the owner uses.
    if (code == CExportParameters::kCorrespondences)
    {
        item = ReadLandmarkDocument(database, item);
        if (!correspondences.insert(item).second)
            return Outcome::kSkipped;
    }
    const CModelDatabase::CDataItem& record = database.GetItem(item);
    const int ownerId = record.GetParent() != 0 ? record.GetParent() : item;
    const bool byOwner = code == CExportParameters::kCorrespondences || code == CExportParameters::kDataFile;
    const std::string name = byOwner ? database.GetItem(ownerId).GetName() : record.GetName();
    if (!IsPlainFileName(name))
    {
        p.questions.Report("Could not create file: " + p.folder + name);
        return Outcome::kFailed;
    }
    std::string suffix;
    switch (code)
    {
    case CExportParameters::kPly:
        suffix = ".ply";
        break;
    case CExportParameters::kStl:
        suffix = ".stl";
        break;
    case CExportParameters::kObj:
        suffix = ".obj";
        break;
    case CExportParameters::kDimensions:
        suffix = ".dims";
        break;
    case CExportParameters::kCorrespondences:
        suffix = database.GetItem(ownerId).GetType() == CModelDatabase::kTypeModel && ownerId != item
                     ? ".ply.corr"
                     : ".corr";
        break;
    default:
        suffix = database.GetItemExtension(item);
        break;
    }
    const std::string path = p.folder + name + suffix;
    if (code == CExportParameters::kDimensions)
        return Record(p, code, path,
                      ExportDimensions(database, item, path, p.useCalibratedCoordinates, p.questions));
    float scale = 1.0f;
    if (p.useCalibratedCoordinates && database.GetItem(item).GetType() == CModelDatabase::kTypeModel)
    {
        std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
            CMeshBlend::CMeshDatabase::Create(item, &database));
        scale = ReadCalibrationFactor(*storage);
    }
    std::vector<std::uint8_t> bytes;
    std::string unwritten;
    if (!MakeFileBytes(database, item, code, scale, name + suffix, bytes, unwritten, p.questions))
        return Outcome::kFailed;
    const Outcome outcome = Record(p, code, path, WriteFile(path, bytes, p.questions));
    if (outcome == Outcome::kWritten && !unwritten.empty())
        p.unwrittenValues.push_back(unwritten);
    return outcome;
}

bool IsMeshFormat(int code)
{
    return code >= CExportParameters::kPly && code <= CExportParameters::kObj;
}

// Plug-in mode after the job loop: the point items' extraction, else the mesh items' back ends.
bool FillPluginOutput(CExportParameters& p, const std::set<int>& pointItems, const std::set<int>& meshItems)
{
    CExportPluginOutput& output = *p.pluginOutput;
    if (!pointItems.empty())
        return ExtractExportPoints(p, std::vector<int>(pointItems.begin(), pointItems.end()), output.points,
                                   output.specimens);
    for (const int item : meshItems)
        output.specimens.Add(CMeshBlend::CMeshDatabase::Create(item, p.database));
    return true;
}

// One message for the specimens a mesh format left out because they have no mesh.
void ReportWithoutMesh(CExportParameters& p)
{
    std::vector<std::string> names;
    for (const auto& [code, name] : p.leftOut)
        if (IsMeshFormat(code) && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    if (names.empty())
        return;
    std::string text = "These specimens have no mesh and were left out of the mesh formats (PLY, STL, OBJ):";
    for (const std::string& name : names)
        text += "\r\n\t" + name;
    p.questions.Report(text);
}

// One message for what the mesh files written leave out of the specimens' stored meshes.
void ReportUnwrittenValues(CExportParameters& p)
{
    std::string text;
    for (const std::string& said : p.unwrittenValues)
        text += (text.empty() ? "" : "\r\n") + said;
    if (!text.empty())
        p.questions.Report(text);
}

// The items the checks before writing look at, from the job list.
CExportCheckItems CollectCheckItems(const CExportParameters& p)
{
    CExportCheckItems items;
    std::set<int> pointItems;
    std::set<int> coordinateItems;
    for (const auto& [code, item] : p.jobs)
    {
        const int type = item != 0 ? p.database->GetItem(item).GetType() : 0;
        const bool specimen = type == CModelDatabase::kTypeModel || type == CModelDatabase::kTypePoints;
        if (code == CExportParameters::kNtsys || code == CExportParameters::kPoints)
        {
            if (specimen)
                pointItems.insert(item);
            items.ntsys = items.ntsys || code == CExportParameters::kNtsys;
            items.pointFiles = items.pointFiles || code == CExportParameters::kPoints;
        }
        if ((IsMeshFormat(code) && type == CModelDatabase::kTypeModel) ||
            (code == CExportParameters::kDimensions && specimen))
            coordinateItems.insert(item);
    }
    items.pointItems.assign(pointItems.begin(), pointItems.end());
    // The point formats write the atlas first, then their items.
    const bool withAtlas = (items.ntsys || items.pointFiles) && p.atlasId != 0;
    if (withAtlas)
    {
        items.coordinateItems.push_back(p.atlasId);
        coordinateItems.insert(pointItems.begin(), pointItems.end());
    }
    for (const int item : coordinateItems)
        if (!withAtlas || item != p.atlasId)
            items.coordinateItems.push_back(item);
    return items;
}

} // namespace

bool ContinueExport(CExportParameters& p, int step, int total)
{
    if (!p.stopped && !p.progress.SetProgress(step, total))
        p.stopped = true;
    return !p.stopped;
}

bool RunExport(CExportParameters& p)
{
    if (!p.database)
        return false;
    // A read-only project written by another copy since it was read reads no item where it is now:
    // nothing is exported until it is read again.
    if (std::string changed; p.database->HasChangedSinceRead(changed))
    {
        p.written.clear();
        p.questions.Report(changed);
        return false;
    }
    if (p.pluginOutput)
        *p.pluginOutput = CExportPluginOutput();
    p.written.clear();
    p.stopped = false;
    p.ntsysSpecimens = 0;
    p.ntsysAddedAtlas.clear();
    p.leftOut.clear();
    p.notWritten.clear();
    p.leftOutLandmarks.clear();
    p.offSurface.clear();
    p.uncalibrated.clear();
    p.unwrittenValues.clear();
    CExportCheckItems items = CollectCheckItems(p);
    const bool pointFormats = items.ntsys || items.pointFiles;
    // Every question is asked before anything is written: No leaves the folder as it was.
    p.progress.SetText("Checking the specimens...");
    if (!p.pluginOutput && (!ContinueExport(p, 0, 1) || !AskBeforeExport(p, items) || p.stopped))
    {
        // A check that ended early on the user's Cancel is a stop, not a No.
        ContinueExport(p, 0, 1);
        // The findings describe files written: none are.
        p.leftOut.clear();
        p.notWritten.clear();
        p.leftOutLandmarks.clear();
        p.offSurface.clear();
        p.uncalibrated.clear();
        p.questions.cancelled = true;
        return false;
    }
    bool ok = !pointFormats || items.ntsys || items.pointFiles;
    std::set<int> meshItems;
    const int n = static_cast<int>(p.jobs.size());
    CExportProjectCopy copy;
    std::set<int> correspondences;
    p.progress.SetText("Writing files...");
    for (int k = 0; k < n && !p.questions.cancelled; ++k)
    {
        if (!ContinueExport(p, k, n + 1))
            break;
        const auto [code, item] = p.jobs[static_cast<std::size_t>(k)];
        const int type = p.database->GetItem(item).GetType();
        if (code == CExportParameters::kProjectCopy)
            ok = copy.Add(*p.database, item, p.folder, p.projectFileName, p.questions) && ok;
        else if (code == CExportParameters::kNtsys || code == CExportParameters::kPoints)
            continue; // written after the loop, for the items the checks kept
        else if (p.pluginOutput && IsMeshFormat(code))
        {
            if (type == CModelDatabase::kTypeModel)
                meshItems.insert(item);
            else
            {
                // Named as the user knows it: the plug-in was offered an item that has no mesh.
                p.questions.Report("\"" + p.database->GetItem(item).GetName() +
                                   "\" has no mesh: the plug-in operation takes the meshes of specimens.");
                ok = false;
            }
        }
        else if (IsMeshFormat(code) && type == CModelDatabase::kTypePoints)
            p.leftOut.emplace_back(code, p.database->GetItem(item).GetName());
        else if (code >= CExportParameters::kPly && code <= CExportParameters::kDimensions)
            ok = RunJob(p, code, item, correspondences) != Outcome::kFailed && ok;
        else
        {
            p.questions.Report("This export format is not available.");
            ok = false;
        }
    }
    // The files written say what they left out, after a stop too.
    ReportUnwrittenValues(p);
    // A stop leaves the rest unwritten: a project copy begun is dropped (its temporary file removed).
    if (ContinueExport(p, n, n + 1))
    {
        ReportWithoutMesh(p);
        // What was copied before an overwrite question's Cancel is finished, so the copy is a whole
        // project file.
        if (copy.Finish(p.questions))
        {
            if (!copy.GetWrittenPath().empty())
                p.written.emplace_back(CExportParameters::kProjectCopy, copy.GetWrittenPath());
        }
        else
            ok = false;
    }
    // A stop asked for as the project copy ended is taken here: no point file follows.
    if (!ContinueExport(p, n + 1, n + 1))
        return false;
    if (p.pluginOutput)
    {
        if (!p.questions.cancelled)
        {
            const std::set<int> pointItems(items.pointItems.begin(), items.pointItems.end());
            ok = FillPluginOutput(p, pointItems, meshItems) && ok;
        }
    }
    else if ((items.ntsys || items.pointFiles) && !p.questions.cancelled)
        ok = ExportPointFiles(p, items.pointItems, items.ntsys, items.pointFiles) && ok;
    return ok && !p.questions.cancelled && !p.stopped;
}
