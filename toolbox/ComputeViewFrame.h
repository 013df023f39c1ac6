#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

class CMatrix4x4;

// The eye's frame of reference from the current model-view and projection matrices (OpenGL's column
// order, as glGetDoublev gives them), in the coordinates that the model-view matrix receives. E is the eye
// (TransformPointByMatrices); a clip-space vector is mapped through the inverse of projection * modelView
// and divided by its w, and E is subtracted.

// Up: the mapped (0, -1, 1, 0) minus E, not normalised.
// Out: up - unchanged on failure.
// Returns false when projection * modelView is singular or a mapped point is at infinity.
bool ComputeViewUp(const CMatrix4x4& modelView, const CMatrix4x4& projection, Toolbox::CVector<float>& up);

// Forward: the mapped (0, 0, 1, 1), the centre of the far plane, minus E, not normalised.
// Out: forward - unchanged on failure.
// Returns false as ComputeViewUp.
bool ComputeViewForward(const CMatrix4x4& modelView, const CMatrix4x4& projection,
                        Toolbox::CVector<float>& forward);

// The whole frame: eye = E; up and forward as above, normalised; right = forward x up, normalised
// (normalising leaves a zero vector unchanged).
// Out: eye, right, up, forward - all unchanged on failure.
// Returns false as ComputeViewUp.
bool ComputeViewFrame(const CMatrix4x4& modelView, const CMatrix4x4& projection, Toolbox::CPoint<float>& eye,
                      Toolbox::CVector<float>& right, Toolbox::CVector<float>& up,
                      Toolbox::CVector<float>& forward);

// The point p moved by reach towards the eye: under perspective along the line from p to E (at most half
// way), with shrink the factor that keeps a length at the new place its size on the screen; without
// perspective against the forward vector, with shrink 1; p itself, shrink 1, when neither can be formed.
Toolbox::CPoint<float> MoveTowardsEye(const CMatrix4x4& modelView, const CMatrix4x4& projection,
                                      const Toolbox::CPoint<float>& p, float reach, float& shrink);
