#pragma once

#include "toolbox/CPoint.h"

#include <vector>

class CMesh;

// How well a transfer fits, in measures a wrong pose or a wrong placement moves, needing no known places.
// The reference is the template as laid on the target before the passes deform it: rigidly, by the pose
// its surface fits best or by the control landmarks (and warped by those where the warp was taken).
// - placedGap: the mean distance between the laid template's surface and the target's, the nearer of the
//   two ways (the template in a wrong pose, or of another shape, lies off the target however the passes
//   then bend it; a part one of them lacks counts only the other way);
// - strays: how far each placed landmark lies from where the laid template puts it (a template dragged
//   over the target by the passes carries its landmarks far from there, where a right pose leaves only
//   the two shapes' difference); meanStray is their mean over the landmarks not over missing surface;
// - neighbourhoodGaps: per landmark, the template's surface around it (within kNeighbourhoodShare of the
//   target's size), moved as the passes moved it as a whole, against the target's surface there: the mean
//   distance of its points from the target's surface (a landmark slid onto a part of another shape).
// All in the meshes' units; size is the target surface's root-mean-square radius about its centroid.
struct CTransferFit
{
    float size = 0;
    float placedGap = 0;
    std::vector<float> strays;
    float meanStray = 0;
    std::vector<float> neighbourhoodGaps;
};

constexpr float kNeighbourhoodShare = 0.15f;

// placedTemplate: the template as laid on the target; deformedTemplate: the same vertices after the
// passes; placedLandmarks[i]: landmark i on placedTemplate; landmarks[i]: where the transfer put it on the
// target; overMissingSurface[i] (may be empty): it lies over surface the target lacks. Landmarks of other
// counts, or meshes of other vertex counts, give empty per-landmark figures.
// Cost: linear in the meshes (kd-trees) plus a few thousand surface queries and one small fit a landmark.
CTransferFit JudgeTransferFit(const CMesh& placedTemplate, const CMesh& deformedTemplate, const CMesh& target,
                              const std::vector<Toolbox::CPoint<float>>& placedLandmarks,
                              const std::vector<Toolbox::CPoint<float>>& landmarks,
                              const std::vector<bool>& overMissingSurface);
