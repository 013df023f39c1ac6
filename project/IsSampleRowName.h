#pragma once

#include <string>

// Whether a point row's name, as an export names its rows, names a sample of a curve ("C001-002") or of a
// patch ("P001-003"): a point the export traced on the specimen's surface, not a landmark it holds. Single
// points ("S001"), control points (a number) and names of other files are not.
bool IsSampleRowName(const std::string& name);
