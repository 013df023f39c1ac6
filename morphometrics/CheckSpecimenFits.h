#pragma once

#include "morphometrics/ReportFunction.h"

#include <string>
#include <vector>

class CLandmarkPointSets;
class CMesh;
class CProgressManager;
namespace CMeshBlend
{
class CMeshData;
}

// Whether an alignment's specimens fit well enough to be averaged into one shape. Each specimen is measured
// three ways, and the first that fails names it, with the figure and what to change:
// - its landmarks against its own surface: more than half of its surface landmark points (PresentSurface-
//   Points) lie a fiftieth of its scan's box diagonal or more from its triangles (where each of those lies
//   beyond the scan's open rim, FindLandmarksBeyondRims, the words say the scan was cut away there and
//   name them; else they ask whether they were placed in other units or on another scan);
// - its landmark points against the atlas's (every specimen but the atlas): they fit far better mirrored
//   than as they are (CMirrorFit::IsMirrorImage): a mirror image;
// - its aligned surface against the atlas's (when meshes holds one per specimen): more than half of 256
//   points spread over it lie a twentieth of the atlas's aligned box diagonal or more from the atlas's.
// In:  specimens - meshes and landmark data in the landmarks' own frame (an alignment without sliding);
//      sets - their atlas point computation, the atlas first; meshes - the aligned meshes, in specimen
//      order (or empty); again - the command to run once mended, e.g. "average"; threads - as the
//      alignment's; progress - (done, count) per specimen, a false answer stops the checks (then true).
// Returns false when a specimen fails, after one message to report per failing specimen.
// Cost: per specimen one pass over its triangles per landmark point not yet found on them, and one over
// the atlas's aligned triangles per sample.
bool CheckSpecimenFits(const std::vector<CMeshBlend::CMeshData>& specimens, const CLandmarkPointSets& sets,
                       const std::vector<CMesh>& meshes, const std::string& again, int threads,
                       const CProgressManager& progress, const ReportFunction& report);

// The mirror-image check of CheckSpecimenFits, on the point sets before any alignment: every specimen but
// the atlas (the first) whose landmark points fit the atlas's far better mirrored is named, with the
// figures (and the size its landmarks had, when sets were normalised) and the way to mirror it back;
// unless its landmarks lie off its own scan (a scan mirrored without its landmarks), which the landmark
// check of CheckSpecimenFits names instead. everyScan: that landmark check is made for every specimen,
// the atlas included, for a caller that makes no later CheckSpecimenFits. Returns false when one is named.
// Cost: linear in the landmark points; the landmark check a pass over a scan's triangles.
bool CheckMirrorImages(const std::vector<CMeshBlend::CMeshData>& specimens, const CLandmarkPointSets& sets,
                       const std::string& again, const ReportFunction& report, bool everyScan = false);
