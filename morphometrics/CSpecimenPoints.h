#pragma once

#include "toolbox/CSimplePointSet.h"

#include <string>
#include <vector>

// The landmark points of one specimen, row by row in the order shared by every specimen of a computation:
// positions and surface normals (each entry with the missing and missing-symmetry flags) and one name per
// row ("S001", "C002-005", "P001-013", or an atlas point number for exported control points).
class CSpecimenPoints
{
public:
    CSimplePointSet Points;
    CSimplePointSet Normals;
    std::vector<std::string> Names;
};
