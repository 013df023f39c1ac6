#pragma once

#include <cassert>
#include <map>
#include <memory>
#include <vector>

// A symmetric table of values attached to vertex pairs (edges), with one slot per vertex: slot a holds,
// when it has any edge, an ordered map from each neighbour b to the edge's value. The value of an edge is
// owned by the table and shared by both of its entries (the map of a under key b and the map of b under
// key a). Decimation marks and counts edges with it. Not copyable.
template <typename T> class CEdgeTable
{
public:
    // vertexCount slots without edges; new edges start as defaultValue.
    explicit CEdgeTable(int vertexCount = 0, const T& defaultValue = T())
        : m_slots(static_cast<std::size_t>(vertexCount > 0 ? vertexCount : 0)), m_default(defaultValue)
    {
    }
    ~CEdgeTable() { Clear(); }
    CEdgeTable(const CEdgeTable&) = delete;
    CEdgeTable& operator=(const CEdgeTable&) = delete;

    // The number of slots.
    int GetCount() const { return static_cast<int>(m_slots.size()); }

    // Grows the slot count to count, keeping every edge. Returns false when count is below the count.
    bool EnsureSize(int count)
    {
        if (count < GetCount())
            return false;
        m_slots.resize(static_cast<std::size_t>(count));
        return true;
    }

    void SetDefault(const T& value) { m_default = value; }

    // Deletes every edge of vertex a (its values and the mirror entries in its neighbours' maps) and frees
    // its map; nothing when a has none. Cost: a's edges times log of the neighbours' map sizes.
    void ClearVertex(int a)
    {
        std::unique_ptr<Map>& slot = m_slots[a];
        if (!slot)
            return;
        for (auto& [b, value] : *slot)
        {
            if (b != a && m_slots[b])
                m_slots[b]->erase(a);
            delete value;
        }
        slot.reset();
    }

    // Deletes every edge, then sets the slot count to 0.
    void Clear()
    {
        for (int a = 0; a < GetCount(); ++a)
            ClearVertex(a);
        m_slots.clear();
    }

    // The value of edge (a, b), created as the default value (in both maps) when absent. a == b is allowed
    // and entered once. In: a, b below the count. Cost: log of the map sizes.
    T& GetOrCreate(int a, int b)
    {
        assert(a >= 0 && a < GetCount() && b >= 0 && b < GetCount() && "edge vertex outside the table");
        const int high = a > b ? a : b;
        const int low = a > b ? b : a;
        Map& highMap = MapOf(high);
        Map& lowMap = MapOf(low);
        const auto found = highMap.find(low);
        if (found != highMap.end())
            return *found->second;
        auto value = std::make_unique<T>(m_default);
        T* raw = value.get();
        highMap.emplace(low, raw);
        if (high != low)
        {
            try
            {
                lowMap.emplace(high, raw);
            }
            catch (...)
            {
                highMap.erase(low);
                throw;
            }
        }
        value.release();
        return *raw;
    }

    // The same as GetOrCreate.
    T& At(int a, int b) { return GetOrCreate(a, b); }

    // Deletes edge (a, b) and both its entries, and frees a map that becomes empty; nothing when absent.
    void Erase(int a, int b)
    {
        if (!m_slots[a])
            return;
        const auto found = m_slots[a]->find(b);
        if (found == m_slots[a]->end())
            return;
        delete found->second;
        m_slots[a]->erase(found);
        if (b != a && m_slots[b])
            m_slots[b]->erase(a);
        FreeIfEmpty(a);
        FreeIfEmpty(b);
    }

    // Out: neighbours - emptied, then the neighbours of a in ascending order.
    // Returns true, also when a has no edge.
    bool GetNeighbours(int a, std::vector<int>& neighbours) const
    {
        neighbours.clear();
        if (const Map* map = m_slots[a].get())
        {
            neighbours.reserve(map->size());
            for (const auto& entry : *map)
                neighbours.push_back(entry.first);
        }
        return true;
    }

private:
    using Map = std::map<int, T*>;

    Map& MapOf(int a)
    {
        if (!m_slots[a])
            m_slots[a] = std::make_unique<Map>();
        return *m_slots[a];
    }

    void FreeIfEmpty(int a)
    {
        if (m_slots[a] && m_slots[a]->empty())
            m_slots[a].reset();
    }

    std::vector<std::unique_ptr<Map>> m_slots;
    T m_default;
};
