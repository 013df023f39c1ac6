#pragma once

#include "transfer/Quaternion.h"

#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

// The match of one working-mesh vertex: its target point and the rotation turning its normal onto the
// target's (first candidate), the smoothed point and rotation (second candidate), the weights of the fit
// and its kind: 1 no target, 0 being fitted, -1 anchor (or landmark), -2 anchor without a free neighbour.
struct MatchRecord
{
    int templateVertex = 0;
    int targetVertex = -1;
    Toolbox::CPoint<float> firstPosition;
    Quaternion firstOrientation{0, 0, 0, 0};
    Toolbox::CPoint<float> secondPosition;
    Quaternion secondOrientation{0, 0, 0, 0};
    float orientationWeight = 0;
    float positionWeight = 0;
    int kind = 1;
    bool useSecondCandidate = false;
    bool matched = false;

    // A record of vertex without target: everything 0, target -1, kind 1, the given matched flag.
    void Reset(int vertex, bool matchedFlag);

    // A match of templateVertex to targetPoint (targetVertex, -1 for a surface point): the first
    // orientation turns templateNormal onto targetNormal by arccos of their dot product clamped to
    // [0, 1] about their cross product; the second candidate is zeroed; matched.
    void Set(int templateVertex, int targetVertex, const Toolbox::CPoint<float>& targetPoint,
             const Toolbox::CVector<float>& targetNormal, const Toolbox::CVector<float>& templateNormal,
             float orientationWeight, float positionWeight, int kind);

    // The second candidate's position when it is in use, else the first's.
    const Toolbox::CPoint<float>& CurrentPosition() const
    {
        return useSecondCandidate ? secondPosition : firstPosition;
    }
};
