#pragma once

#include "morphometrics/CAlignmentOptions.h"

#include <array>
#include <chrono>
#include <mutex>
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

// The strip's bar of a species average runs to kSpeciesAverageBar.
constexpr int kSpeciesAverageBar = 1000;
using CSpeciesAverageShares = std::array<int, 5>;

// The shares of the bar (adding up to kSpeciesAverageBar, at least 1 each) of steps 1 to 5 of
// ComputeSpeciesAverage's progress for specimens at resolution with the passes on threads, after their
// usual times: the alignment grows with the specimens, the fields with the specimens and the lattice, the
// surface with the lattice and the scans it is measured against; more threads shorten the fields and the
// surface. The strip takes the time left from the bar's rate, which so holds from step to step.
CSpeciesAverageShares SpeciesAverageBarShares(int resolution, int specimens, int threads);

// Where a species average stands on the bar with those shares: the inner work's report inner of
// innerTotal within step moves the bar across the step's share in proportion (the passes' reports follow
// their usual times, ProcessBlobFile). The alignment's reports (step 1) leave the bar at 0: its phases each
// count from their own start. Rises with step, and with inner within a step; a step past 5 (or an inner past
// its total) stays at its end.
int SpeciesAverageBarPosition(const CSpeciesAverageShares& shares, int step, int inner, int innerTotal);

// The bar as a run's reports move it (SpeciesAverageBarPosition), never going back: the strip would take a
// step back for a new phase and measure the time left anew. Where the work runs long without moving it (the
// fields of a step computed side by side all end at about the same time), the bar moves on with the time at
// the rate its reports moved it so far, up to kCreepShare of the step's share: the strip takes the time left
// from the bar's rate, and would else see no progress for most of the step and raise the time left all
// along it. Thread-safe: the inner work reports from several threads.
class CSpeciesAverageBar
{
public:
    // How far into a step's share the bar moves on with the time alone, and after how many seconds of
    // reports (a rate measured over less says little).
    static constexpr double kCreepShare = 0.9;
    static constexpr double kCreepAfter = 1;

    // The shares of a run of specimens at resolution on the threads the process may use.
    CSpeciesAverageBar(int resolution, int specimens);

    // Step (1 to 5) of ComputeSpeciesAverage's progress began: the bar's position at its start.
    int Step(int step);
    // The inner work's report within the current step: the bar's position.
    int Inner(int inner, int innerTotal);
    // The same at seconds since the run's first report (Step and Inner take the steady clock's).
    int Step(int step, double seconds);
    int Inner(int inner, int innerTotal, double seconds);

private:
    int Show(int step, int inner, int innerTotal, double seconds);
    double Now();

    const CSpeciesAverageShares m_shares;
    std::mutex m_mutex;
    int m_step = 1;          // guarded by m_mutex
    int m_shown = 0;         // guarded by m_mutex
    int m_reported = 0;      // the farthest position the reports gave; guarded by m_mutex
    double m_reportedAt = 0; // when it was reached, in seconds; guarded by m_mutex
    bool m_started = false;  // guarded by m_mutex
    std::chrono::steady_clock::time_point m_start; // the first report's; guarded by m_mutex
};

// path when no file is there, else the first NumberedFileName(path, k) that is free (k from 2).
std::string FreeFilePath(const std::string& path);
