#pragma once

#include "morphometrics/CAlignmentOptions.h"

#include <string>

class CProgressManager;
namespace CMeshBlend
{
class CMeshList;
}

// What a blending run did.
struct CBlendOutcome
{
    bool aligned = false;   // the meshes were loaded, their points computed and aligned
    bool cancelled = false; // progress asked to stop
    int meshCount = 0;      // meshes the alignment produced
    int filesWritten = 0;   // of those, written to disk
};

// Aligns the weighted mesh sources of list onto their weighted average shape (Procrustes, then a
// thin-plate spline warp of every mesh, AlignPointSets) and writes every warped mesh as a binary PLY file
// "<file title> <weight x 100 as %1.2f>.ply" into folder (ending in its separator, or empty for the
// current folder): "skull.ply" at weight 0.25 gives "skull 25.00.ply".
// In:  list - the sources, the first one the atlas; weights are each source's GetWeight, used as they are.
//      progress - "Loading mesh files... (step 1 of 2)", the point computation's and the alignment's texts
//      and steps, "Saving results..." with (k + 1, n + 1) per file and (n + 1, n + 1) at the end; a false
//      answer stops the run (files written so far stay).
//      allowDuplicates - for the point computation.
// Messages go to options.report: "The weights do not sum to one. Please fix the weights before
// continuing." with the sum found, when the single-precision sum differs from 1 by more than 0.1 (nothing
// is loaded), the loading's, a scan whose inside cannot be told, a file that pairs nothing with the atlas
// (PairFilesWithAtlas, which first lets a pairing one landmark file holds count both ways), the point
// computation's, landmarks off their scan or a mirror image of the atlas (CheckMirrorImages, every scan;
// nothing is aligned or written), what loading turned to face outward (said once the mirror check
// passed), the alignment's own, "Could not write <path>." per failed file, and a closing line: "Finished:
// <n> files were written to <folder>." after a full run, else the failure or the cancel with the number of
// files written. The closing line is also progress's last text, after a refusal too.
CBlendOutcome BlendMeshes(CMeshBlend::CMeshList list, const CProgressManager& progress, bool allowDuplicates,
                          const std::string& folder, const CAlignmentOptions& options);

// The output file name of a source named name (its extension dropped) at weight.
std::string BlendedMeshFileName(const std::string& name, float weight);
