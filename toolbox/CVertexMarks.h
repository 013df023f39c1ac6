#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// A set of vertex indices below a fixed count with constant-time insertion, test and clearing, so that
// region growing over millions of vertices reuses one array instead of building a tree set per vertex.
class CVertexMarks
{
public:
    // An empty set over indices 0 .. count - 1.
    explicit CVertexMarks(int count = 0) : m_stamps(static_cast<std::size_t>(count > 0 ? count : 0), 0u) {}

    // Empties the set. Constant time (linear once every 2^32 calls).
    void Clear()
    {
        if (++m_generation == 0)
        {
            std::fill(m_stamps.begin(), m_stamps.end(), 0u);
            m_generation = 1;
        }
    }

    // In: index below the count.
    bool Contains(int index) const { return m_stamps[index] == m_generation; }

    // Adds index. Returns false when it was already in the set.
    bool Insert(int index)
    {
        if (Contains(index))
            return false;
        m_stamps[index] = m_generation;
        return true;
    }

private:
    std::vector<std::uint32_t> m_stamps;
    std::uint32_t m_generation = 1;
};
