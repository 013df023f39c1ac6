#pragma once

#include <cstdint>

// A row-major dense double matrix that owns its elements: element (r, c) at index r * cols + c. Its
// element access is checked. Throws Platform::CComError with kEOutOfMemory when an allocation yields
// nothing and with kEInvalidArg for an element index outside the matrix.
class CDenseMatrix
{
public:
    // 0 x 0 without elements.
    CDenseMatrix() = default;

    // rows x cols uninitialised elements. In: rows, cols >= 1.
    CDenseMatrix(std::uint32_t rows, std::uint32_t cols);

    CDenseMatrix(const CDenseMatrix& other);
    CDenseMatrix(CDenseMatrix&& other) noexcept;
    CDenseMatrix& operator=(CDenseMatrix other) noexcept;
    ~CDenseMatrix();

    // Frees the elements, then allocates rows * cols elements set to fill; none when the product is 0.
    void Resize(std::uint32_t rows, std::uint32_t cols, double fill);

    std::uint32_t GetRows() const { return m_rows; }
    std::uint32_t GetCols() const { return m_cols; }

    // Element (r, c); throws kEInvalidArg unless r < rows and c < cols.
    double& At(std::uint32_t r, std::uint32_t c);
    double At(std::uint32_t r, std::uint32_t c) const;

    // The rows * cols elements, row by row; null when there are none.
    double* Data() { return m_data; }
    const double* Data() const { return m_data; }

private:
    void Allocate(std::uint32_t rows, std::uint32_t cols);
    void CheckIndex(std::uint32_t r, std::uint32_t c) const;

    double* m_data = nullptr;
    std::uint32_t m_rows = 0;
    std::uint32_t m_cols = 0;
};
