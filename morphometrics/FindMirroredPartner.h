#pragma once

#include "toolbox/MeasureMirrorFit.h"

#include <string>

class CModelDatabase;

// A specimen of the project that another is paired with and whose landmark points the other fits far
// better mirrored than as they are.
struct CMirroredPartner
{
    int id = 0;       // 0: none was found
    std::string name; // the partner's name in the project
    CMirrorFit fit;   // the specimen's fit onto the partner
};

// A specimen that model id is paired with (its own correspondences with pairs, in their order) whose
// landmark points it fits as a mirror image (CMirrorFit::IsMirrorImage), measured on the stored landmarks
// as an export computes them (single points, curve and patch samples): the first such, when model id is a
// mirror image of more of its partners than it fits as it is (of the first 8 that can be measured); else
// none. Reflect uses it to tell a mirror image being put right, where relabelling left and right would
// make the copy a mirror image again: a specimen paired only with its atlas is one when it is a mirror of
// it; an atlas paired with its specimens, one of them a mirror, is not.
// Cost: per partner measured, the point computation of the two specimens (their meshes are read when
// curves or patches are paired).
CMirroredPartner FindMirroredPartner(CModelDatabase& database, int id);
