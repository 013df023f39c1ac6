#pragma once

#include "morphometrics/ReportFunction.h"

#include <vector>

namespace CMeshBlend
{
class CMeshData;
}

// Blend Meshes' specimens are files, each pairing carried in its landmark file as it was written: an atlas
// file exported before a specimen was paired with it names no pairing with it, while the specimen's file
// does. Where a specimen's own correspondence to the atlas (specimens[0]) holds pairs and the atlas holds
// none back, the atlas takes that correspondence turned round (each pair back, as Edit > Correspondences
// pairs both ways), and the other way round, so that the pairing one file holds counts as it did in its
// project. Where both hold pairs, a pairing one holds whose primitives the other's record leaves unpaired
// is taken the same way and said (report), naming both specimens, the primitives and the file that holds
// it; a primitive the two records pair with different partners is left to the point computation. A specimen
// that the point computation's pairing (PairLandmarkSets, a third specimen included) still leaves without a
// pair is named, with what its landmark file holds instead and how to mend it; again names the command to run
// once mended ("blend"). Patch pairings an earlier Correspondences dialog stored alike on both sides are read
// as it meant them (ResolveOldPatchTurns); one that cannot be decided names both specimens and the patch, and
// that specimen counts as not paired. In:  specimens - loaded, each with its model name set (the atlas
// first). Returns false when a specimen was named.
bool PairFilesWithAtlas(std::vector<CMeshBlend::CMeshData>& specimens, const std::string& again,
                        const ReportFunction& report);
