#pragma once

#include "project/CMeshList.h"
#include "project/CNamedPointSet.h"

#include <vector>

struct CExportParameters;

// The landmark points of items (model or point-set ids, in id order) through parameters.extractPoints
// with the atlas parameters.atlasId: one named point set per kept specimen and, entry for entry, the kept
// specimens' back ends. With parameters.useCalibratedCoordinates each point set is multiplied by its
// specimen's calibration factor. False (reported) without an atlas or extraction, or when the extraction
// fails.
bool ExtractExportPoints(CExportParameters& parameters, const std::vector<int>& items,
                         std::vector<CNamedPointSet>& points, CMeshBlend::CMeshList& kept);

// The point formats of an export: the landmark points of items (model or point-set ids, in id order) are
// extracted once (parameters.extractPoints with the atlas parameters.atlasId), then written as one NTSys
// file (folder + ntsysFileName, ntsys) and/or one ".pts" file per kept specimen (folder + its name +
// ".pts", points). Each specimen is named by its own kept back end, so names and points stay paired when
// the extraction drops one. Files go through the overwrite question and a temporary file; a failed file
// is reported ("Could not create file: %s") and the others are still written. The questions about the
// specimens came before (AskBeforeExport). Every file written is noted in parameters.written.
// Progress (parameters.progress) is asked before each file; false stops the writing (parameters.stopped).
// Returns false when the extraction or a file failed, or the run was stopped.
bool ExportPointFiles(CExportParameters& parameters, const std::vector<int>& items, bool ntsys, bool points);
