/*
 * Stores a table in one contiguous vector, keeping its length equal to the product of the two
 * extents.
 */
#pragma once

#include <cstddef>
#include <vector>

namespace ads
{

// A dense 2-D array whose first index runs fastest.
template <int N, typename T> class MultiArray;

// Only the two-dimensional case is defined; other values of N do not compile.
template <typename T> class MultiArray<2, T>
{
public:
    MultiArray() = default;
    MultiArray(int columns, int rows, const T& value) { resize(columns, rows, value); }

    // Discards all old contents, even when the size is unchanged; negative extents count as 0.
    void resize(int columns, int rows, const T& value)
    {
        m_extents[0] = columns > 0 ? columns : 0;
        m_extents[1] = rows > 0 ? rows : 0;
        m_data.assign(static_cast<std::size_t>(m_extents[0]) * m_extents[1], value);
    }
    void fill(const T& value) { m_data.assign(m_data.size(), value); }
    void clear()
    {
        m_data.clear();
        m_extents[0] = m_extents[1] = 0;
    }

    // With 4 columns, (1, 2) is element 2 * 4 + 1 = 9. Indices are not checked, and the cast keeps
    // the product out of int range limits.
    T& operator()(int i, int j) { return m_data[static_cast<std::size_t>(j) * m_extents[0] + i]; }
    const T& operator()(int i, int j) const { return m_data[static_cast<std::size_t>(j) * m_extents[0] + i]; }

    int extent(int axis) const { return m_extents[axis]; }
    std::size_t size() const { return m_data.size(); }
    bool empty() const { return m_data.empty(); }
    const std::vector<T>& data() const { return m_data; }

private:
    int m_extents[2] = {0, 0};
    std::vector<T> m_data;
};

} // namespace ads
