#include "toolbox/FindDuplicatePoints.h"

#include "toolbox/CSimplePointSet.h"

#include <cmath>
#include <map>

namespace
{

using Point = Toolbox::CPoint<float>;

// Point order of the duplicate test: x, then y, each compared with a tolerance of 10^-7 relative to a's
// coordinate; z exactly once x and y agree.
bool LessWithTolerance(const Point& a, const Point& b)
{
    if (std::abs(a.x - b.x) > std::abs(a.x) * 1e-7f)
        return a.x < b.x;
    if (std::abs(a.y - b.y) > std::abs(a.y) * 1e-7f)
        return a.y < b.y;
    return a.z < b.z;
}

} // namespace

std::vector<std::pair<int, int>> FindDuplicatePoints(const CSimplePointSet& set)
{
    std::map<Point, int, bool (*)(const Point&, const Point&)> first(LessWithTolerance);
    std::vector<std::pair<int, int>> repeats;
    for (int i = 0; i < set.GetCount(); ++i)
    {
        const auto [at, inserted] = first.emplace(*set.GetPoint(i), i);
        if (!inserted)
            repeats.emplace_back(at->second, i);
    }
    return repeats;
}
