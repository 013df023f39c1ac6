#pragma once

#include <string>

struct CExportParameters;

// The closing message of an export run (after RunExport): per format, in the order of the export
// dialog's list, the names of the files written; the formats chosen that no file was written in, with why;
// then per format the specimens left out of it, the atlas
// landmarks left out of the point files with the specimens that lack them, the specimens with landmarks
// off their surface, the chosen flexible patches the point files hold no points of (the point formats
// give flexible patches none), and why coordinates were written uncalibrated; "No file was written." when
// nothing was. A stopped run (parameters.stopped) answers "The export was stopped. " and only what was
// written.
std::string FormatExportSummary(const CExportParameters& parameters);
