#pragma once

#include "toolbox/CPoint.h"

#include <array>
#include <vector>

class CSimplePointSet;

// A rotation and translation: a point p maps to R p + t, and back by R^-1 (p - t), where R^-1 is kept as
// the transpose of R. Applies itself forwards or backwards to point sets (through their virtual operations,
// so a mesh view is moved in place) and to plain point lists. Single precision.
class CRigidTransform
{
public:
    using Matrix3 = std::array<std::array<float, 3>, 3>;

    // The identity.
    CRigidTransform();

    // Both translations zero, both rotation matrices the identity.
    void SetIdentity();

    // Sets the translation, R from the quaternion (w, x, y, z) and the inverse rotation as the transpose of
    // R; the second translation is untouched.
    // In: translation - t; quaternion - w, x, y, z, used as given (callers pass unit quaternions).
    void SetFromQuaternion(const std::array<float, 3>& translation, const std::array<float, 4>& quaternion);

    // Maps source by p -> R p + t into target.
    // Same set: every present point moves; missing points keep their positions.
    // Different sets: target is resized to source's count; a missing source point sets target's missing
    // flag of that index and writes no position; a present one writes R p + t. Target's flags are not
    // otherwise changed (a target point already flagged missing stays flagged).
    void Transform(const CSimplePointSet& source, CSimplePointSet& target) const;

    // As Transform with p -> R^-1 (p - t).
    void InverseTransform(const CSimplePointSet& source, CSimplePointSet& target) const;

    // target[i] = R source[i] + t. When the lists are different objects, target is first resized to
    // source's length; source and target may be the same list.
    void TransformPoints(const std::vector<Toolbox::CPoint<float>>& source,
                         std::vector<Toolbox::CPoint<float>>& target) const;

    // target[i] = R^-1 (source[i] - t), with the same rules as TransformPoints.
    void InverseTransformPoints(const std::vector<Toolbox::CPoint<float>>& source,
                                std::vector<Toolbox::CPoint<float>>& target) const;

    // R p + t and R^-1 (p - t) of one point.
    Toolbox::CPoint<float> Apply(const Toolbox::CPoint<float>& p) const;
    Toolbox::CPoint<float> ApplyInverse(const Toolbox::CPoint<float>& p) const;

    const std::array<float, 3>& GetTranslation() const { return m_translation; }
    // Row by row: element [r][c] is row r, column c.
    const Matrix3& GetRotation() const { return m_rotation; }
    const Matrix3& GetInverseRotation() const { return m_inverseRotation; }

private:
    // Applies map to source into target with the point-set rules of Transform.
    template <typename Map>
    void MapSet(const CSimplePointSet& source, CSimplePointSet& target, Map map) const;

    std::array<float, 3> m_translation{};
    Matrix3 m_rotation{};
    Matrix3 m_inverseRotation{};
    // Zeroed by SetIdentity; otherwise neither read nor written here.
    std::array<float, 3> m_secondTranslation{};
};
