#pragma once

class CLandmarkPoint;

// The point between a and b at parameter t (not clamped): each of the twelve floats is (1 - t) a + t b;
// selected is false; missing and missing symmetry are those of a OR-ed with those of b.
CLandmarkPoint LerpLandmarkPoint(const CLandmarkPoint& a, const CLandmarkPoint& b, float t);
