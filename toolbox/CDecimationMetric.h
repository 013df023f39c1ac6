#pragma once

#include <algorithm>
#include <utility>
#include <vector>

// The candidate edges of a decimation run and their priority queue. Each edge (i, j) has one entry in the
// entry table, addressed by index, that holds the edge's replacement vertex (TOptimal, with a float member
// `cost`); entries are never removed, they die when their edge disappears. The queue is an indexed binary
// heap of entry indices, cheapest first and, among equal costs, lowest entry first, so that a run is
// deterministic; an entry whose vertex changes moves to its new place in the heap. Entries refused by the
// caller wait on a pending list until RequeuePending. The edge index lists, per vertex, its neighbours
// with the entry of each edge.
template <typename TOptimal> class CDecimationMetric
{
public:
    struct Entry
    {
        int i = -1;
        int j = -1;
        TOptimal vertex;
        // Place in the heap, or -1 when the entry is not queued.
        int heapPosition = -1;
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
        m_entries.push_back(Entry{i, j, vertex, -1});
        m_edgeIndex[i].emplace_back(j, index);
        m_edgeIndex[j].emplace_back(i, index);
        Push(index);
        return index;
    }

    // Replaces the vertex of a live entry and moves it to its place in the queue (queueing it when it is
    // not queued).
    void Update(int entry, const TOptimal& vertex)
    {
        m_entries[entry].vertex = vertex;
        const int position = m_entries[entry].heapPosition;
        if (position < 0)
        {
            Push(entry);
            return;
        }
        SiftUp(position);
        SiftDown(m_entries[entry].heapPosition);
    }

    // Takes the cheapest live entry off the queue.
    // Out: entry - its index; unchanged when false.
    // Returns false when the queue holds no live entry.
    bool Pop(int& entry)
    {
        while (!m_queue.empty())
        {
            const int top = m_queue.front();
            MoveTo(m_queue.back(), 0);
            m_queue.pop_back();
            m_entries[top].heapPosition = -1;
            if (!m_queue.empty())
                SiftDown(0);
            if (IsAlive(top))
            {
                entry = top;
                return true;
            }
        }
        return false;
    }

    // Puts a live entry aside until RequeuePending.
    void Defer(int entry) { m_pending.push_back(entry); }

    // Whether any entry waits for RequeuePending.
    bool HasPending() const { return !m_pending.empty(); }

    // Queues every deferred entry that is still alive and not queued again, and empties the list.
    void RequeuePending()
    {
        for (const int entry : m_pending)
        {
            if (IsAlive(entry) && m_entries[entry].heapPosition < 0)
                Push(entry);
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
                Remove(entry);
                continue;
            }
            (e.i == removed ? e.i : e.j) = kept;
            m_edgeIndex[kept].emplace_back(neighbour, entry);
            m_edgeIndex[neighbour].emplace_back(kept, entry);
        }
    }

    // Entry by index (below GetEntryCount); an entry is alive while its edge exists.
    const Entry& GetEntry(int entry) const { return m_entries[entry]; }
    std::size_t GetEntryCount() const { return m_entries.size(); }
    bool IsAlive(int entry) const
    {
        return m_entries[entry].i >= 0 && m_entries[entry].i != m_entries[entry].j;
    }

private:
    // Heap order: entry a comes before b when it costs less, or the same at a lower index.
    bool Before(int a, int b) const
    {
        const float costA = m_entries[a].vertex.cost;
        const float costB = m_entries[b].vertex.cost;
        if (costA != costB)
            return costA < costB;
        return a < b;
    }

    void MoveTo(int entry, int position)
    {
        m_queue[position] = entry;
        m_entries[entry].heapPosition = position;
    }

    void Push(int entry)
    {
        m_queue.push_back(entry);
        m_entries[entry].heapPosition = static_cast<int>(m_queue.size()) - 1;
        SiftUp(static_cast<int>(m_queue.size()) - 1);
    }

    void Remove(int entry)
    {
        const int position = m_entries[entry].heapPosition;
        if (position < 0)
            return;
        m_entries[entry].heapPosition = -1;
        const int last = m_queue.back();
        m_queue.pop_back();
        if (last == entry)
            return;
        MoveTo(last, position);
        SiftUp(position);
        SiftDown(m_entries[last].heapPosition);
    }

    void SiftUp(int position)
    {
        const int entry = m_queue[position];
        while (position > 0)
        {
            const int parent = (position - 1) / 2;
            if (!Before(entry, m_queue[parent]))
                break;
            MoveTo(m_queue[parent], position);
            position = parent;
        }
        MoveTo(entry, position);
    }

    void SiftDown(int position)
    {
        const int entry = m_queue[position];
        const int count = static_cast<int>(m_queue.size());
        while (true)
        {
            int child = 2 * position + 1;
            if (child >= count)
                break;
            if (child + 1 < count && Before(m_queue[child + 1], m_queue[child]))
                ++child;
            if (!Before(m_queue[child], entry))
                break;
            MoveTo(m_queue[child], position);
            position = child;
        }
        MoveTo(entry, position);
    }

    void EraseFrom(int vertex, int neighbour)
    {
        std::vector<std::pair<int, int>>& list = m_edgeIndex[vertex];
        const auto found = std::find_if(list.begin(), list.end(),
                                        [neighbour](const auto& pair) { return pair.first == neighbour; });
        if (found != list.end())
            list.erase(found);
    }

    std::vector<Entry> m_entries;
    std::vector<std::vector<std::pair<int, int>>> m_edgeIndex;
    std::vector<int> m_queue;
    std::vector<int> m_pending;
};
