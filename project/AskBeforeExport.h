#pragma once

#include <vector>

struct CExportParameters;

// The items of an export the checks before writing look at.
struct CExportCheckItems
{
    // The models and point sets of the point formats (NTSys, ".pts"), in id order, and which of the two
    // formats were asked.
    std::vector<int> pointItems;
    bool ntsys = false;
    bool pointFiles = false;
    // Every item whose coordinates a mesh, dimension or point format writes, the atlas first when point
    // formats were asked, then in id order.
    std::vector<int> coordinateItems;
};

// The export's checks before it writes anything, asked through parameters.ask as one sequence:
// 1. Point formats: specimens that pair nothing with the atlas (FindUnpairedSpecimens; only with ask
//    set). Yes leaves them out of the point formats (noted in parameters.leftOut); when no specimen is
//    left, the point formats are dropped with a message and the other formats are still written.
// 2. Point formats: atlas landmarks some specimen does not pair, which the point files leave out of
//    every specimen (FindLeftOutLandmarks); noted in parameters.leftOutLandmarks.
// 3. Point formats: specimens with landmarks off their surface (parameters.findOffSurface); noted in
//    parameters.offSurface. A check the user cancelled cancels the export.
// 4. Calibrated coordinates (parameters.useCalibratedCoordinates) of specimens not all calibrated in one
//    unit (FindCalibrationMismatch): Yes writes every specimen uncalibrated (the flag is cleared and the
//    reason noted in parameters.uncalibrated).
// No to any question cancels the export. Without ask every check goes on as after Yes.
// In/out: items - the point items lose the specimens left out; the point formats may be dropped.
// Returns false when the user cancelled: nothing is to be written.
bool AskBeforeExport(CExportParameters& parameters, CExportCheckItems& items);
