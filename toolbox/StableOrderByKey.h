#pragma once

#include <cstdint>
#include <vector>

// Writes to order the indices 0 .. keys.size() - 1 by rising key; equal keys keep their index order. An LSD
// radix sort in three 11-bit passes (a pass whose digit is the same for every key is skipped); inputs of
// many keys count and scatter their slices on all cores. Cost: linear in keys.size().
void StableOrderByKey(const std::vector<std::uint32_t>& keys, std::vector<std::uint32_t>& order);

// The key of a float whose unsigned order is the float's order (negative values below positive ones).
std::uint32_t OrderedFloatKey(float value);
