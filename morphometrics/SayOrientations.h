#pragma once

#include "morphometrics/ReportFunction.h"

#include <string>
#include <vector>

namespace CMeshBlend
{
class CMeshData;
}

// Says what loading decided of a specimen's outside (CMeshData::GetOrientation), in the words every
// command uses (OrientationNote, OrientationRefusal): which triangles were turned to face outward, with
// when (e.g. "before averaging"); or, for a specimen open and facing both ways, why its inside cannot be
// told, with again naming the command to run once it is mended (e.g. "average").
// Returns false, after reporting the refusal, when the specimen's inside cannot be told.
bool SayOrientation(const CMeshBlend::CMeshData& specimen, const std::string& when, const std::string& again,
                    const ReportFunction& report);

// SayOrientation for each specimen in order; false at the first whose inside cannot be told.
bool SayOrientations(const std::vector<CMeshBlend::CMeshData>& specimens, const std::string& when,
                     const std::string& again, const ReportFunction& report);

// The two halves of SayOrientations, for commands that check their specimens further before the turns are
// worth saying (a mirror image's triangles face inward because it is mirrored, not because it is inside
// out): RefuseUnknownInsides reports the first refusal and returns false; SayTurns reports the notes.
bool RefuseUnknownInsides(const std::vector<CMeshBlend::CMeshData>& specimens, const std::string& again,
                          const ReportFunction& report);
void SayTurns(const std::vector<CMeshBlend::CMeshData>& specimens, const std::string& when,
              const ReportFunction& report);
