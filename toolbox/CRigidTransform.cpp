/*
 * Applies a rotation followed by a translation, or undoes both, to single points, point sets and
 * vectors of points. SetFromQuaternion fills the rotation and its inverse together, and Apply and
 * ApplyInverse read them for every bulk method. The target of a bulk method may be the source
 * itself.
 */
#include "toolbox/CRigidTransform.h"

#include "toolbox/CSimplePointSet.h"

namespace
{

using Point = Toolbox::CPoint<float>;

Point Multiply(const CRigidTransform::Matrix3& m, float x, float y, float z)
{
    return Point(m[0][0] * x + m[0][1] * y + m[0][2] * z, m[1][0] * x + m[1][1] * y + m[1][2] * z,
                 m[2][0] * x + m[2][1] * y + m[2][2] * z);
}

} // namespace

CRigidTransform::CRigidTransform()
{
    SetIdentity();
}

void CRigidTransform::SetIdentity()
{
    m_translation = {0, 0, 0};
    m_secondTranslation = {0, 0, 0};
    m_rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    m_inverseRotation = m_rotation;
}

void CRigidTransform::SetFromQuaternion(const std::array<float, 3>& translation,
                                        const std::array<float, 4>& q)
{
    const float w = q[0], x = q[1], y = q[2], z = q[3];
    m_translation = translation;
    // q holds w first and must have unit length, since the entries grow with its squared length:
    // (1, 0, 0, 0) gives the identity, but (2, 0, 0, 0) scales by 4. A half turn about z, (0, 0,
    // 0, 1), gives the diagonal -1, -1, 1.
    m_rotation = {{{w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y)},
                   {2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x)},
                   {2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z}}};
    // The transpose of a rotation matrix is its inverse, which holds here only for a unit
    // quaternion.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_inverseRotation[r][c] = m_rotation[c][r];
}

Point CRigidTransform::Apply(const Point& p) const
{
    const Point r = Multiply(m_rotation, p.x, p.y, p.z);
    return Point(r.x + m_translation[0], r.y + m_translation[1], r.z + m_translation[2]);
}

// Undoes Apply in reverse order, so the translation comes off before the rotation is turned back.
// With a half turn about z and translation (1, 0, 0), Apply takes (2, 0, 0) to (-1, 0, 0); here
// that becomes (-2, 0, 0) and then (2, 0, 0) again.
Point CRigidTransform::ApplyInverse(const Point& p) const
{
    return Multiply(m_inverseRotation, p.x - m_translation[0], p.y - m_translation[1],
                    p.z - m_translation[2]);
}

template <typename Map>
void CRigidTransform::MapSet(const CSimplePointSet& source, CSimplePointSet& target, Map map) const
{
    const int count = source.GetCount();
    // In place, missing points are passed over and need no new mark.
    if (&source == &target)
    {
        for (int i = 0; i < count; ++i)
        {
            if (!target.IsMissing(i))
                target.SetPoint(i, map(*target.GetPoint(i)));
        }
        return;
    }
    target.Resize(count);
    for (int i = 0; i < count; ++i)
    {
        // A missing point is carried over as a mark only, so index i means the same point in both
        // sets.
        if (source.IsMissing(i))
            target.SetMissing(i, true);
        else
            target.SetPoint(i, map(*source.GetPoint(i)));
    }
}

void CRigidTransform::Transform(const CSimplePointSet& source, CSimplePointSet& target) const
{
    MapSet(source, target, [this](const Point& p) { return Apply(p); });
}

void CRigidTransform::InverseTransform(const CSimplePointSet& source, CSimplePointSet& target) const
{
    MapSet(source, target, [this](const Point& p) { return ApplyInverse(p); });
}

void CRigidTransform::TransformPoints(const std::vector<Point>& source, std::vector<Point>& target) const
{
    if (&source != &target)
        target.resize(source.size());
    // Working in place is possible because Apply returns a new point before target[i] is written.
    for (std::size_t i = 0; i < source.size(); ++i)
        target[i] = Apply(source[i]);
}

void CRigidTransform::InverseTransformPoints(const std::vector<Point>& source,
                                             std::vector<Point>& target) const
{
    if (&source != &target)
        target.resize(source.size());
    for (std::size_t i = 0; i < source.size(); ++i)
        target[i] = ApplyInverse(source[i]);
}
