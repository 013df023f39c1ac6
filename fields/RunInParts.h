#pragma once

#include "fields/FieldsInOrder.h"
#include "fields/SparseGridHash.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <new>
#include <vector>

class CProgressPoll;

// What a part of RunInParts asks, as often as it likes (a load of a flag), whether to go on.
class CPartsGoOn
{
public:
    // False once the calling thread's poll asked to stop; when the parts run on the calling thread, the poll
    // is asked here.
    bool operator()() const;
    // The flag that operator() reads when the parts run on threads (null when they run on the calling
    // thread), and the poll it asks when they run on the calling thread (null on threads): for work that
    // asks a flag and a poll itself.
    const std::atomic<bool>* Stop() const { return m_stop; }
    CProgressPoll* Poll() const { return m_poll; }

private:
    friend bool RunInParts(int, int, CProgressPoll*, const std::function<void(int, const CPartsGoOn&)>&);
    CPartsGoOn(const std::atomic<bool>* stop, CProgressPoll* poll) : m_stop(stop), m_poll(poll) {}

    const std::atomic<bool>* m_stop; // set by the calling thread; null when the parts run on it
    CProgressPoll* m_poll;           // asked directly when the parts run on the calling thread
};

// Runs work(part, goOn) once for each part in 0 .. partCount - 1 on up to threadCount threads (0: one per
// core), handing the parts out in increasing order, and returns when every part has finished. Only the
// calling thread asks poll (may be null), about every 20 ms, and a stop answer makes goOn() false in every
// part; work ends its part soon after that. With one thread or one part (or when no thread can be had) the
// parts run in order on the calling thread. An exception of a part (std::bad_alloc) is rethrown here once the
// running parts have finished; the parts not yet started are skipped. False when the poll asked to stop.
bool RunInParts(int partCount, int threadCount, CProgressPoll* poll,
                const std::function<void(int part, const CPartsGoOn& goOn)>& work);

// Cuts grid's block table into at most parts ranges of consecutive block indices holding about as many
// present blocks each: range r is bounds[r] .. bounds[r + 1] - 1. At least one range (empty grids included).
template <typename T> std::vector<long long> SplitPresentBlocks(const SparseGridHash<T>& grid, int parts)
{
    std::vector<long long> present;
    present.reserve(static_cast<std::size_t>(grid.GetPresentBlockCount()));
    grid.ForEachBlock([&](long long index, const auto&) { present.push_back(index); });
    const long long count = static_cast<long long>(present.size());
    parts = static_cast<int>(std::clamp<long long>(count, 1, std::max(1, parts)));
    std::vector<long long> bounds{0};
    for (int r = 1; r < parts; ++r)
        bounds.push_back(present[static_cast<std::size_t>(count * r / parts)]);
    bounds.push_back(grid.GetBlockTableSize());
    return bounds;
}

// Calls visit(range, x, y, z, value) for every set cell of grid on up to threadCount threads (0: one per
// core), by the ranges of blocks of bounds (as SplitPresentBlocks cuts them; range r runs on one thread, its
// cells in ForEachSet's order), asking goOn once per block (see RunInParts). The grid is only read. False
// when the poll asked to stop.
template <typename T, typename Visit>
bool ForEachSetInRanges(const SparseGridHash<T>& grid, const std::vector<long long>& bounds, int threadCount,
                        CProgressPoll* poll, Visit&& visit)
{
    return RunInParts(static_cast<int>(bounds.size()) - 1, threadCount, poll,
                      [&](int range, const CPartsGoOn& goOn)
                      {
                          const auto r = static_cast<std::size_t>(range);
                          grid.ForEachSetInBlocksWhile(bounds[r], bounds[r + 1], goOn,
                                                       [&](int x, int y, int z, const T& value)
                                                       { visit(range, x, y, z, value); });
                      });
}

// Calls visit(x, y, z, value, out) for every set cell of source on up to threadCount threads (0: one per
// core), by ranges of source's blocks: out is an empty grid of destination's size and corners that only the
// range's thread writes, and every range's grid then joins destination in range order. destination holds no
// block when called; visit writes only nodes of the block of (x, y, z), and source is a grid of the same
// size. False when the poll asked to stop (destination then holds what was done). Throws std::bad_alloc
// when memory runs out.
template <typename To, typename From, typename Visit>
bool MapSetCellsInParts(SparseGridHash<To>& destination, const SparseGridHash<From>& source, int threadCount,
                        CProgressPoll* poll, Visit&& visit)
{
    const std::vector<long long> bounds = SplitPresentBlocks(source, 4 * ResolveThreadCount(threadCount));
    std::vector<SparseGridHash<To>> outs(bounds.size() - 1);
    for (SparseGridHash<To>& out : outs)
    {
        if (!out.Allocate(destination.GetSizeX(), destination.GetSizeY(), destination.GetSizeZ()))
            throw std::bad_alloc();
        out.SetCorners(destination.GetLower(), destination.GetUpper());
    }
    const bool done = ForEachSetInRanges(source, bounds, threadCount, poll,
                                         [&](int range, int x, int y, int z, const From& value)
                                         { visit(x, y, z, value, outs[static_cast<std::size_t>(range)]); });
    for (SparseGridHash<To>& out : outs)
        destination.AdoptBlocks(out);
    return done;
}
