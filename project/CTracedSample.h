#pragma once

#include "toolbox/CPoint.h"

#include <string>
#include <vector>

// A sample of a curve or patch as an export traces it on a specimen's surface: the name of its row
// ("C001-005", IsSampleRowName) and its position.
struct CTracedSample
{
    std::string name;
    Toolbox::CPoint<float> position;
};

using CTracedSamples = std::vector<CTracedSample>;

// A row of a point-set file that stands where an export writes a traced sample but lies off it: the
// row as the user reads it ("C001-005", or "row 41" in a file without row names), the sample's name and
// how far the row lies from it.
struct CChangedSampleRow
{
    std::string row;
    std::string sample;
    double distance = 0;
};
