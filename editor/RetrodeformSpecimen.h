#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

class CLandmarkData;
class CSimplePointSet;
template <typename T> class MathMatrixBase;

// M p over the upper-left 3 x 3 block of m: component i = M(i,0) x + M(i,1) y + M(i,2) z.
Toolbox::CPoint<float> TransformPoint(const MathMatrixBase<float>& m, const Toolbox::CPoint<float>& p);
// A direction d at p carried by m: (M (p + 0.001 d) - M p) / 0.001.
Toolbox::CVector<float> TransformDirection(const MathMatrixBase<float>& m, const Toolbox::CPoint<float>& p,
                                           const Toolbox::CVector<float>& d);
// A surface normal carried by m: the inverse transpose of m applied to n (through m's cofactors, so a
// mirror turns it as it turns the triangles), then unit length. A zero normal stays zero.
Toolbox::CVector<float> TransformNormal(const MathMatrixBase<float>& m, const Toolbox::CVector<float>& n);
// Direction first (at the old position), then the position.
void TransformPointAndDirection(const MathMatrixBase<float>& m, Toolbox::CPoint<float>& position,
                                Toolbox::CVector<float>& direction);

// The place a retrodeformed specimen keeps: the centroid of its present vertices, or of its present
// landmark points when it has no vertex; the origin when it has neither.
Toolbox::CPoint<float> RetrodeformationPivot(const CSimplePointSet& vertices, const CLandmarkData& landmarks);

// A specimen corrected by a retrodeformation matrix where it stands: with g its pivot
// (RetrodeformationPivot), every present vertex p becomes M (p - g) + g, so that the result keeps the
// specimen's centroid and the scale of its coordinates; missing vertices stay missing. Every present
// landmark point moves the same way with its picking ray; its ray direction turns as a direction at its
// point and its normal as a normal (TransformNormal), so it stays square to the moved surface. The
// landmarks' primitives and flags are copied unchanged.
// In:  m - at least 3 x 3. Out: vertices - replaced; landmarks - a copy of sourceLandmarks, moved.
void RetrodeformSpecimen(const MathMatrixBase<float>& m, const CSimplePointSet& sourceVertices,
                         const CLandmarkData& sourceLandmarks, CSimplePointSet& vertices,
                         CLandmarkData& landmarks);
