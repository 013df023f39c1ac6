#include "fields/ComputeSpeciesAverage.h"

#include "fields/BlendBlobDriver.h"
#include "fields/CExtremalBlob.h"
#include "fields/FieldsInOrder.h"
#include "fields/OpenRimArea.h"
#include "fields/PlaceInAtlasFrame.h"
#include "fields/SpeciesAverageBar.h"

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

// What the closing words place parts in, and whether any gave a size in voxels (the voxel's size is then
// said once, last).
struct ClosingWords
{
    CAtlasFrame frame;
    float voxel = 0; // the lattice's spacing in the blended space, once the surface pass gave it
    bool inVoxels = false;

    void Say(const CAlignmentOptions& options, const std::string& words)
    {
        inVoxels = inVoxels || words.find(" voxel") != std::string::npos;
        ReportMessage(options.report, words);
    }
};

CSpeciesAverageResult Pass(const std::string& path, int step, const CSpeciesAverageInput& input,
                           const CProgressManager& work, const CAlignmentOptions& options, std::ostream* log,
                           ClosingWords& words, std::string* clampNotice = nullptr,
                           std::vector<CLackingPart>* lacking = nullptr)
{
    std::string failure, leftOut;
    const CAtlasFrame& frame = words.frame;
    if (ProcessBlobFile(
            input.resolution, kBandScale, path, log, &work, clampNotice, &failure, &leftOut, 0, lacking,
            [&frame](const Toolbox::CPoint<float>& p) { return frame.Place(p); }, &words.voxel) != -1)
    {
        // What the surface left out is said with the closing words, never dropped unsaid.
        if (!leftOut.empty())
            words.Say(options, leftOut);
        return CSpeciesAverageResult::Done;
    }
    return FailedOrCancelled(work, options, step,
                             failure.empty() ? "the pass over " + path + " failed." : failure);
}

// Fits the frame of the atlas: the similarity that carries the atlas's aligned copy (the first of aligned)
// onto the atlas as stored. When either cannot be read or the fit fails, the frame stays unfitted (the
// average and its words then keep the blended frame).
void FitAtlasFrame(const CSpeciesAverageInput& input, const std::vector<CMesh>& aligned, CAtlasFrame& frame)
{
    CMesh atlas;
    CMeshBlend::CMeshInterface* storage = input.specimens->Get(0);
    if (!aligned.empty() && storage != nullptr && storage->LoadMesh(atlas))
        frame.Fit(aligned.front(), atlas);
}

// Tells the strip's bar how open the aligned specimens are (OpenRimAreas) by a report of kSharedRimReport
// and the alignment's last, of kOpenRimReport (CSpeciesAverageBar foresees the fields' count beyond their
// bands and the openings' trim from them); says it in the log. False when work asked to stop.
bool ReportOpenRims(const CSpeciesAverageInput& input, const std::vector<CMesh>& aligned,
                    const CProgressManager& work, std::ostream* log)
{
    const COpenRimAreas areas = OpenRimAreas(aligned, input.resolution, kBandScale);
    const float most = static_cast<float>(kOpenRimReport);
    if (log)
        *log << "The specimens' open rims span " << areas.between << " square voxels between them, "
             << areas.shared << " where every specimen is open.\n";
    return work.SetProgress(static_cast<int>(std::min(areas.shared, most)), kSharedRimReport) &&
           work.SetProgress(static_cast<int>(std::min(areas.between, most)), kOpenRimReport);
}

// Moves the average and the places of the lacking parts from the blended space into the atlas's frame.
// When the frame could not be fitted, the average stays in the blended frame and a message says so.
void ToAtlasFrame(const CSpeciesAverageInput& input, CMesh& average, std::vector<CLackingPart>& lacking,
                  const CAlignmentOptions& options, const CAtlasFrame& frame)
{
    if (!frame.IsFitted())
    {
        CMeshBlend::CMeshInterface* storage = input.specimens->Get(0);
        ReportMessage(options.report, "The average could not be placed in the frame of the atlas" +
                                          (storage ? " [" + storage->GetName() + "]" : std::string()) +
                                          ": it is kept in the frame of the blended specimens.");
        return;
    }
    frame.Place(average);
    for (CLackingPart& part : lacking)
        part.where = frame.Place(part.where);
}

// The closing line that gives the voxel's size once: "Sizes are in voxels of the blending lattice at
// resolution 150: a voxel is 0.00176 units across in the atlas's frame." The lattice spans the aligned
// specimens' box padded by a fifth of its extent on each side: a voxel is 1.4 times that box's extent along
// x over (resolution - 1), moved by the frame's scale.
std::string DescribeVoxel(const CSpeciesAverageInput& input, const ClosingWords& words)
{
    std::ostringstream text;
    text.precision(3);
    text << "Sizes are in voxels of the blending lattice at resolution " << input.resolution
         << ": a voxel is " << words.voxel * words.frame.Scale() << " units across in the "
         << (words.frame.IsFitted() ? "atlas's frame." : "frame of the blended specimens.");
    return text.str();
}

// A size in voxels as said: one that rounds to nothing is less than the least said.
std::string Size(float voxels)
{
    std::ostringstream text;
    text.precision(3);
    if (voxels < 0.005f)
        text << "less than 0.01";
    else
        text << voxels;
    return text.str();
}

// "\"name\"" of specimen i (or "specimen i + 1" when it has none).
std::string SpecimenName(const CSpeciesAverageInput& input, int i)
{
    const CMeshBlend::CMeshInterface* specimen = input.specimens->Get(i);
    return "\"" + (specimen ? specimen->GetName() : "specimen " + std::to_string(i + 1)) + "\"";
}

