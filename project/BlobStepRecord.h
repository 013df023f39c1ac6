#pragma once

#include <array>

class CSimplePointSet;

namespace Toolbox
{
class CGenericFile;
}

// The payloads of a blob kept in the project. ".info", a step's record: int32 version 258, float value,
// four int32, three floats (a vector), uint32 point count, per point a missing and a second flag byte and
// x, y, z. Version 257 has the missing flag only; the oldest records have no version word and start with
// the value (their points carry no flags). "b.info": int32 step count, int32 item count.

// Writes a step record (version 258). Returns whether every write succeeded.
bool WriteBlobStepRecord(Toolbox::CGenericFile& file, const CSimplePointSet& points,
                         const std::array<float, 3>& vector, float value, const std::array<int, 4>& integers);

// Reads a step record of any version; the point count is checked against the bytes left. False, with
// every output unchanged, for a short or damaged record.
bool ReadBlobStepRecord(Toolbox::CGenericFile& file, CSimplePointSet& points, std::array<float, 3>& vector,
                        float& value, std::array<int, 4>& integers);

bool WriteBlobCounts(Toolbox::CGenericFile& file, int steps, int items);
// False, outputs unchanged, when a count is missing or negative.
bool ReadBlobCounts(Toolbox::CGenericFile& file, int& steps, int& items);
