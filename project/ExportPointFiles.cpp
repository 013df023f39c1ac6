/*
 * Extracts the landmark points of the chosen specimens against one atlas and writes them as one
 * NTSys file, as a .pts file per specimen, or both. The extraction fills two parallel lists, point
 * sets and kept meshes, and the meshes then give the names, so index k means the same specimen
 * throughout. Before a file is written, the progress is asked and then the name and overwrite
 * checks are made. A file that fails marks the run as failed without ending it, and what was
 * written is recorded in the parameters.
 */
#include "project/ExportPointFiles.h"

#include "project/AskFileOverwrite.h"
#include "project/CalibratedCoordinates.h"
#include "project/CExportParameters.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/CSpecimenSet.h"
#include "project/IsPlainFileName.h"
#include "project/RunExport.h"

#include <algorithm>
#include <memory>

namespace
{

// Whether the file at path may be written: a name of one path component and the overwrite question.
bool MayWrite(const std::string& name, const std::string& path, CImportQuestions& questions, bool& failed)
{
    // The bare name is tested rather than path, which already holds the folder in front of it.
    if (!IsPlainFileName(name))
    {
        questions.Report("Could not create file: " + path);
        failed = true;
        return false;
    }
    const FileOverwrite answer = AskFileOverwrite(path, questions);
    // The flag is only raised here, never cleared, so the failure of an earlier file survives. An
    // answer that is neither a refusal nor kWrite skips the file without counting as a failure.
    failed = failed || answer == FileOverwrite::kRefused;
    return answer == FileOverwrite::kWrite;
}

bool ExtractNamed(CExportParameters& p, const std::vector<int>& items, std::vector<CNamedPointSet>& points,
                  std::vector<std::string>& names)
{
    CMeshBlend::CMeshList kept;
    if (!ExtractExportPoints(p, items, points, kept))
        return false;
    // A null entry still adds an empty name; skipping it would shift every later name against its
    // points.
    for (int k = 0; k < kept.GetCount(); ++k)
        names.push_back(kept.Get(k) ? kept.Get(k)->GetName() : std::string());
    return true;
}

} // namespace

bool ExtractExportPoints(CExportParameters& p, const std::vector<int>& items,
                         std::vector<CNamedPointSet>& points, CMeshBlend::CMeshList& kept)
{
    if (!p.extractPoints || p.atlasId == 0)
    {
        p.questions.Report("Landmark points need an atlas to be exported.");
        return false;
    }
    std::unique_ptr<CMeshBlend::CMeshDatabase> atlas(
        CMeshBlend::CMeshDatabase::Create(p.atlasId, p.database));
    CMeshBlend::CMeshList sources;
    for (const int item : items)
        sources.Add(CMeshBlend::CMeshDatabase::Create(item, p.database));
    if (!p.extractPoints(*atlas, sources, points, kept))
        return false;
    // From here on the two lists are matched by index alone, so with unequal counts points could
    // get another specimen's name or scale.
    if (kept.GetCount() != static_cast<int>(points.size()))
    {
        p.questions.Report("The extracted landmark points do not match their specimens.");
        return false;
    }
    // Each specimen's points are in its own model units: each takes its own factor.
    for (std::size_t k = 0; p.useCalibratedCoordinates && k < points.size(); ++k)
        if (CMeshBlend::CMeshInterface* specimen = kept.Get(static_cast<int>(k)))
            ScalePointSet(points[k].points, ReadCalibrationFactor(*specimen));
    return true;
}

bool ExportPointFiles(CExportParameters& p, const std::vector<int>& specimens, bool ntsys, bool pointFiles)
{
    // Looked up among the ids asked for, not the kept specimens, because the extraction can return
    // the atlas although it was not selected.
    const bool atlasChosen = std::find(specimens.begin(), specimens.end(), p.atlasId) != specimens.end();
    std::vector<CNamedPointSet> points;
    std::vector<std::string> names;
    if (!ExtractNamed(p, specimens, points, names))
    {
        // A stop during the extraction is taken as one (the extraction reports no error for it).
        ContinueExport(p, 0, 1);
        return false;
    }
    bool failed = false;
    std::string error;
    // One step for the NTSys file and one per specimen: with 3 specimens the total is 4, step 0 is
    // the NTSys file and steps 1 to 3 are the .pts files. The first step is counted even when no
    // NTSys file is wanted.
    const int total = static_cast<int>(points.size()) + 1;
    p.progress.SetText("Writing landmark point files...");
    if (ntsys && ContinueExport(p, 0, total))
    {
        const std::string path = p.folder + p.ntsysFileName;
        if (MayWrite(p.ntsysFileName, path, p.questions, failed))
        {
            CSpecimenSet set;
            set.SetTitle(p.ntsysFileName);
            std::vector<CSpecimenSet::CSpecimen> specimens;
            for (std::size_t k = 0; k < points.size(); ++k)
                specimens.push_back({names[k], points[k].points, {}});
            set.SetSpecimens(specimens);
            // The rows' names let a merge of the file back tell the samples of curves and patches.
            if (!points.empty())
                set.SetRowNames(points.front().names);
            if (!set.WriteNtsysFile(path, p.missingValue, error))
            {
                p.questions.Report("Could not create file: " + path);
                failed = true;
            }
            else
            {
                p.written.emplace_back(CExportParameters::kNtsys, path);
                p.ntsysSpecimens = static_cast<int>(points.size());
                // The atlas's row comes first; the closing words say so when it was not chosen.
                const std::string atlasName = p.database->GetItem(p.atlasId).GetName();
                if (!atlasChosen && !names.empty() && names.front() == atlasName)
                    p.ntsysAddedAtlas = atlasName;
            }
        }
    }
    // The cancelled flag is tested before each file, so once it is set no further overwrite
    // question is put, also when it was set while asking about the NTSys file.
    for (std::size_t k = 0; pointFiles && k < points.size() && !p.questions.cancelled; ++k)
    {
        if (!ContinueExport(p, static_cast<int>(k) + 1, total))
            break;
        const std::string path = p.folder + names[k] + ".pts";
        // The name is checked without its extension, and a specimen turned down here does not keep
        // the following ones from being written.
        if (!MayWrite(names[k], path, p.questions, failed))
            continue;
        if (points[k].WriteFile(path, p.missingValue, error))
            p.written.emplace_back(CExportParameters::kPoints, path);
        else
        {
            p.questions.Report("Could not create file: " + path);
            failed = true;
        }
    }
    return !failed && !p.stopped;
}
