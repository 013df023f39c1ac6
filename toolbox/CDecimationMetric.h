#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// The candidate edges of a decimation run and their priority queue. Each edge (i, j) has one entry in the
// entry table, addressed by index, that holds the edge's replacement vertex (TOptimal, with a float member
// `cost`); entries are never removed, they die when their edge disappears. The queue is a binary heap of
// (cost, entry, stamp) items, cheapest first and, among equal costs, lowest entry first, so that a run is
// deterministic. Changing an entry's vertex raises its stamp and pushes a new item; items whose stamp is
// old are skipped when they come to the top. Entries refused by the caller wait on a pending list until
// RequeuePending. The edge index lists, per vertex, its neighbours with the entry of each edge.
template <typename TOptimal> class CDecimationMetric
{
public:
    struct Entry
    {
        int i = -1;
        int j = -1;
        TOptimal vertex;
        std::uint32_t stamp = 0;
    };

    // Empties the table, the queue, the pending list and the edge index.
    void Reset()
    {
        m_entries.clear();
        m_queue.clear();
        m_pending.clear();
        m_edgeIndex.clear();
    }

    // Room for entryCount entries; the edge index gets vertexCount slots.
    void Reserve(std::size_t entryCount, int vertexCount)
    {
        m_entries.reserve(entryCount);
        m_queue.reserve(entryCount);
        if (static_cast<int>(m_edgeIndex.size()) < vertexCount)
            m_edgeIndex.resize(static_cast<std::size_t>(vertexCount));
    }

    // Adds the entry of edge (i, j), i != j, not yet in the index, and queues it. Returns its index.
    int Insert(int i, int j, const TOptimal& vertex)
    {
        const int needed = std::max(i, j) + 1;
        if (static_cast<int>(m_edgeIndex.size()) < needed)
            m_edgeIndex.resize(static_cast<std::size_t>(needed));
        const int index = static_cast<int>(m_entries.size());
        m_entries.push_back(Entry{i, j, vertex, 0});
        m_edgeIndex[i].emplace_back(j, index);
        m_edgeIndex[j].emplace_back(i, index);
        Push(index);
        return index;
    }

    // Replaces the vertex of a live entry and queues it under a new stamp.
    void Update(int entry, const TOptimal& vertex)
    {
        m_entries[entry].vertex = vertex;
        ++m_entries[entry].stamp;
        Push(entry);
    }

    // Takes the cheapest current item of a live entry off the queue.
    // Out: entry - its index; unchanged when false.
    // Returns false when the queue holds no current item.
    bool Pop(int& entry)
    {
        while (!m_queue.empty())
        {
            std::pop_heap(m_queue.begin(), m_queue.end(), Later);
            const Item item = m_queue.back();
            m_queue.pop_back();
            const Entry& candidate = m_entries[item.entry];
            if (candidate.stamp == item.stamp && IsAlive(item.entry))
            {
                entry = item.entry;
                return true;
            }
        }
        return false;
    }

    // Puts a live entry aside until RequeuePending.
    void Defer(int entry) { m_pending.push_back(entry); }

    bool HasPending() const { return !m_pending.empty(); }

    // Queues every deferred entry that is still alive again (under a new stamp) and empties the list.
    void RequeuePending()
    {
        for (const int entry : m_pending)
        {
            if (IsAlive(entry))
            {
                ++m_entries[entry].stamp;
                Push(entry);
            }
        }
        m_pending.clear();
    }

    // The entry of edge (a, b), or -1.
    int Find(int a, int b) const
    {
        if (a < 0 || a >= static_cast<int>(m_edgeIndex.size()))
            return -1;
        for (const auto& [neighbour, entry] : m_edgeIndex[a])
        {
            if (neighbour == b)
                return entry;
        }
        return -1;
    }

    // The neighbours of vertex v with the entries of their edges.
    const std::vector<std::pair<int, int>>& GetNeighbours(int v) const { return m_edgeIndex[v]; }

    // After the edge (kept, removed) collapsed: its entry dies; every other edge (removed, n) becomes
    // (kept, n), or dies when (kept, n) already exists.
    void MergeVertices(int kept, int removed)
    {
        std::vector<std::pair<int, int>> moved;
        moved.swap(m_edgeIndex[removed]);
        for (const auto& [neighbour, entry] : moved)
        {
            EraseFrom(neighbour, removed);
            Entry& e = m_entries[entry];
            if (neighbour == kept || Find(kept, neighbour) >= 0)
            {
                e.i = e.j = -1;
                continue;
            }
            (e.i == removed ? e.i : e.j) = kept;
            m_edgeIndex[kept].emplace_back(neighbour, entry);
            m_edgeIndex[neighbour].emplace_back(kept, entry);
        }
    }

    const Entry& GetEntry(int entry) const { return m_entries[entry]; }
    std::size_t GetEntryCount() const { return m_entries.size(); }
    bool IsAlive(int entry) const { return m_entries[entry].i >= 0 && m_entries[entry].i != m_entries[entry].j; }

private:
    struct Item
    {
        float cost;
        int entry;
        std::uint32_t stamp;
    };

    // Heap order: an item is below another when it costs more (or the same at a higher entry index).
    static bool Later(const Item& a, const Item& b)
    {
        if (a.cost != b.cost)
            return a.cost > b.cost;
        return a.entry > b.entry;
    }

    void Push(int entry)
    {
        const Entry& e = m_entries[entry];
        m_queue.push_back(Item{e.vertex.cost, entry, e.stamp});
        std::push_heap(m_queue.begin(), m_queue.end(), Later);
    }

    void EraseFrom(int vertex, int neighbour)
    {
        std::vector<std::pair<int, int>>& list = m_edgeIndex[vertex];
        const auto found =
            std::find_if(list.begin(), list.end(), [neighbour](const auto& pair) { return pair.first == neighbour; });
        if (found != list.end())
            list.erase(found);
    }

    std::vector<Entry> m_entries;
    std::vector<std::vector<std::pair<int, int>>> m_edgeIndex;
    std::vector<Item> m_queue;
    std::vector<int> m_pending;
};
