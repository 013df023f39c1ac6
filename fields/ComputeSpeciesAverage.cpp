#include "fields/ComputeSpeciesAverage.h"

#include "fields/BlendBlobDriver.h"
#include "fields/CExtremalBlob.h"
#include "fields/PlaceInAtlasFrame.h"

#include "morphometrics/MultiMeshLoaders.h"

#include "project/CBlobOnDisk.h"
#include "project/CMeshInterface.h"
#include "project/CMeshList.h"

#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/WriteNewFile.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

namespace
{

// The passes' band around each mesh, as the blending driver reads it.
constexpr float kBandScale = 0.1f;

const char* const kPhases[] = {"aligning the specimens by their landmarks", "computing the distance fields",
                               "extracting the blended surface", "placing the average over the atlas",
                               "writing the average"};

// The shares of the bar of steps 1 to 5 (of kSpeciesAverageBar), after the benchmark's phases: the
// alignment, the fields pass, the surface pass with its extraction, the placing and the writing.
constexpr int kBarShares[] = {40, 780, 160, 10, 10};

// Reports that step (1 to 5) failed, and why; Failed.
CSpeciesAverageResult Failure(const CAlignmentOptions& options, int step, const std::string& reason)
{
    ReportMessage(options.report, "The species average failed at step " + std::to_string(step) + " of 5 (" +
                                      kPhases[step - 1] + "): " + reason);
    return CSpeciesAverageResult::Failed;
}

// Failed with the reason, or Cancelled when work asked to stop.
CSpeciesAverageResult FailedOrCancelled(const CProgressManager& work, const CAlignmentOptions& options,
                                        int step, const std::string& reason)
{
    if (!work.SetProgress(0, 1))
        return CSpeciesAverageResult::Cancelled;
    return Failure(options, step, reason);
}

// Aligns the specimens into the sequence blob. The alignment's words come with the failure of step 1 when
// it fails, and are passed on as they come when it succeeds.
CSpeciesAverageResult Align(const CSpeciesAverageInput& input, const CProgressManager& work,
                            const CAlignmentOptions& options)
{
    const int n = input.specimens->GetCount();
    const int averaged = input.atlasAveraged ? n : n - 1;
    std::vector<float> weights(static_cast<std::size_t>(n), 1.0f / static_cast<float>(averaged));
    if (!input.atlasAveraged)
        weights.front() = 0; // aligns the others and frames the average; adds nothing to it
    std::unique_ptr<CMeshBlend::CBlobOnDisk> blob =
        CMeshBlend::CBlobOnDisk::Create(input.folder, input.fileName);
    if (!blob)
        return FailedOrCancelled(
            work, options, 1, "the working file " + input.folder + input.fileName + " could not be created.");
    std::vector<std::string> words;
    CAlignmentOptions collecting = options;
    collecting.report = [&words](const std::string& text) { words.push_back(text); };
    collecting.checkFits = true;
    const bool aligned = LoadMeshesForSpeciesAverage(*input.specimens, weights, weights, 1, work, *blob,
                                                     false, false, collecting);
    if (aligned)
    {
        for (const std::string& text : words)
            ReportMessage(options.report, text);
        return CSpeciesAverageResult::Done;
    }
    std::string reason;
    for (const std::string& text : words)
        reason += (reason.empty() ? "" : "\r\n\r\n") + text;
    if (reason.empty())
        reason = "the specimens could not be loaded or aligned by their landmarks.";
    return FailedOrCancelled(work, options, 1, reason);
}

CSpeciesAverageResult Pass(const std::string& path, int step, const CSpeciesAverageInput& input,
                           const CProgressManager& work, const CAlignmentOptions& options, std::ostream* log,
                           std::string* clampNotice = nullptr, std::vector<CLackingPart>* lacking = nullptr)
{
    std::string failure, leftOut;
    if (ProcessBlobFile(input.resolution, kBandScale, path, log, &work, clampNotice, &failure, &leftOut, 0,
                        lacking) != -1)
    {
        // What the surface left out is said with the closing words, never dropped unsaid.
        if (!leftOut.empty())
            ReportMessage(options.report, leftOut);
        return CSpeciesAverageResult::Done;
    }
    return FailedOrCancelled(work, options, step,
                             failure.empty() ? "the pass over " + path + " failed." : failure);
}

// Moves the average from the blended space into the atlas's frame: the similarity that carries the
// atlas's aligned copy (item 0 of the sequence blob) onto the atlas as stored; the places of the lacking
// parts move with it. When either cannot be read or the fit fails, the average stays in the blended frame
// and a message says so.
void ToAtlasFrame(const CSpeciesAverageInput& input, CMesh& average, std::vector<CLackingPart>& lacking,
                  const CAlignmentOptions& options)
{
    CMesh places;
    places.Allocate(static_cast<int>(lacking.size()), 0);
    for (std::size_t k = 0; k < lacking.size(); ++k)
        places.GetVertex(static_cast<int>(k)) = lacking[k].where;
    std::vector<CMesh> aligned;
    CMesh atlas;
    CMeshBlend::CMeshInterface* storage = input.specimens->Get(0);
    if (ExtractBlobMeshes(0, input.folder + input.fileName, aligned) == -1 || aligned.empty() ||
        storage == nullptr || !storage->LoadMesh(atlas) ||
        !PlaceInAtlasFrame(average, aligned.front(), atlas))
    {
        ReportMessage(options.report, "The average could not be placed in the frame of the atlas" +
                                          (storage ? " [" + storage->GetName() + "]" : std::string()) +
                                          ": it is kept in the frame of the blended specimens.");
        return;
    }
    if (!lacking.empty() && PlaceInAtlasFrame(places, aligned.front(), atlas))
        for (std::size_t k = 0; k < lacking.size(); ++k)
            lacking[k].where = places.GetVertex(static_cast<int>(k));
}

// The closing words for the parts of the specimens that the average lacks though every specimen holds
// them (a part thinner than the lattice draws): which specimen, where in the average's frame, how many of
// its triangles and how far they reach from the average; a few for each specimen. Empty when none.
std::string DescribeLackingParts(const CSpeciesAverageInput& input, const std::vector<CLackingPart>& lacking)
{
    constexpr int kSaidPerSpecimen = 3;
    const auto count =
        std::count_if(lacking.begin(), lacking.end(), [](const auto& p) { return p.mesh >= 0; });
    if (count == 0)
        return {};
    std::ostringstream words;
    words.precision(3);
    words << "The average lacks " << (count == 1 ? "a part" : "parts")
          << " that every specimen holds, too thin or too small for the lattice at this resolution (a finer "
             "one "
          << "may draw " << (count == 1 ? "it" : "them") << "):";
    std::map<int, int> said;
    int unsaid = 0;
    for (const CLackingPart& part : lacking)
    {
        if (part.mesh < 0)
            continue;
        if (++said[part.mesh] > kSaidPerSpecimen)
        {
            ++unsaid;
            continue;
        }
        const CMeshBlend::CMeshInterface* specimen = input.specimens->Get(part.mesh);
        words << "\r\n\"" << (specimen ? specimen->GetName() : "specimen " + std::to_string(part.mesh + 1))
              << "\": ";
        if (part.closed)
            words << (part.solid ? "a solid part (" : "a cavity (") << part.triangles
                  << " triangles) around (" << part.where.x << ", " << part.where.y << ", " << part.where.z
                  << "), " << part.thickness << " voxels thick";
        else
            words << part.triangles << (part.triangles == 1 ? " triangle" : " triangles") << " around ("
                  << part.where.x << ", " << part.where.y << ", " << part.where.z << "), reaching "
                  << (part.voxels >= kLackingReach ? "more than " : "") << part.voxels
                  << " voxels out of the average";
    }
    if (unsaid > 0)
        words << "\r\nand " << unsaid << " more " << (unsaid == 1 ? "part" : "parts");
    words << ".";
    return words.str();
}

// The closing words for the surface of the blend alone left in the average (FindSurfaceNoScanHolds): where
// in the average's frame, how many triangles and how far from every specimen; a few. Empty when none.
std::string DescribeSurfaceNoScanHolds(const std::vector<CLackingPart>& lacking)
{
    constexpr int kSaid = 3;
    std::ostringstream words;
    words.precision(3);
    int listed = 0;
    for (const CLackingPart& part : lacking)
        if (part.mesh < 0 && ++listed <= kSaid)
            words << "\r\n"
                  << part.triangles << (part.triangles == 1 ? " triangle" : " triangles") << " around ("
                  << part.where.x << ", " << part.where.y << ", " << part.where.z << "), reaching "
                  << (part.voxels >= kUnheldReach ? "more than " : "") << part.voxels
                  << " voxels from every specimen";
    if (listed == 0)
        return {};
    if (listed > kSaid)
        words << "\r\nand " << listed - kSaid << " more";
    return "The average holds surface that no specimen holds (more than " +
           std::to_string(static_cast<int>(kUnheldVoxels)) +
           " voxels from every specimen, on the same side of all of them):" + words.str() + ".";
}

} // namespace

