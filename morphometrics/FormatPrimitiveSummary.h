#pragma once

#include <string>

class CLandmarkData;

// "<model name>: single points (n)  curves (n)  patches (n)  flexible (n)" with the pair counts of the
// set's active correspondence (all 0 without one); one line of the correspondence-check report.
std::string FormatPrimitiveSummary(const CLandmarkData& data);
