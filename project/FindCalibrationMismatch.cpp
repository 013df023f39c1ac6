/*
 * Sorts specimens by their stored calibration, the first calibrated one setting the units that the
 * others are compared with.
 */
#include "project/FindCalibrationMismatch.h"

#include "project/ReadItemLandmarks.h"

#include "landmarks/CDimension.h"
#include "landmarks/CLandmarkData.h"

bool HasCalibration(const CLandmarkData& data)
{
    for (int i = 0; i < data.GetNumberOfDimensions(); ++i)
    {
        Toolbox::CPoint<float> a, b;
        // A measurement between coinciding end points gives no scale, so the search goes on to the
        // next dimension.
        if (data.GetDimension(i).HasMeasurement() && data.GetDimensionEndPoints(i, a, b) && a.Distance(b) > 0)
            return true;
    }
    return false;
}

CCalibrationMismatch FindCalibrationMismatch(CModelDatabase& database, const std::vector<int>& items)
{
    CCalibrationMismatch result;
    for (const int item : items)
    {
        CLandmarkData data;
        if (!ReadItemLandmarks(database, item, data) || !HasCalibration(data))
        {
            result.uncalibrated.push_back(item);
            continue;
        }
        const int units = data.GetDimensionUnits();
        // Set before the comparison below, so the first calibrated item always matches. Units of
        // 1, 2 and 1 put the first and third items in calibrated and the second in otherUnits.
        if (result.units == 0)
            result.units = units;
        (units == result.units ? result.calibrated : result.otherUnits).push_back(item);
    }
    return result;
}
