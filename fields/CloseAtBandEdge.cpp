#include "fields/CloseAtBandEdge.h"

#include "fields/RunInParts.h"
#include "toolbox/CProgressPoll.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

namespace
{

constexpr std::uint64_t kMaxNodes = std::uint64_t{1} << 31;

// The lattice as bit maps: set nodes, and unset nodes joined to the border through unset nodes. The lattice
// is also cut into blocks of kBlock^3 nodes: a block without a set node is one region of unset nodes, so the
// floods take it as a whole (one mark, its faces' neighbours visited) instead of node by node; the nodes they
// reach are the same as a flood node by node would reach, and so are the set nodes met beside them.
class NodeMap
{
public:
    static constexpr int kBlock = 8;

    NodeMap(int nx, int ny, int nz)
        : m_n{nx, ny, nz}, m_b{Blocks(nx), Blocks(ny), Blocks(nz)}, m_set(Count()), m_outside(Count()),
          m_blockHasSet(BlockCount()), m_blockOutside(BlockCount()), m_blockReached(BlockCount())
    {
    }

    std::uint64_t Count() const { return Volume(m_n); }
    std::uint64_t Index(int x, int y, int z) const { return Linear(m_n, x, y, z); }
    bool Inside(int x, int y, int z) const
    {
        return x >= 0 && y >= 0 && z >= 0 && x < m_n[0] && y < m_n[1] && z < m_n[2];
    }
    void MarkSet(int x, int y, int z)
    {
        m_set[Index(x, y, z)] = true;
        m_blockHasSet[BlockOf(x, y, z)] = true;
    }
    bool IsSet(int x, int y, int z) const { return m_set[Index(x, y, z)]; }
    bool IsOutside(int x, int y, int z) const
    {
        return m_blockOutside[BlockOf(x, y, z)] || m_outside[Index(x, y, z)];
    }

    // Breadth-first from every unset border node through unset nodes across faces. False when the poll
    // asked to stop.
    bool FloodOutside(CProgressPoll* poll)
    {
        Queue queue;
        for (int z = 0; z < m_n[2]; ++z)
            for (int y = 0; y < m_n[1]; ++y)
            {
                const bool wholeRow = z == 0 || y == 0 || z == m_n[2] - 1 || y == m_n[1] - 1;
                for (int x = 0; x < m_n[0]; x += wholeRow ? 1 : std::max(1, m_n[0] - 1))
                    Visit(m_outside, m_blockOutside, queue, x, y, z);
            }
        return Flood(m_outside, m_blockOutside, queue, poll, [](int, int, int) {});
    }

    // Breadth-first from the unset node (x, y, z), not outside and not yet reached, through such nodes
    // across faces: a region the band encloses. Each set node met beside an unset node of it is given to
    // beside, once per such pair. False when the poll asked to stop.
    template <typename Beside> bool FloodEnclosed(int x, int y, int z, CProgressPoll* poll, Beside&& beside)
    {
        Queue queue;
        Visit(m_reached, m_blockReached, queue, x, y, z);
        return Flood(m_reached, m_blockReached, queue, poll, beside);
    }
    bool IsReached(int x, int y, int z) const
    {
        return m_blockReached[BlockOf(x, y, z)] || m_reached[Index(x, y, z)];
    }

    // Marks the enclosed region of (x, y, z) outside (it lies in a hollow of the shape, not in its body).
    bool MarkOutside(int x, int y, int z, CProgressPoll* poll)
    {
        Queue queue;
        Visit(m_outside, m_blockOutside, queue, x, y, z);
        return Flood(m_outside, m_blockOutside, queue, poll, [](int, int, int) {});
    }

private:
    static constexpr int kFaces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // A node (x, y, z), or a whole empty block when the fourth entry is 1 (the first three its block's
    // coordinates).
    using Queue = std::deque<std::array<int, 4>>;

    static int Blocks(int n) { return (n + kBlock - 1) / kBlock; }
    // The number of entries of an extent, and the entry of (x, y, z) in it, x fastest.
    static std::uint64_t Volume(const int (&n)[3])
    {
        return static_cast<std::uint64_t>(n[0]) * static_cast<std::uint64_t>(n[1]) *
               static_cast<std::uint64_t>(n[2]);
    }
    static std::uint64_t Linear(const int (&n)[3], int x, int y, int z)
    {
        return (static_cast<std::uint64_t>(z) * static_cast<std::uint64_t>(n[1]) +
                static_cast<std::uint64_t>(y)) *
                   static_cast<std::uint64_t>(n[0]) +
               static_cast<std::uint64_t>(x);
    }
    std::uint64_t BlockCount() const { return Volume(m_b); }
    std::uint64_t BlockIndex(int bx, int by, int bz) const { return Linear(m_b, bx, by, bz); }
    std::uint64_t BlockOf(int x, int y, int z) const
    {
        return BlockIndex(x / kBlock, y / kBlock, z / kBlock);
    }

