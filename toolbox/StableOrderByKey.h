#pragma once

#include "toolbox/DefaultInitAllocator.h"

#include <cstdint>
#include <vector>

// Working memory of StableOrderByKey. A caller that orders keys again and again keeps one, so that each call
// neither allocates nor clears fresh memory; its contents between calls mean nothing.
struct CStableOrderScratch
{
    using Items = std::vector<std::uint64_t, Toolbox::DefaultInitAllocator<std::uint64_t>>;
    Items items;
    Items spare;
};

// Writes to order the indices 0 .. keys.size() - 1 by rising key; equal keys keep their index order. An LSD
// radix sort in three 11-bit passes (a pass whose digit is the same for every key is skipped); inputs of
// many keys count and scatter their slices on all cores. Cost: linear in keys.size().
void StableOrderByKey(const std::vector<std::uint32_t>& keys, std::vector<std::uint32_t>& order);

// The same with the working memory of scratch (grown when too small, never shrunk).
void StableOrderByKey(const std::vector<std::uint32_t>& keys, std::vector<std::uint32_t>& order,
                      CStableOrderScratch& scratch);

// The key of a float whose unsigned order is the float's order (negative values below positive ones).
std::uint32_t OrderedFloatKey(float value);
