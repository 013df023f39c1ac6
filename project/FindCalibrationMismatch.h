#pragma once

#include <vector>

class CLandmarkData;
class CModelDatabase;

// How the specimens of a calibrated export are calibrated. A specimen is calibrated when it has a measured
// dimension between two distinct points (CLandmarkData::GetCalibrationFactor then gives its own scale);
// its units are those of that dimension (CLandmarkData::GetDimensionUnits).
struct CCalibrationMismatch
{
    // The units of the first calibrated specimen (CDimension's codes); 0 when none is calibrated.
    int units = 0;
    // Ids, in the order given: calibrated in units; calibrated in other units; not calibrated.
    std::vector<int> calibrated;
    std::vector<int> otherUnits;
    std::vector<int> uncalibrated;

    // True when calibrated coordinates would mix scales: some specimens calibrated and some not, or
    // calibrations in different units. A study calibrated throughout in one unit, or not at all, is not.
    bool Mixed() const { return !otherUnits.empty() || (!calibrated.empty() && !uncalibrated.empty()); }
};

// True when data holds a measured dimension between two distinct points.
bool HasCalibration(const CLandmarkData& data);

// Sorts the items (model or point-set ids) by their stored calibration. An item whose landmarks cannot
// be read counts as not calibrated.
CCalibrationMismatch FindCalibrationMismatch(CModelDatabase& database, const std::vector<int>& items);
