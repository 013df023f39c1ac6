/*
 * Manages the heap array behind a matrix of doubles. Allocate obtains the memory and sets the
 * dimensions but frees nothing, so it may be called only while the matrix holds no elements. With
 * a product of 0 the data stays null, though one dimension may be non-zero.
 */
#include "morphometrics/CDenseMatrix.h"

#include "platform/CComError.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

CDenseMatrix::CDenseMatrix(std::uint32_t rows, std::uint32_t cols)
{
    Allocate(rows, cols);
}

CDenseMatrix::CDenseMatrix(const CDenseMatrix& other)
{
    Allocate(other.m_rows, other.m_cols);
    if (m_data)
        std::copy(other.m_data, other.m_data + std::size_t(m_rows) * m_cols, m_data);
}

// Leaves the source 0 x 0, so its destructor frees nothing.
CDenseMatrix::CDenseMatrix(CDenseMatrix&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_rows(std::exchange(other.m_rows, 0)),
      m_cols(std::exchange(other.m_cols, 0))
{
}

// The parameter is already a copy or a moved value, so a failing copy throws before this matrix
// changes. The swap hands the old elements to it, and its destructor frees them.
CDenseMatrix& CDenseMatrix::operator=(CDenseMatrix other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_rows, other.m_rows);
    std::swap(m_cols, other.m_cols);
    return *this;
}

CDenseMatrix::~CDenseMatrix()
{
    delete[] m_data;
}

void CDenseMatrix::Resize(std::uint32_t rows, std::uint32_t cols, double fill)
{
    delete[] m_data;
    // Cleared before Allocate, which may throw; otherwise the destructor would free the old array
    // again.
    m_data = nullptr;
    m_rows = 0;
    m_cols = 0;
    Allocate(rows, cols);
    if (m_data)
        std::fill(m_data, m_data + std::size_t(m_rows) * m_cols, fill);
}

double& CDenseMatrix::At(std::uint32_t r, std::uint32_t c)
{
    CheckIndex(r, c);
    return m_data[std::size_t(r) * m_cols + c];
}

double CDenseMatrix::At(std::uint32_t r, std::uint32_t c) const
{
    CheckIndex(r, c);
    return m_data[std::size_t(r) * m_cols + c];
}

void CDenseMatrix::Allocate(std::uint32_t rows, std::uint32_t cols)
{
    const std::size_t count = std::size_t(rows) * cols;
    // Keeps the size in bytes from overflowing std::size_t.
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(double))
        throw Platform::CComError(Platform::kEOutOfMemory);
    if (count != 0)
    {
        m_data = new (std::nothrow) double[count];
        if (!m_data)
            throw Platform::CComError(Platform::kEOutOfMemory);
    }
    m_rows = rows;
    m_cols = cols;
}

void CDenseMatrix::CheckIndex(std::uint32_t r, std::uint32_t c) const
{
    if (r >= m_rows || c >= m_cols)
        throw Platform::CComError(Platform::kEInvalidArg);
}