// "a cavity (320 triangles) around (x, y, z), 14.2 voxels across" or "12 triangles around (x, y, z),
// reaching 5 voxels out of the average".
std::string DescribePart(const CLackingPart& part)
{
    std::ostringstream words;
    words.precision(3);
    if (part.closed)
        words << (part.solid ? "a solid part (" : "a cavity (") << part.triangles << " triangles) around ("
              << part.where.x << ", " << part.where.y << ", " << part.where.z << "), "
              << Size(PartAcross(part)) << " voxels across";
    else
        words << part.triangles << (part.triangles == 1 ? " triangle" : " triangles") << " around ("
              << part.where.x << ", " << part.where.y << ", " << part.where.z << "), reaching "
              << (part.voxels >= kLackingReach ? "more than " : "") << part.voxels
              << " voxels out of the average";
    return words.str();
}

// The lines of the parts that every specimen holds, the average lacks and sit at a specimen's open rim or
// not (atRim): which specimen, where in the average's frame, how many of its triangles and how large; a few
// for each specimen, then how many more. Empty when none.
std::string ListLackingParts(const CSpeciesAverageInput& input, const std::vector<CLackingPart>& lacking,
                             bool atRim, int& count)
{
    constexpr int kSaidPerSpecimen = 3;
    std::ostringstream words;
    std::map<int, int> said;
    int unsaid = 0;
    count = 0;
    for (const CLackingPart& part : lacking)
    {
        if (part.mesh < 0 || !part.every || part.atRim != atRim)
            continue;
        ++count;
        if (++said[part.mesh] > kSaidPerSpecimen)
        {
            ++unsaid;
            continue;
        }
        words << "\r\n" << SpecimenName(input, part.mesh) << ": " << DescribePart(part);
    }
    if (unsaid > 0)
        words << "\r\nand " << unsaid << " more " << (unsaid == 1 ? "part" : "parts");
    return words.str();
}

// The closing words for the parts of the specimens that the average lacks though every specimen holds
// them: a part thinner than the lattice draws (a finer lattice, where the dialog offers one, may draw it),
// and surface at the specimens' open rims where the average ends short of them. Empty when none.
std::string DescribeLackingParts(const CSpeciesAverageInput& input, const std::vector<CLackingPart>& lacking)
{
    int thin = 0, rims = 0;
    const std::string thinLines = ListLackingParts(input, lacking, false, thin);
    const std::string rimLines = ListLackingParts(input, lacking, true, rims);
    std::ostringstream words;
    if (thin > 0)
    {
        words << "The average lacks " << (thin == 1 ? "a part" : "parts")
              << " that every specimen holds, too thin or too small for the lattice at this resolution";
        if (input.resolution < kFinestResolution)
            words << " (a finer one may draw " << (thin == 1 ? "it" : "them") << ")";
        words << ":" << thinLines << ".";
    }
    if (rims > 0)
        words << (thin > 0 ? "\r\n" : "")
              << "At the openings the average ends short of the specimens' rims, where every specimen holds "
                 "surface:"
              << rimLines << ".";
    return words.str();
}

// The closing words for the parts only some specimens hold that the blend of the weights drew away: which
// part, where in the average's frame, how large, and which specimens hold it; a few. Empty when none.
std::string DescribeBlendedAwayParts(const CSpeciesAverageInput& input,
                                     const std::vector<CLackingPart>& lacking)
{
    constexpr int kSaid = 5;
    std::ostringstream words;
    int listed = 0;
    for (const CLackingPart& part : lacking)
    {
        // Each specimen holding the part lists it: said once, with the first of them.
        if (part.mesh < 0 || part.every || part.heldBy.empty() || part.mesh != part.heldBy.front() ||
            ++listed > kSaid)
            continue;
        words << "\r\n" << DescribePart(part) << ", held by ";
        for (std::size_t k = 0; k < part.heldBy.size(); ++k)
            words << (k == 0                        ? ""
                      : k + 1 == part.heldBy.size() ? " and "
                                                    : ", ")
                  << SpecimenName(input, part.heldBy[k]);
        words << (part.heldBy.size() == 1 ? " alone" : " only");
    }
    if (listed == 0)
        return {};
    if (listed > kSaid)
        words << "\r\nand " << listed - kSaid << " more";
    return "The average leaves out " + std::string(listed == 1 ? "a part" : "parts") +
           " that only some specimens hold, blended away by the specimens' weights:" + words.str() + ".";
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
    ClosingWords words;
    {
        std::vector<CMesh> aligned;
        if (ExtractBlobMeshes(0, path, aligned) == -1)
            aligned.clear();
        FitAtlasFrame(input, aligned, words.frame);
        if (!ReportOpenRims(input, aligned, work, log))
            return Result::Cancelled;
    }
    if (!progress.SetProgress(2, 5))
        return Result::Cancelled;
    std::string clampNotice;
    if ((result = Pass(path, 2, input, work, options, log, words, &clampNotice)) != Result::Done)
        return result;
    if (!progress.SetProgress(3, 5))
        return Result::Cancelled;
    std::vector<CLackingPart> lacking;
    if ((result = Pass(BlendOutputPath(path, "e."), 3, input, work, options, log, words, nullptr,
                       &lacking)) != Result::Done)
        return result;
    // Writing the surface and reading it back each take a good part of a second at the finest lattices.
    if (!work.SetProgress(1, 1))
        return Result::Cancelled;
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
    ToAtlasFrame(input, meshes.front(), lacking, options, words.frame);
    for (const std::string& text :
         {DescribeLackingParts(input, lacking), DescribeBlendedAwayParts(input, lacking),
          DescribeSurfaceNoScanHolds(lacking)})
        if (!text.empty())
            words.Say(options, text);
    if (words.inVoxels && words.voxel > 0)
        ReportMessage(options.report, DescribeVoxel(input, words));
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