    bool Marked(const std::vector<bool>& marks, const std::vector<bool>& blockMarks, int x, int y,
                int z) const
    {
        const std::uint64_t b = BlockOf(x, y, z), i = Index(x, y, z);
        return m_set[i] || m_blockOutside[b] || m_outside[i] || blockMarks[b] || marks[i];
    }

    void Visit(std::vector<bool>& marks, std::vector<bool>& blockMarks, Queue& queue, int x, int y, int z)
    {
        if (Marked(marks, blockMarks, x, y, z))
            return;
        const std::uint64_t b = BlockOf(x, y, z);
        if (!m_blockHasSet[b])
        {
            blockMarks[b] = true;
            queue.push_back({x / kBlock, y / kBlock, z / kBlock, 1});
            return;
        }
        marks[Index(x, y, z)] = true;
        queue.push_back({x, y, z, 0});
    }

    // The neighbour (x + f) of an unset node (x) of the region: given to beside when set, else visited.
    template <typename Beside>
    void Step(std::vector<bool>& marks, std::vector<bool>& blockMarks, Queue& queue, Beside& beside, int x,
              int y, int z)
    {
        if (!Inside(x, y, z))
            return;
        if (m_set[Index(x, y, z)])
            beside(x, y, z);
        else
            Visit(marks, blockMarks, queue, x, y, z);
    }

    // The face neighbours outside the empty block (bx, by, bz) of its nodes inside the lattice; the
    // neighbours within it are its own unset nodes.
    template <typename Beside>
    void StepOutOfBlock(std::vector<bool>& marks, std::vector<bool>& blockMarks, Queue& queue, Beside& beside,
                        int bx, int by, int bz)
    {
        const int lo[3] = {bx * kBlock, by * kBlock, bz * kBlock};
        const int hi[3] = {std::min(lo[0] + kBlock, m_n[0]) - 1, std::min(lo[1] + kBlock, m_n[1]) - 1,
                           std::min(lo[2] + kBlock, m_n[2]) - 1};
        for (int axis = 0; axis < 3; ++axis)
        {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int side = 0; side < 2; ++side)
            {
                int p[3];
                p[axis] = side ? hi[axis] + 1 : lo[axis] - 1;
                for (p[u] = lo[u]; p[u] <= hi[u]; ++p[u])
                    for (p[v] = lo[v]; p[v] <= hi[v]; ++p[v])
                        Step(marks, blockMarks, queue, beside, p[0], p[1], p[2]);
            }
        }
    }

    template <typename Beside>
    bool Flood(std::vector<bool>& marks, std::vector<bool>& blockMarks, Queue& queue, CProgressPoll* poll,
               Beside&& beside)
    {
        constexpr std::uint64_t kBetweenPolls = 0x10000; // nodes; a block's faces count as a few hundred
        for (std::uint64_t visited = 0, nextPoll = 0; !queue.empty();)
        {
            if (visited >= nextPoll)
            {
                if (!CProgressPoll::GoOn(poll))
                    return false;
                nextPoll = visited + kBetweenPolls;
            }
            const auto [x, y, z, block] = queue.front();
            queue.pop_front();
            if (block)
            {
                StepOutOfBlock(marks, blockMarks, queue, beside, x, y, z);
                visited += 6 * kBlock * kBlock;
                continue;
            }
            ++visited;
            for (const auto& f : kFaces)
                Step(marks, blockMarks, queue, beside, x + f[0], y + f[1], z + f[2]);
        }
        return true;
    }

    int m_n[3];
    int m_b[3];
    std::vector<bool> m_set;
    std::vector<bool> m_outside;
    std::vector<bool> m_reached{std::vector<bool>(Count())};
    std::vector<bool> m_blockHasSet; // a bit per block: a set node lies in it
    std::vector<bool> m_blockOutside;
    std::vector<bool> m_blockReached;
};

// What one range of blocks gathers, kept on a cache line of its own so that ranges on different threads do
// not share one.
template <typename T> struct alignas(64) PerRange
{
    T value{};
};

void Say(std::ostream* log, const char* text)
{
    if (log)
        *log << text << "\n";
}

} // namespace

