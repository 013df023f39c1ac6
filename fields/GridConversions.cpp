/*
 * Two cell-by-cell conversions to float vector grids, each passing a small function to the shared
 * mapping, which handles allocation, polling and failure.
 */
#include "fields/GridConversions.h"

bool ConvertFixedArrayGrid(SparseGridHash<Toolbox::CVector<float>>& destination,
                           const SparseGridHash<ads::FixedArray<3, float>>& source, CProgressPoll* poll)
{
    return GridConversionDetail::Map(
        destination, source,
        [](const ads::FixedArray<3, float>& v) { return Toolbox::CVector<float>(v[0], v[1], v[2]); }, poll);
}

bool NormalizeVectorGrid(const SparseGridHash<Toolbox::CVector<float>>& source,
                         SparseGridHash<Toolbox::CVector<float>>& destination, CProgressPoll* poll)
{
    return MapVectorGrid(
        destination, source,
        [](Toolbox::CVector<float> v)
        {
            // v is a copy, so normalizing it in place leaves the source cell as it was.
            v.Normalize();
            return v;
        },
        poll);
}
