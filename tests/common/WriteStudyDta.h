#pragma once

// Writes the NTSys landmark file of a study as morphometrics packages export it: specimens labelled
// "NHMUK_1000", "NHMUK_1001", ..., each with landmarks points that differ a little between specimens.
#include "project/CSpecimenSet.h"

#include <string>
#include <vector>

// Returns whether path was written; error says why not.
inline bool WriteStudyDta(const std::string& path, int specimens, int landmarks, std::string& error)
{
    std::vector<CSpecimenSet::CSpecimen> rows(static_cast<std::size_t>(specimens));
    for (int s = 0; s < specimens; ++s)
    {
        CSpecimenSet::CSpecimen& row = rows[static_cast<std::size_t>(s)];
        row.name = "NHMUK_" + std::to_string(1000 + s);
        for (int p = 0; p < landmarks; ++p)
            row.points.AddPoint(Toolbox::CPoint<float>(p + 0.001f * s, p * p * 0.01f, (p % 7) + 0.002f * s),
                                false, 0);
    }
    CSpecimenSet set;
    set.SetTitle("study");
    set.SetSpecimens(rows);
    return set.WriteNtsysFile(path, "9999", error);
}
