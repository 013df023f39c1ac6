#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

class CMesh;

// A rigid motion p -> R p + t, R row by row, in double.
struct CRigidPose
{
    double rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double translation[3] = {0, 0, 0};

    Toolbox::CPoint<float> Apply(const Toolbox::CPoint<float>& p) const;
    Toolbox::CPoint<float> ApplyInverse(const Toolbox::CPoint<float>& p) const;
    // The angle in degrees of the turn between this pose's rotation and other's.
    double TurnTo(const CRigidPose& other) const;
};

// Where the template lies on the target, found from the surfaces alone, and whether the shape decides it.
struct CTemplatePose
{
    CRigidPose pose; // carries the template onto the target
    // The mean distance between the two surfaces at pose, both ways (each surface's points to the other's
    // nearest surface point, the two means averaged), in the meshes' units.
    float gap = 0;
    // false where a pose turned far from pose (by otherTurn degrees about otherAxis, a unit vector in the
    // target's frame) fits the target about as well (otherGap): the shape does not tell the two apart.
    bool decided = true;
    float otherGap = 0;
    float otherTurn = 0;
    Toolbox::CVector<float> otherAxis;
    // true where the template's mirror image fits the target far better than any turn of the template
    // (mirroredGap, by the margin that decides a pose): the target looks mirrored, and no turn lays the
    // template on it. mirroredGap is 0 where the best turn fits too closely to ask.
    bool mirrored = false;
    float mirroredGap = 0;
};

// Poses farther apart than this (degrees) are different poses, not one found twice.
constexpr double kDistinctPoseTurn = 20;

// The rigid motion that lays the template's surface onto the target's, for any turn between them and any
// tessellation of either (decimated, remeshed, a blended average): candidate turns from the two surfaces'
// principal axes (every way of matching them, and each of those turned further by 45 degrees about each
// axis) and the unturned placement, each refined by iterative closest points on points spread over the
// surfaces by area, scored by the mean surface distance both ways; the best few refined on more points, the
// best kept. Where the best pose turned at least kDistinctPoseTurn from it fits within kUndecidedShare
// (relative) plus kUndecidedGap (of the unit radius) of the best, decided is false: a difference smaller
// than a scan's noise or a decimation's error does not tell two poses apart. Meshes should be scaled to a
// unit root-mean-square radius (as the transfer scales both first).
// Where the best turn's gap exceeds kMirrorCheckGap (of the unit radius), the same search lays the template's
// mirror image on the target, and mirrored says whether it fits far better.
// Returns false, result unchanged, when either mesh's triangles have no area.
// Cost: about a hundred short fits on a few hundred points, then a few on a few thousand: a fraction of a
// second, whatever the meshes' sizes beyond the kd-trees over their vertices.
constexpr float kUndecidedShare = 0.25f;
constexpr float kUndecidedGap = 0.01f;
constexpr float kMirrorCheckGap = 0.02f;
bool FindTemplatePose(const CMesh& templateMesh, const CMesh& targetMesh, CTemplatePose& result);

// The mean distances between two surfaces at pose (templateMesh moved by it), each way: count points
// spread over each surface by area, each point's distance from the other surface. Both 0 when either
// has no area.
struct CSurfaceGaps
{
    float templateToTarget = 0;
    float targetToTemplate = 0;
};
CSurfaceGaps MeasureSurfaceGaps(const CMesh& templateMesh, const CMesh& targetMesh, const CRigidPose& pose,
                                int count = 2000);
