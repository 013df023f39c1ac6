#include "morphometrics/BlendMeshes.h"

#include "morphometrics/AlignPointSets.h"
#include "morphometrics/CLandmarkPointSets.h"
#include "morphometrics/CheckSpecimenFits.h"
#include "morphometrics/ComputeAtlasLandmarkPoints.h"
#include "morphometrics/LoadSpecimens.h"
#include "morphometrics/PairFilesWithAtlas.h"
#include "morphometrics/SayOrientations.h"

#include "project/CMeshData.h"
#include "project/CMeshList.h"

#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CSimplePointSet.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace
{

std::vector<float> CollectWeights(const CMeshBlend::CMeshList& list)
{
    std::vector<float> weights;
    for (int i = 0; i < list.GetCount(); ++i)
        weights.push_back(list.Get(i) ? list.Get(i)->GetWeight() : 1.0f);
    return weights;
}

float SumOf(const std::vector<float>& weights)
{
    float sum = 0;
    for (float w : weights)
        sum += w;
    return sum;
}

// The refusal of weights that do not sum to one, with the sum found, as a fraction and in percent (the
// blend dialog's unit).
std::string WeightSumRefusal(float sum)
{
    char figures[96];
    std::snprintf(figures, sizeof figures, "They sum to %.4g, that is %.2f%%,", static_cast<double>(sum),
                  static_cast<double>(sum) * 100.0);
    return std::string("The weights do not sum to one. Please fix the weights before continuing. ") +
           figures + " where 100% is needed (within 10%).";
}

std::string SourceName(const CMeshBlend::CMeshList& list, int k)
{
    return list.Get(k) ? list.Get(k)->GetName() : std::string("mesh") + std::to_string(k);
}

// Writes every mesh; stops when progress asks to. Counts the files written into outcome.
void SaveMeshes(const CMeshBlend::CMeshList& list, const std::vector<float>& weights,
                const std::vector<CMesh>& meshes, const std::string& folder, const CProgressManager& progress,
                CBlendOutcome& outcome, const ReportFunction& report)
{
    const int n = static_cast<int>(meshes.size());
    outcome.cancelled = !progress.SetText("Saving results...");
    for (int k = 0; k < n && !outcome.cancelled; ++k)
    {
        // A mesh left empty by a cancel during the alignment's conversion is not a result.
        if (!progress.SetProgress(k + 1, n + 1) || meshes[static_cast<std::size_t>(k)].GetVertexCount() == 0)
        {
            outcome.cancelled = true;
            break;
        }
        const std::string path =
            folder + BlendedMeshFileName(SourceName(list, k), weights[static_cast<std::size_t>(k)]);
        std::string error;
        if (CPlyFile().Save(path, meshes[static_cast<std::size_t>(k)], CProgressManager(), error))
            ++outcome.filesWritten;
        else
            ReportMessage(report, "Could not write " + path + ".");
    }
    if (!outcome.cancelled)
        progress.SetProgress(n + 1, n + 1);
}

std::string ClosingMessage(const CBlendOutcome& outcome, const std::string& folder)
{
    char text[160];
    if (!outcome.aligned)
        std::snprintf(text, sizeof text, "The meshes could not be blended. No file was written.");
    else if (outcome.cancelled)
        std::snprintf(text, sizeof text, "The blending was cancelled: %d of %d files were written.",
                      outcome.filesWritten, outcome.meshCount);
    else if (outcome.filesWritten < outcome.meshCount)
        std::snprintf(text, sizeof text, "Only %d of %d files were written.", outcome.filesWritten,
                      outcome.meshCount);
    else
    {
        // The files go where the sources are: the message says where (without a closing separator).
        std::filesystem::path where =
            folder.empty() ? std::filesystem::current_path() : std::filesystem::path(folder);
        if (!where.has_filename())
            where = where.parent_path();
        return "Finished: " + std::to_string(outcome.filesWritten) + " files were written to " +
               where.string() + ".";
    }
    return text;
}

} // namespace

std::string BlendedMeshFileName(const std::string& name, float weight)
{
    const std::string title = std::filesystem::path(name).stem().string();
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, " %1.2f.ply", static_cast<double>(weight) * 100.0);
    return title + suffix;
}

CBlendOutcome BlendMeshes(CMeshBlend::CMeshList list, const CProgressManager& progress, bool allowDuplicates,
                          const std::string& folder, const CAlignmentOptions& options)
{
    CBlendOutcome outcome;
    const std::vector<float> weights = CollectWeights(list);
    if (const float sum = SumOf(weights); !(std::fabs(1.0f - sum) <= 0.1f))
    {
        ReportMessage(options.report, WeightSumRefusal(sum));
        progress.SetText(ClosingMessage(outcome, folder).c_str());
        return outcome;
    }
    std::vector<CMeshBlend::CMeshData> specimens;
    CLandmarkPointSets sets;
    // A mirror image is refused before anything is written; its turn (a mirror's triangles face inward) is
    // then not said as if it were inside out. A refusal before the alignment is the run's last message.
    if (!LoadSpecimens(list, specimens, progress, true, options.report) ||
        !RefuseUnknownInsides(specimens, "blend", options.report) ||
        !PairFilesWithAtlas(specimens, "blend", options.report) ||
        !ComputeAtlasLandmarkPoints(specimens, sets, progress, false, nullptr, nullptr, false, nullptr,
                                    allowDuplicates, options.report) ||
        !CheckMirrorImages(specimens, sets, "blend", options.report, true))
    {
        // The status line ends with the run, not with the phase that refused (the refusal was said).
        progress.SetText(ClosingMessage(outcome, folder).c_str());
        return outcome;
    }
    std::vector<CMesh> meshes;
    CSimplePointSet reference;
    outcome.aligned = AlignPointSets(specimens, weights, sets, meshes, reference, progress, nullptr, nullptr,
                                     false, 0, options);
    // What was turned is said only of a run that goes on to blend (a refused one made nothing of them), and
    // with its closing words: a message of its own mid-run would hold the run until it is answered.
    std::string turns;
    if (outcome.aligned)
    {
        SayTurns(specimens, "before blending",
                 [&turns](const std::string& note) { turns += "\r\n\r\n" + note; });
        outcome.meshCount = static_cast<int>(meshes.size());
        SaveMeshes(list, weights, meshes, folder, progress, outcome, options.report);
    }
    const std::string closing = ClosingMessage(outcome, folder);
    // The status of the run ends with its closing words, not with the last phase.
    progress.SetText(closing.c_str());
    ReportMessage(options.report, closing + turns);
    return outcome;
}
