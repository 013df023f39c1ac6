#pragma once

#include "pluginapi/Vector.h"

#include <cstdint>

// The number of elements a host vector may be read at: its count, or 0 for a null vector, null data or
// a negative count.
template <typename T> std::int32_t RecordCount(const TessorelPlugin::Vector<T>* vector)
{
    if (vector == nullptr || vector->data == nullptr || vector->count < 0)
        return 0;
    return vector->count;
}
