#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

#include <type_traits>

namespace Toolbox
{

// A half-line: an origin followed by a direction, which need not have unit length. Layout: six T.
template <typename T> class CRay
{
public:
    CPoint<T> origin;
    CVector<T> direction;

    CRay() = default;
    CRay(const CPoint<T>& origin_, const CVector<T>& direction_) : origin(origin_), direction(direction_) {}

    bool operator==(const CRay& other) const = default;

    // origin + t * direction.
    CPoint<T> PointAt(T t) const { return origin + direction * t; }
};

static_assert(sizeof(CRay<float>) == 6 * sizeof(float));
static_assert(std::is_standard_layout_v<CRay<float>>);
static_assert(std::is_trivially_copyable_v<CRay<float>>);

} // namespace Toolbox
