#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

// The candidate edges of a decimation run and their priority queue. Each edge (i, j) has one entry in the
// entry table, addressed by index, that holds the cost of collapsing the edge; entries are never removed,
// they die when their edge disappears. The replacement vertex is not kept: the caller computes it again
// for the entry it takes off the queue, which saves twelve bytes per edge. The queue is an indexed binary
// heap of entry indices, cheapest first and, among equal costs, lowest entry first, so that a run is
// deterministic; an entry whose cost changes moves to its new place in the heap. Entries refused by the
// caller wait on a pending list until RequeuePending.
// The edges at a vertex form a list threaded through the entries themselves (each entry links on to the
// next edge at i and the next edge at j), so that the edge index costs one int per vertex and two per edge
// and never reallocates while edges merge.
class CDecimationMetric
{
public:
    struct Entry
    {
        int i = -1;
        int j = -1;
        // The cost of collapsing the edge.
        float cost = 0.0f;
        // Place in the heap, or -1 when the entry is not queued.
        int heapPosition = -1;
        // The next entry in the edge list of i and of j, or -1 at the end.
        int nextAtI = -1;
        int nextAtJ = -1;
    };

    // The (neighbour, entry) pairs of the edges at one vertex, in no particular order.
    class NeighbourRange
    {
    public:
        class Iterator
        {
        public:
            Iterator(const std::vector<Entry>& entries, int vertex, int entry)
                : m_entries(&entries), m_vertex(vertex), m_entry(entry)
            {
            }
            std::pair<int, int> operator*() const
            {
                const Entry& e = (*m_entries)[m_entry];
                return {e.i == m_vertex ? e.j : e.i, m_entry};
            }
            Iterator& operator++()
            {
                m_entry = NextAt((*m_entries)[m_entry], m_vertex);
                return *this;
            }
            bool operator!=(const Iterator& other) const { return m_entry != other.m_entry; }

        private:
            const std::vector<Entry>* m_entries;
            int m_vertex;
            int m_entry;
        };

        NeighbourRange(const std::vector<Entry>& entries, int vertex, int first)
            : m_entries(entries), m_vertex(vertex), m_first(first)
        {
        }
        Iterator begin() const { return Iterator(m_entries, m_vertex, m_first); }
        Iterator end() const { return Iterator(m_entries, m_vertex, -1); }

    private:
        const std::vector<Entry>& m_entries;
        int m_vertex;
        int m_first;
    };

    // Empties the table, the queue, the pending list and the edge index, and frees their memory.
    void Reset()
    {
        std::vector<Entry>().swap(m_entries);
        std::vector<int>().swap(m_firstEntry);
        std::vector<int>().swap(m_queue);
        std::vector<int>().swap(m_pending);
    }

    // Room for exactly entryCount entries; the edge index gets vertexCount slots.
    void Reserve(std::size_t entryCount, int vertexCount)
    {
        m_entries.reserve(entryCount);
        m_queue.reserve(entryCount);
        if (static_cast<int>(m_firstEntry.size()) < vertexCount)
            m_firstEntry.resize(static_cast<std::size_t>(vertexCount), -1);
    }

    // Adds the entry of edge (i, j), i != j, not yet in the index, and queues it. Returns its index.
    int Insert(int i, int j, float cost)
    {
        const int needed = std::max(i, j) + 1;
        if (static_cast<int>(m_firstEntry.size()) < needed)
            m_firstEntry.resize(static_cast<std::size_t>(needed), -1);
        const int index = static_cast<int>(m_entries.size());
        m_entries.push_back(Entry{i, j, cost, -1, m_firstEntry[i], m_firstEntry[j]});
        m_firstEntry[i] = index;
        m_firstEntry[j] = index;
        Push(index);
        return index;
    }

    // Replaces the cost of a live entry and moves it to its place in the queue (queueing it when it is not
    // queued).
    void Update(int entry, float cost)
    {
        m_entries[entry].cost = cost;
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

    // The entry of edge (a, b), or -1. Cost: the edges at a.
    int Find(int a, int b) const
    {
        if (a < 0 || a >= static_cast<int>(m_firstEntry.size()))
            return -1;
        for (const auto [neighbour, entry] : GetNeighbours(a))
        {
            if (neighbour == b)
                return entry;
        }
        return -1;
    }

    // The neighbours of vertex v with the entries of their edges. Valid until the edges at v change.
    NeighbourRange GetNeighbours(int v) const { return NeighbourRange(m_entries, v, m_firstEntry[v]); }

    // After the edge (kept, removed) collapsed: its entry dies; every other edge (removed, n) becomes
    // (kept, n), or dies when (kept, n) already exists.
    void MergeVertices(int kept, int removed)
    {
        // The neighbours of kept before the merge: the edges moved over have other neighbours each.
        std::vector<int>& keptNeighbours = m_scratch;
        keptNeighbours.clear();
        for (const auto [neighbour, entry] : GetNeighbours(kept))
            keptNeighbours.push_back(neighbour);
        int entry = m_firstEntry[removed];
        m_firstEntry[removed] = -1;
        while (entry >= 0)
        {
            Entry& e = m_entries[entry];
            const bool atI = e.i == removed;
            const int next = atI ? e.nextAtI : e.nextAtJ;
            const int neighbour = atI ? e.j : e.i;
            if (neighbour == kept ||
                std::find(keptNeighbours.begin(), keptNeighbours.end(), neighbour) != keptNeighbours.end())
            {
                Unlink(neighbour, entry);
                e.i = e.j = -1;
                Remove(entry);
            }
            else
            {
                (atI ? e.i : e.j) = kept;
                (atI ? e.nextAtI : e.nextAtJ) = m_firstEntry[kept];
                m_firstEntry[kept] = entry;
            }
            entry = next;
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
    static int NextAt(const Entry& e, int v) { return e.i == v ? e.nextAtI : e.nextAtJ; }
    static int& NextAt(Entry& e, int v) { return e.i == v ? e.nextAtI : e.nextAtJ; }

    // Takes entry out of the edge list of v, one of its ends.
    void Unlink(int v, int entry)
    {
        int* link = &m_firstEntry[v];
        while (*link != entry)
            link = &NextAt(m_entries[*link], v);
        *link = NextAt(m_entries[entry], v);
    }

    // Heap order: entry a comes before b when it costs less, or the same at a lower index.
    bool Before(int a, int b) const
    {
        const float costA = m_entries[a].cost;
        const float costB = m_entries[b].cost;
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

    std::vector<Entry> m_entries;
    // First entry of each vertex's edge list, or -1.
    std::vector<int> m_firstEntry;
    std::vector<int> m_queue;
    std::vector<int> m_pending;
    std::vector<int> m_scratch;
};
