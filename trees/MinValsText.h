#pragma once

#include "trees/TreeComparison.h"

#include <string>

// The diagnostic text of a model comparison ("MinVals.txt") from results as ColourComparison left them
// (present values are distances): "MinVal is: ", "MaxVal is: " and "New MaxVal is: " lines with the
// smallest value, the largest and the grey cut, then per sample in order a "Val is: " line, for the first
// sample holding the minimum "Found Min Diff in vector: " and "Parent is: %d Child is: %d" lines, and a
// line "true and Child is %d" once the minimum was met on the sample's edge, else "false". Lines end in
// CR LF. Empty when no sample is present.
std::string FormatMinValsText(const CComparisonResults& results);