bool CloseAtBandEdge(SparseGridHashWithDefault<float>& field, std::ostream* log, CProgressPoll* poll,
                     int threadCount)
{
    const int nx = field.GetSizeX(), ny = field.GetSizeY(), nz = field.GetSizeZ();
    if (nx <= 0 || ny <= 0 || nz <= 0 ||
        static_cast<std::uint64_t>(nx) * static_cast<std::uint64_t>(ny) * static_cast<std::uint64_t>(nz) >
            kMaxNodes)
    {
        Say(log, "The band's edge is left open: the lattice is empty or too large to map.");
        return false;
    }
    NodeMap map(nx, ny, nz);
    float largest = 0;
    bool any = false;
    field.ForEachSet(
        [&](int x, int y, int z, float value)
        {
            map.MarkSet(x, y, z);
            largest = std::max(largest, std::fabs(value));
            any = true;
        });
    if (!any || !(largest > 0))
        return false;
    if (!map.FloodOutside(poll))
        return false;
    // The passes over the set nodes below run on the threads by ranges of blocks, reading the map only.
    const std::vector<long long> bounds = SplitPresentBlocks(field, 4 * ResolveThreadCount(threadCount));
    const std::size_t ranges = bounds.size() - 1;
    // The outer edge of the band: the sign its nodes carry is the outside's.
    constexpr int kFaces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<PerRange<std::array<long long, 2>>> signs(ranges); // positive, negative
    if (!ForEachSetInRanges(field, bounds, threadCount, poll,
                            [&](int range, int x, int y, int z, float value)
                            {
                                for (const auto& f : kFaces)
                                    if (map.Inside(x + f[0], y + f[1], z + f[2]) &&
                                        map.IsOutside(x + f[0], y + f[1], z + f[2]))
                                    {
                                        auto& [p, n] = signs[static_cast<std::size_t>(range)].value;
                                        p += value > 0 ? 1 : 0;
                                        n += value < 0 ? 1 : 0;
                                        return;
                                    }
                            }))
        return false;
    long long positive = 0, negative = 0;
    for (const auto& range : signs)
        positive += range.value[0], negative += range.value[1];
    if (positive == 0 && negative == 0)
    {
        Say(log, "The band's edge is left open: no set node borders the outside.");
        return false;
    }
    const float outside = positive >= negative ? largest : -largest;
    // A region the band encloses lies in the shape's body or in a hollow of it (a cavity wider than the
    // band): it takes the side most set nodes around it carry, so that a cavity stays hollow.
    // The set nodes beside an unset node that is not outside, in ForEachSet's order, found on the threads;
    // the floods from them then run in that order.
    const auto besideEnclosed = [&](int x, int y, int z, int face)
    {
        const int ux = x + kFaces[face][0], uy = y + kFaces[face][1], uz = z + kFaces[face][2];
        return map.Inside(ux, uy, uz) && !map.IsSet(ux, uy, uz) && !map.IsOutside(ux, uy, uz) &&
               !map.IsReached(ux, uy, uz);
    };
    std::vector<PerRange<std::vector<std::array<int, 3>>>> found(ranges);
    if (!ForEachSetInRanges(field, bounds, threadCount, poll,
                            [&](int range, int x, int y, int z, float)
                            {
                                for (int face = 0; face < 6; ++face)
                                    if (besideEnclosed(x, y, z, face))
                                    {
                                        found[static_cast<std::size_t>(range)].value.push_back({x, y, z});
                                        return;
                                    }
                            }))
        return false;
    bool stopped = false;
    for (const auto& nodes : found)
        for (const auto& [x, y, z] : nodes.value)
            for (int face = 0; face < 6 && !stopped; ++face)
            {
                if (!besideEnclosed(x, y, z, face))
                    continue;
                const int ux = x + kFaces[face][0], uy = y + kFaces[face][1], uz = z + kFaces[face][2];
                long long outer = 0, inner = 0;
                stopped = !map.FloodEnclosed(ux, uy, uz, poll,
                                             [&](int sx, int sy, int sz)
                                             {
                                                 const float value = field.Get(sx, sy, sz);
                                                 outer += (value > 0) == (outside > 0) && value != 0 ? 1 : 0;
                                                 inner += (value > 0) != (outside > 0) && value != 0 ? 1 : 0;
                                             });
                if (!stopped && outer > inner)
                    stopped = !map.MarkOutside(ux, uy, uz, poll);
            }
    std::vector<PerRange<std::vector<std::array<int, 3>>>>().swap(found);
    if (stopped)
        return false;
    // The unset nodes among the 26 around a set node, each listed once (by the first range to claim its bit).
    std::vector<std::atomic<std::uint64_t>> listed((map.Count() + 63) / 64);
    std::vector<PerRange<std::vector<std::array<int, 3>>>> rims(ranges);
    if (!ForEachSetInRanges(
            field, bounds, threadCount, poll,
            [&](int range, int x, int y, int z, float)
            {
                for (int dz = -1; dz <= 1; ++dz)
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                        {
                            if (!map.Inside(x + dx, y + dy, z + dz) || map.IsSet(x + dx, y + dy, z + dz))
                                continue;
                            const std::uint64_t i = map.Index(x + dx, y + dy, z + dz);
                            const std::uint64_t bit = std::uint64_t{1} << (i & 63);
                            if (!(listed[i >> 6].fetch_or(bit, std::memory_order_relaxed) & bit))
                                rims[static_cast<std::size_t>(range)].value.push_back(
                                    {x + dx, y + dy, z + dz});
                        }
            }))
        return false;
    std::size_t added = 0;
    for (const auto& rim : rims)
    {
        for (const auto& [x, y, z] : rim.value)
            field.GetRef(x, y, z) = map.IsOutside(x, y, z) ? outside : -outside;
        added += rim.value.size();
    }
    if (log)
        *log << "Closed at the band's edge: " << added << " nodes set beside the band.\n";
    return true;
}
