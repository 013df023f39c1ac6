/*
 * Sorts the present points by distance from the eye, then builds one arrow for each in that order,
 * standing on the side of the point away from the centre.
 */
#include "editor/CollectTreePointLabels.h"

#include "toolbox/CSimplePointSet.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

float Distance(const Toolbox::CPoint<float>& a, const Toolbox::CPoint<float>& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

} // namespace

void CollectTreePointLabels(const CSimplePointSet& points, const Toolbox::CPoint<float>& centre,
                            const Toolbox::CPoint<float>& eye, float unit,
                            std::vector<CLabelledVector>& labels)
{
    std::vector<std::pair<float, int>> order;
    for (int i = 0; i < points.GetCount(); ++i)
    {
        if (!points.IsMissing(i))
            order.emplace_back(Distance(*points.GetPoint(i), eye), i);
    }
    // Stable, so points equally far from the eye keep their index order.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // i is the index in the point set, not the place in the sorted order: if point 2 is nearest,
    // the first label appended is s3.
    for (const auto& [distance, i] : order)
    {
        const Toolbox::CPoint<float>& p = *points.GetPoint(i);
        const float length = Distance(p, centre);
        // This default stays when the point lies on the centre, where normalising would divide by
        // zero.
        Toolbox::CVector<float> d(0, 0, 5 * unit);
        if (length > 0)
            d = Toolbox::CVector<float>((p.x - centre.x) / length * 5 * unit,
                                        (p.y - centre.y) / length * 5 * unit,
                                        (p.z - centre.z) / length * 5 * unit);
        CLabelledVector label;
        // With unit 1, d is 5 long: the arrow starts 25 off the point and ends 5 off it.
        label.position = Toolbox::CPoint<float>(p.x + 5 * d.x, p.y + 5 * d.y, p.z + 5 * d.z);
        label.direction = Toolbox::CVector<float>(-4 * d.x, -4 * d.y, -4 * d.z);
        // Named as the mesh panes name single points: s1 for the first.
        label.label = "s" + std::to_string(i + 1);
        labels.push_back(label);
    }
}
