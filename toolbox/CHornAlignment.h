#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CRigidTransform.h"

#include <array>
#include <vector>

class CSimplePointSet;

// The least-squares rigid fit (rotation and translation, no scale, no weights) of one point set onto
// another by Horn's closed-form method with unit quaternions; keeps the fit and applies it. The rotation is
// always proper: a mirrored configuration gets the best rotation, never a reflection. A plain value: Compute
// overwrites the fit on success and leaves it unchanged on failure. A new alignment holds the identity.
class CHornAlignment
{
public:
    // Fits the transform that carries source onto target: it minimises sum |R a_i + t - b_i|^2 over the
    // indices i at which both a_i (of source) and b_i (of target) are present. Both centroids are taken
    // over those pairs. Single precision; the rotation is the eigenvector of the largest eigenvalue of
    // Horn's symmetric 4 x 4 matrix (SymmetricEigen). With no pair present the fit is the identity.
    // In:  source, target - point sets of equal count, matched by index; any subclass (a mesh view too).
    // Returns false, changing nothing, when the counts differ, source is empty, or the eigen-decomposition
    // does not converge. Cost: linear in the count.
    bool Compute(const CSimplePointSet& source, const CSimplePointSet& target);

    // The kept transform's Transform, InverseTransform and TransformPoints (see CRigidTransform).
    void Transform(const CSimplePointSet& source, CSimplePointSet& target) const;
    void InverseTransform(const CSimplePointSet& source, CSimplePointSet& target) const;
    void TransformPoints(const std::vector<Toolbox::CPoint<float>>& source,
                         std::vector<Toolbox::CPoint<float>>& target) const;

    // Translation t and unit quaternion (w, x, y, z) of the last successful fit; zero and (1, 0, 0, 0)
    // before any. The quaternion's sign is the eigen-solver's.
    const std::array<float, 3>& GetTranslation() const { return m_translation; }
    const std::array<float, 4>& GetQuaternion() const { return m_quaternion; }

    const CRigidTransform& GetTransform() const { return m_transform; }
    CRigidTransform& GetTransform() { return m_transform; }

private:
    std::array<float, 3> m_translation{0, 0, 0};
    std::array<float, 4> m_quaternion{1, 0, 0, 0};
    CRigidTransform m_transform;
};
