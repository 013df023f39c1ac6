#pragma once

#include "morphometrics/CAlignmentOptions.h"

#include <ostream>
#include <string>

class CMesh;
class CProgressManager;
namespace CMeshBlend
{
class CMeshList;
}

// How a species average ended.
enum class CSpeciesAverageResult
{
    Done,
    Failed,
    Cancelled
};

// The finest lattice the species average dialog offers ("Very High Resolution").
inline constexpr int kFinestResolution = 400;

// The files and settings of one species average.
struct CSpeciesAverageInput
{
    const CMeshBlend::CMeshList* specimens = nullptr; // the models, the first one the atlas (two or more)
    // false: the atlas (the first specimen) is not averaged, only aligned through and framed by: its
    // weight is 0 and the others share the whole.
    bool atlasAveraged = true;
    std::string folder;                    // working folder of the blob files, ending in "/"
    std::string fileName = "average.blob"; // the aligned sequence blob; the passes add "e.", "b.e."
    int resolution = 150;                  // lattice nodes along x (2..2048)
    std::string plyPath; // where the average is written as PLY; a free name "<stem> (n).ply" when taken
};

// Averages the specimens' surfaces, each of weight 1/n (the atlas 0 when it is not averaged): aligns them
// by their landmarks into the sequence blob (LoadMeshesForSpeciesAverage, one step, no sliding), blends their
// distance fields (ProcessBlobFile on the blob, then on its "e." output, band 0.1), extracts step 0 of the
// "b.e." output, moves it into the atlas's frame (PlaceInAtlasFrame: the first specimen's pose and size, so
// that it lies over the atlas) and writes it as a binary PLY file. When it cannot be placed there, it stays
// in the blended frame and a message to options.report says so. What the surface pass left out and the
// parts of the specimens the average lacks though every specimen holds them (each with the specimen's name,
// its place in the average's frame and its size) are said to options.report as well. progress: steps 1 to 5
// of 5 (a false answer cancels); work: the inner work's reports (alignment, passes), whose false answer also
// cancels. log receives the passes' texts when given. Out: average - the surface on Done, else unchanged;
// writtenPath - the PLY file written on Done; notice, when given - the blending lattice's clamp notice when
// the lattice was clamped (empty otherwise). Returns Failed when fewer than two specimens are given, a
// specimen cannot be loaded or aligned or does not fit well enough to be averaged (CheckSpecimenFits), a pass
// or the extraction fails, the extraction gives other than one mesh, or the PLY file cannot be written; one
// message to options.report then names the step and the reason: "The species average failed at step 2 of 5
// (computing the distance fields): <reason>", the reason being the alignment's own
// words, the file, mesh or lattice limit concerned. Cancelled when progress or work answered stop; the inner
// work asks work all along (at least every few hundredths of a second of computing), so a stop takes effect
// at once.
CSpeciesAverageResult ComputeSpeciesAverage(const CSpeciesAverageInput& input,
                                            const CProgressManager& progress, const CProgressManager& work,
                                            CMesh& average, std::string& writtenPath,
                                            const CAlignmentOptions& options, std::ostream* log = nullptr,
                                            std::string* notice = nullptr);

// What a species average does in step (1 to 5 of ComputeSpeciesAverage's progress), for the status line:
// "Species average, step 2 of 5: computing the distance fields...". Empty for any other step.
std::string SpeciesAveragePhase(int step);

// path when no file is there, else the first NumberedFileName(path, k) that is free (k from 2).
std::string FreeFilePath(const std::string& path);
