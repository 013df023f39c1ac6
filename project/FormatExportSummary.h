#pragma once

#include <string>

struct CExportParameters;

// The closing message of an export run (after RunExport): per format, in the order of the export
// dialog's list, the names of the files written; then per format the specimens left out of it; "No file was
// written." when nothing was.
std::string FormatExportSummary(const CExportParameters& parameters);