std::string SpeciesAveragePhase(int step)
{
    if (step < 1 || step > 5)
        return {};
    return "Species average, step " + std::to_string(step) + " of 5: " + kPhases[step - 1] + "...";
}

int SpeciesAverageBarPosition(int step, int inner, int innerTotal)
{
    step = std::clamp(step, 1, 6);
    int start = 0;
    for (int k = 1; k < step; ++k)
        start += kBarShares[k - 1];
    if (step > 5 || innerTotal <= 0)
        return start;
    const double part = std::clamp(static_cast<double>(inner) / innerTotal, 0.0, 1.0);
    return start + static_cast<int>(part * kBarShares[step - 1]);
}

std::string FreeFilePath(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(path, error))
        return path;
    for (int k = 2;; ++k)
        if (const std::string candidate = NumberedFileName(path, k); !fs::exists(candidate, error))
            return candidate;
}

CSpeciesAverageResult ComputeSpeciesAverage(const CSpeciesAverageInput& input,
                                            const CProgressManager& progress, const CProgressManager& work,
                                            CMesh& average, std::string& writtenPath,
                                            const CAlignmentOptions& options, std::ostream* log,
                                            std::string* notice)
{
    using Result = CSpeciesAverageResult;
    // An atlas that is not averaged needs one specimen besides it, an averaged one a second specimen.
    const int count = input.specimens ? input.specimens->GetCount() : 0;
    if (count < 2)
        return Failure(options, 1,
                       "a species average needs two specimens, or one and an atlas that aligns it; " +
                           std::to_string(count) + (count == 1 ? " was" : " were") + " given.");
    RegisterExtremalBlobTypes();
    const std::string path = input.folder + input.fileName;
    if (!progress.SetProgress(1, 5))
        return Result::Cancelled;
    Result result = Align(input, work, options);
    if (result != Result::Done)
        return result;
    if (!progress.SetProgress(2, 5))
        return Result::Cancelled;
    std::string clampNotice;
    if ((result = Pass(path, 2, input, work, options, log, &clampNotice)) != Result::Done)
        return result;
    if (!progress.SetProgress(3, 5))
        return Result::Cancelled;
    std::vector<CLackingPart> lacking;
    if ((result = Pass(BlendOutputPath(path, "e."), 3, input, work, options, log, nullptr, &lacking)) !=
        Result::Done)
        return result;
    std::vector<CMesh> meshes;
    std::string failure;
    if (ExtractBlobMeshes(0, BlendOutputPath(path, "b.e."), meshes, log, &failure) == -1)
        return Failure(options, 3, failure);
    if (meshes.size() != 1 || meshes.front().GetVertexCount() == 0)
        return Failure(options, 3,
                       meshes.size() != 1 ? "the surfaces file holds " + std::to_string(meshes.size()) +
                                                " surfaces, not one."
                                          : "the blended surface is empty.");
    if (!progress.SetProgress(4, 5))
        return Result::Cancelled;
    ToAtlasFrame(input, meshes.front(), lacking, options);
    for (const std::string& words :
         {DescribeLackingParts(input, lacking), DescribeSurfaceNoScanHolds(lacking)})
        if (!words.empty())
            ReportMessage(options.report, words);
    if (!progress.SetProgress(5, 5))
        return Result::Cancelled;
    const std::string plyPath = FreeFilePath(input.plyPath);
    std::string error;
    if (!CPlyFile().Save(plyPath, meshes.front(), CProgressManager(), error))
        return Failure(options, 5, "the average could not be written to " + plyPath + ": " + error);
    writtenPath = plyPath;
    // Bounds and vertex normals, so that views draw the average as it comes.
    meshes.front().SetUpdateFlags(CMesh::kUpdateBounds | CMesh::kUpdateVertexNormals);
    meshes.front().Update(CProgressManager());
    average = std::move(meshes.front());
    if (notice)
        *notice = clampNotice;
    return Result::Done;
}
