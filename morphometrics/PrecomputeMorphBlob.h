#pragma once

#include <string>

class CModelDatabase;
class CProgressManager;
struct CAlignmentOptions;
namespace CMeshBlend
{
class CMeshData;
}

// Pre-computes the morph of specimen a into specimen b as the blob name (MakeMorphBlob: in the project's
// "Morphing Data" group, or a file in the current folder without a project): the species average of the
// pair over two steps, from a's shape (weights 1, 0) to b's (0, 1), one item per specimen; then the blob
// is closed and the project's headers are written.
// In:  a, b - specimens with storage back ends (cloned; the specimens are not changed); slide - slide the
//      semi-landmarks; allowDuplicates - as the export's setting.
// Out: error - one sentence when the blob cannot be made or the project cannot be written (the
//      computation's own messages go to options.report).
// Returns false when a specimen has no storage, the blob cannot be made, the computation fails or is
// cancelled, or the project cannot be written.
bool PrecomputeMorphBlob(const CMeshBlend::CMeshData& a, const CMeshBlend::CMeshData& b,
                         CModelDatabase* database, const std::string& name, const CProgressManager& progress,
                         bool slide, bool allowDuplicates, const CAlignmentOptions& options,
                         std::string& error);
