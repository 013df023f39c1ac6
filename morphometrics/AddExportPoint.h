#pragma once

#include <set>
#include <string>

class CLandmarkData;
class CSpecimenPoints;

// Adds one exported control point: the specimen's landmark point own, named by the number of the atlas
// point it corresponds to (atlasIndex + 1) followed by label. A missing point is written as
// (9999, 9999, 9999) flagged missing in Points and Normals; the missing-symmetry flag travels as the
// second flag. Does nothing when an index is -1 or names no point of data, when atlasIndex is not in
// allowed, or when it is already in added; afterwards atlasIndex is in added.
void AddExportPoint(int own, int atlasIndex, const CLandmarkData& data, CSpecimenPoints& target,
                    const std::set<int>& allowed, std::set<int>& added, const std::string& label);
