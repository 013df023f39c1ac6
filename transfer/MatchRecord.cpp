/*
 * Fills a match record either as an empty one or as a match whose first orientation is built from
 * two normals.
 */
#include "transfer/MatchRecord.h"

#include <algorithm>
#include <cmath>

void MatchRecord::Reset(int vertex, bool matchedFlag)
{
    *this = MatchRecord();
    templateVertex = vertex;
    matched = matchedFlag;
}

void MatchRecord::Set(int templateVertex_, int targetVertex_, const Toolbox::CPoint<float>& targetPoint,
                      const Toolbox::CVector<float>& targetNormal,
                      const Toolbox::CVector<float>& templateNormal, float orientationWeight_,
                      float positionWeight_, int kind_)
{
    templateVertex = templateVertex_;
    targetVertex = targetVertex_;
    firstPosition = targetPoint;
    orientationWeight = orientationWeight_;
    positionWeight = positionWeight_;
    kind = kind_;
    secondPosition = Toolbox::CPoint<float>();
    // Written field by field, because the four-value constructor and Set would turn four zeros
    // into the identity.
    secondOrientation.w = secondOrientation.x = secondOrientation.y = secondOrientation.z = 0;
    // The lower bound limits the turn to 90 degrees: a dot product of -0.5 gives c = 0 and an
    // angle of pi/2, not 120 degrees. The upper bound keeps acos from returning NaN when rounding
    // lifts the dot product above 1.
    const float c = std::clamp(templateNormal.Dot(targetNormal), 0.0f, 1.0f);
    Toolbox::CVector<float> axis;
    axis.Cross(templateNormal, targetNormal);
    const float length = axis.Length();
    // Parallel normals have a zero cross product; the axis then stays zero and FromAxisAngle
    // stores the identity.
    if (length > 0)
        axis = axis * (1.0f / length);
    firstOrientation.FromAxisAngle(axis, std::acos(c));
    useSecondCandidate = false;
    matched = true;
}
