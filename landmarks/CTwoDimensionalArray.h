#pragma once

#include "landmarks/CTwoDimensionalArrayNoInit.h"

#include <cstddef>

// A CTwoDimensionalArrayNoInit whose Allocate sets every element to zero (T{}: 0, false, the zero point).
template <typename T> class CTwoDimensionalArray : public CTwoDimensionalArrayNoInit<T>
{
public:
    // As CTwoDimensionalArrayNoInit::Allocate, then every element becomes T{} when it succeeded.
    bool Allocate(int columns, int rows) override
    {
        if (!CTwoDimensionalArrayNoInit<T>::Allocate(columns, rows))
            return false;
        const std::size_t count = static_cast<std::size_t>(this->m_columns) * this->m_rows;
        for (std::size_t i = 0; i < count; ++i)
            this->m_block[i] = T{};
        return true;
    }
};
