/*
 * Builds the numbered arrows that stand around a base plane, pushing each one outward along the
 * line from the mean of the corners through its corner.
 */
#include "editor/CollectBasePlaneCornerLabels.h"

#include <string>

void CollectBasePlaneCornerLabels(const CBasePlane::CCorners& corners, float unit,
                                  std::vector<CLabelledVector>& labels)
{
    Toolbox::CVector<float> sum(0, 0, 0);
    for (const Toolbox::CPoint<float>& c : corners)
        sum = sum + Toolbox::CVector<float>(c.x, c.y, c.z);
    const Toolbox::CPoint<float> centre(sum.x / 4, sum.y / 4, sum.z / 4);
    for (std::size_t k = 0; k < corners.size(); ++k)
    {
        Toolbox::CVector<float> out = corners[k] - centre;
        const float length = out.Length();
        // Written as a negation so that a NaN length is skipped too, not just a zero one.
        if (!(length > 0.0f))
            continue;
        out = out * (unit / length);
        CLabelledVector label;
        // With unit 2 the arrow starts 6 off the corner, runs back 4 and ends 2 off it.
        label.position = corners[k] + out * 3.0f;
        label.direction = out * -2.0f;
        label.label = std::to_string(k + 1);
        labels.push_back(label);
    }
}
