/*
 * Divides label indices by text opacity and orders the blended ones back to front, comparing
 * squared distances because they rank the same as distances without a square root.
 */
#include "views/OrderLabelledVectors.h"

#include "toolbox/CLabelledVector.h"

#include <algorithm>
#include <cmath>
#include <utility>

CLabelDrawingOrder OrderLabelledVectors(const std::vector<CLabelledVector>& labels,
                                        const Toolbox::CPoint<float>& eye)
{
    CLabelDrawingOrder order;
    std::vector<std::pair<float, int>> translucent;
    for (int i = 0; i < static_cast<int>(labels.size()); ++i)
    {
        if (std::abs(1.0f - labels[i].textAlpha) <= 1e-7f)
            order.opaque.push_back(i);
        else
            translucent.emplace_back((labels[i].position - eye).SquaredLength(), i);
    }
    // The strict comparison in a stable sort keeps ties in list order: squared distances 4, 9, 4
    // for labels 0, 1, 2 give 1, 0, 2.
    std::stable_sort(translucent.begin(), translucent.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& entry : translucent)
        order.translucent.push_back(entry.second);
    return order;
}
