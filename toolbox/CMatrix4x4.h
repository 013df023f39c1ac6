#pragma once

#include <array>
#include <type_traits>

// A 4x4 matrix of doubles in OpenGL's column order: element (row r, column c) is entry r + 4c, as
// glGetDoublev fills the model-view and projection matrices. The identity when default-constructed.
class CMatrix4x4
{
public:
    // Four doubles x, y, z, w.
    using Vector4 = std::array<double, 4>;

    CMatrix4x4();
    // values: sixteen entries in column order.
    explicit CMatrix4x4(const std::array<double, 16>& values) : m_values(values) {}

    double& At(int row, int column) { return m_values[row + 4 * column]; }
    double At(int row, int column) const { return m_values[row + 4 * column]; }

    // The sixteen entries in column order, e.g. for glGetDoublev and glLoadMatrixd.
    double* GetData() { return m_values.data(); }
    const double* GetData() const { return m_values.data(); }

    bool operator==(const CMatrix4x4& other) const = default;

    // Replaces v by this * v: component r becomes the sum over c of At(r, c) * v[c].
    void Transform(Vector4& v) const;

    // product = a * b. product may be a or b.
    static void Multiply(const CMatrix4x4& a, const CMatrix4x4& b, CMatrix4x4& product);

    // The determinant, by cofactor expansion along the first row.
    double Determinant() const;

    // adjugate = the transposed matrix of cofactors: its entry (r, c) is the cofactor of element (c, r).
    void Adjugate(CMatrix4x4& adjugate) const;

    // Replaces this by its inverse: the adjugate times the reciprocal of the determinant.
    // Returns false, leaving this unchanged, when the determinant is zero or not finite or when an entry of
    // the inverse would not be finite (the matrix is singular, holds non-finite entries or is so nearly
    // singular that its inverse overflows).
    bool Invert();

private:
    // The determinant of the 3x3 minor without row skipRow and column skipColumn.
    double Minor(int skipRow, int skipColumn) const;

    std::array<double, 16> m_values;
};

static_assert(sizeof(CMatrix4x4) == 16 * sizeof(double));
static_assert(std::is_standard_layout_v<CMatrix4x4>);
