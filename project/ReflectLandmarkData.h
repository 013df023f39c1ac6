#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

#include <array>
#include <functional>
#include <vector>

class CLandmarkData;
class CMesh;

// The frame of a specimen's base plane used to match mirrored landmarks to unmirrored ones: A along the
// plane's columns, N its mean normal (a quarter of the corner cross products of c0, c1, c3, c2), C = A x N,
// each normalised, and the centre of the four corners.
struct CReflectionFrame
{
    Toolbox::CVector<float> A;
    Toolbox::CVector<float> N;
    Toolbox::CVector<float> C;
    Toolbox::CPoint<float> centre;
};

// The frame of the corners at indices (base-plane order) of points.
// Precondition: every index lies in points.
CReflectionFrame ComputeReflectionFrame(const std::array<int, 4>& indices,
                                        const std::vector<Toolbox::CPoint<float>>& points);

// Mirrors the landmark points in x (positions, ray origins and directions, normals; flags kept) and
// expresses both the unmirrored and the mirrored positions in base-plane frames: the unmirrored in the
// specimen's frame, the mirrored in the mirrored frame with A and N turned back, so that a left point and
// its right counterpart get nearby coordinates.
// In:  write - replace the data's points by the mirrored ones (no re-projection); rebuild - give both lists
//      in world coordinates of the unmirrored frame instead of frame coordinates.
// Out: unmirrored, mirrored - one entry per point.
// Returns false, changing nothing, when the base plane is not complete (or names a point that is not
// there).
bool ReflectLandmarkData(CLandmarkData& data, std::vector<Toolbox::CPoint<float>>& unmirrored,
                         std::vector<Toolbox::CPoint<float>>& mirrored, bool write, bool rebuild);

// Mirrors data's points in x. With a complete base plane, askRelabel is asked whether to relabel; on true
// each mirrored point takes, nearest first in the base-plane frames, the index of the unmirrored point it
// now stands on (a permutation of the point indices), so that an index names the same anatomical place
// again. Without a complete base plane the points are only mirrored and nothing is asked.
void ReflectSpecimenLandmarks(CLandmarkData& data, const std::function<bool()>& askRelabel);

// Mirrors mesh in x and reverses every triangle's corner order so that it keeps facing outwards; the
// caller updates the mesh's derived data.
void MirrorMesh(CMesh& mesh);

// The question of ReflectSpecimenLandmarks, for the user interface.
extern const char* const kReflectRelabelQuestion;
