#include "toolbox/PointKey.h"

#include "toolbox/GeometryUtilities.h"

#include <cmath>

namespace
{

// The low 32 bits of product truncated toward zero to a 64-bit integer; values outside the 64-bit range
// (infinities included) saturate at its ends. product is not a NaN.
std::uint32_t TruncatedLow32(double product)
{
    constexpr double kTwoTo63 = 9223372036854775808.0;
    std::int64_t value;
    if (product >= kTwoTo63)
        value = INT64_MAX;
    else if (product <= -kTwoTo63)
        value = INT64_MIN;
    else
        value = static_cast<std::int64_t>(product);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value));
}

} // namespace

std::uint32_t PointKey::Bucket(const Toolbox::CPoint<float>& point, std::uint32_t bucketCount)
{
    if (!CanEqual(point))
        return 0;
    const std::uint32_t hx = TruncatedLow32(static_cast<double>(point.x) * 103177.0);
    const std::uint32_t hy = TruncatedLow32(static_cast<double>(point.y) * 102797.0);
    const std::uint32_t hz = TruncatedLow32(static_cast<double>(point.z) * 101869.0);
    return (hx ^ hy ^ hz) % bucketCount;
}

bool PointKey::Equals(const Toolbox::CPoint<float>& stored, const Toolbox::CPoint<float>& probe)
{
    return IsNearlyEqual(stored.x, probe.x) && IsNearlyEqual(stored.y, probe.y) &&
           IsNearlyEqual(stored.z, probe.z);
}

bool PointKey::CanEqual(const Toolbox::CPoint<float>& probe)
{
    return !std::isnan(probe.x) && !std::isnan(probe.y) && !std::isnan(probe.z);
}
