#pragma once

#include "morphometrics/ReportFunction.h"

#include "project/CExportParameters.h"

class CPrimitiveSelection;

// The export's point extraction: each item's points through its correspondences to the atlas
// (ExtractAtlasLandmarkPoints; the atlas is the first kept specimen), or with ownLandmarks each item's own
// landmark points (ExtractLandmarkPoints). selection (may be null: every primitive) and progress must
// outlive the function.
CExportParameters::PointExtraction MakeExportPointExtraction(const CPrimitiveSelection* selection,
                                                             bool allowDuplicates,
                                                             const CProgressManager& progress,
                                                             bool ownLandmarks, const ReportFunction& report);
