#pragma once

#include "fields/CHigherOrderDistanceField.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The propagation of the higher-order distance field done literally: for every empty cell, the whole list
// of fitted cells is blended (CHigherOrderDistanceField::BlendPolynomials sorts it in full). The same radius
// schedule and end as CHigherOrderDistanceField::PropagateField; the reference for its faster search.
inline void PropagateLiterally(CHigherOrderDistanceField& field)
{
    const int nx = field.GetCellCount(0), ny = field.GetCellCount(1), nz = field.GetCellCount(2);
    const int total = nx * ny * nz;
    const float* outer = field.GetOuterBox();
    const float extents[3] = {outer[1] - outer[0], outer[3] - outer[2], outer[5] - outer[4]};
    const float diagonal =
        std::sqrt(extents[0] * extents[0] + extents[1] * extents[1] + extents[2] * extents[2]);
    float radius =
        *std::min_element(extents, extents + 3) * 25.0f / static_cast<float>(std::min({nx, ny, nz}));
    std::size_t previous = 0;
    for (;;)
    {
        std::vector<const CHigherOrderDistanceField::CVolItem*> list;
        std::vector<CHigherOrderDistanceField::CVolItem*> empty;
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i)
                {
                    CHigherOrderDistanceField::CVolItem& item = field.GetItem(i, j, k);
                    if (item.polynomial.IsEmpty())
                        empty.push_back(&item);
                    else
                        list.push_back(&item);
                }
        if (list.size() >= static_cast<std::size_t>(total / 3))
            return;
        if (list.size() == previous)
        {
            if (radius >= diagonal)
                return;
            radius *= 1.5f;
        }
        else
            previous = list.size();
        for (CHigherOrderDistanceField::CVolItem* item : empty)
            item->polynomial = CHigherOrderDistanceField::BlendPolynomials(list, item->centre, radius);
    }
}
