#pragma once

#include <array>
#include <functional>

class CSemiLandmarkCache;

namespace CMeshBlend
{
class CMeshData;
}

// Fills cache with the semi-landmarks of specimen's landmark set: one entry per complete single point (its
// landmark point; its reference is the nearest surface point when it lies off the surface as the export
// counts it, FindOffSurfacePoints, so that the consistency check names it), then the unshared surface samples
// of every curve and patch (ComputeCurvePoints and ComputePatchPoints with the specimen's own set as
// reference; patch normals turned outwards). The entries of a primitive whose changed flag is clear are
// copied from old, which must have been computed for the same set before those flags were cleared. The cache
// gets the set's revision; report and flagged entries are not touched. In:  cancelled - asked before every
// primitive; answering true stops the fill. Returns false when cancelled (cache then incomplete and to be
// discarded).
bool ComputeSemiLandmarks(const CMeshBlend::CMeshData& specimen, const CSemiLandmarkCache& old,
                          bool noSharedFlags, const std::function<bool()>& cancelled,
                          CSemiLandmarkCache& cache);

// The tolerance of the consistency check for a specimen: ten times its size scale, (w1 + w2 + w3) / 40
// with w the widths of its principal extents.
float SemiLandmarkTolerance(const CMeshBlend::CMeshData& specimen);
// The same from principal extents (min and max along each axis).
float SemiLandmarkTolerance(const std::array<float, 6>& extents);
