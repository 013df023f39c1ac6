#pragma once

#include <gsl/gsl_matrix.h>

#include <cstddef>

// A dense double matrix for large solves, in memory the kernel is asked to back with huge pages: filling a
// fresh 100 MB matrix then takes a few hundred page faults instead of tens of thousands.
class CHugePageMatrix
{
public:
    // rows x columns, zeroed; IsValid() is false when the memory could not be had.
    CHugePageMatrix(std::size_t rows, std::size_t columns);
    ~CHugePageMatrix();
    CHugePageMatrix(const CHugePageMatrix&) = delete;
    CHugePageMatrix& operator=(const CHugePageMatrix&) = delete;

    bool IsValid() const { return m_data != nullptr; }
    // The matrix (row-major, row stride = columns); valid while this object lives and IsValid().
    gsl_matrix& Get() { return m_view.matrix; }

private:
    double* m_data = nullptr;
    std::size_t m_bytes = 0;
    gsl_matrix_view m_view{};
};
