#pragma once

#include "fields/SparseGridHash.h"
#include "toolbox/CProgressPoll.h"

#include <new>

// Conversions between sparse grids. Each allocates the destination with the source's size, copies the
// source's corners and writes, through GetRef, only the cells that are set in the source; unset cells stay
// unset and the destination's default is untouched. Each asks poll (may be null) before every block of the
// source. Each answers false (destination left empty) when memory runs out or the poll asked to stop.

namespace GridConversionDetail
{
template <typename To, typename From, typename Function>
bool Map(SparseGridHash<To>& destination, const SparseGridHash<From>& source, Function&& function,
         CProgressPoll* poll)
{
    try
    {
        if (!destination.Allocate(source.GetSizeX(), source.GetSizeY(), source.GetSizeZ()))
            return false;
        destination.SetCorners(source.GetLower(), source.GetUpper());
        if (source.ForEachSetWhile([poll] { return CProgressPoll::GoOn(poll); },
                                   [&](int x, int y, int z, const From& value)
                                   { destination.GetRef(x, y, z) = function(value); }))
            return true;
    }
    catch (const std::bad_alloc&)
    {
    }
    destination.Free();
    return false;
}
} // namespace GridConversionDetail

// destination cell = function(source cell).
template <typename Function>
bool MapFloatGrid(SparseGridHash<float>& destination, const SparseGridHash<float>& source,
                  Function&& function, CProgressPoll* poll = nullptr)
{
    return GridConversionDetail::Map(destination, source, function, poll);
}

// destination cell = function(source cell), for vector cells.
template <typename Function>
bool MapVectorGrid(SparseGridHash<Toolbox::CVector<float>>& destination,
                   const SparseGridHash<Toolbox::CVector<float>>& source, Function&& function,
                   CProgressPoll* poll = nullptr)
{
    return GridConversionDetail::Map(destination, source, function, poll);
}

// Copies the three components of each set cell.
bool ConvertFixedArrayGrid(SparseGridHash<Toolbox::CVector<float>>& destination,
                           const SparseGridHash<ads::FixedArray<3, float>>& source, CProgressPoll* poll = nullptr);

// destination cell = the unit-length copy of the source cell; a zero vector stays zero.
bool NormalizeVectorGrid(const SparseGridHash<Toolbox::CVector<float>>& source,
                         SparseGridHash<Toolbox::CVector<float>>& destination, CProgressPoll* poll = nullptr);
