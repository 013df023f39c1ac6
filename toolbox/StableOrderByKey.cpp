#include "toolbox/StableOrderByKey.h"

#include "toolbox/ForEachSlice.h"

#include <algorithm>
#include <array>
#include <bit>
#include <thread>

namespace
{

constexpr int kDigitBits = 11;
constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
constexpr int kPasses = 3; // 33 bits cover the 32-bit key
// Keys per slice below which one thread does the pass alone.
constexpr std::size_t kKeysPerSlice = 1 << 16;

using Histogram = std::array<std::size_t, kBuckets>;

// Each item holds its key in the high half and its index in the low half.
std::size_t Digit(std::uint64_t item, int pass)
{
    return static_cast<std::size_t>(item >> (32 + kDigitBits * pass)) & (kBuckets - 1);
}

// One stable counting pass from source to target over slices of equal share; false when every item has
// the same digit, so the pass would not move anything.
bool ScatterPass(const CStableOrderScratch::Items& source, CStableOrderScratch::Items& target, int pass,
                 std::size_t sliceCount)
{
    const std::size_t count = source.size();
    const auto bounds = [&](std::size_t s)
    { return std::pair(count * s / sliceCount, count * (s + 1) / sliceCount); };
    std::vector<Histogram> histograms(sliceCount);
    ForEachSlice(sliceCount, 1,
                 [&](std::size_t first, std::size_t last)
                 {
                     for (std::size_t s = first; s < last; ++s)
                     {
                         Histogram& histogram = histograms[s];
                         histogram.fill(0);
                         const auto [begin, end] = bounds(s);
                         for (std::size_t i = begin; i < end; ++i)
                             ++histogram[Digit(source[i], pass)];
                     }
                 });
    // Slice s writes bucket b after every lower bucket and after bucket b of the slices before it.
    std::size_t offset = 0;
    for (std::size_t b = 0; b < kBuckets; ++b)
    {
        for (Histogram& histogram : histograms)
        {
            const std::size_t n = histogram[b];
            if (n == count)
                return false;
            histogram[b] = offset;
            offset += n;
        }
    }
    ForEachSlice(sliceCount, 1,
                 [&](std::size_t first, std::size_t last)
                 {
                     for (std::size_t s = first; s < last; ++s)
                     {
                         Histogram& next = histograms[s];
                         const auto [begin, end] = bounds(s);
                         for (std::size_t i = begin; i < end; ++i)
                             target[next[Digit(source[i], pass)]++] = source[i];
                     }
                 });
    return true;
}

} // namespace

void StableOrderByKey(const std::vector<std::uint32_t>& keys, std::vector<std::uint32_t>& order)
{
    CStableOrderScratch scratch;
    StableOrderByKey(keys, order, scratch);
}

void StableOrderByKey(const std::vector<std::uint32_t>& keys, std::vector<std::uint32_t>& order,
                      CStableOrderScratch& scratch)
{
    const std::size_t count = keys.size();
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t sliceCount = std::clamp(count / kKeysPerSlice, std::size_t{1}, threads);
    // Every item is written before it is read: the fill below writes items, each pass all of spare.
    CStableOrderScratch::Items& items = scratch.items;
    CStableOrderScratch::Items& spare = scratch.spare;
    items.resize(count);
    spare.resize(count);
    ForEachSlice(count, kKeysPerSlice,
                 [&](std::size_t first, std::size_t last)
                 {
                     for (std::size_t i = first; i < last; ++i)
                         items[i] = (std::uint64_t{keys[i]} << 32) | i;
                 });
    for (int pass = 0; pass < kPasses; ++pass)
    {
        if (ScatterPass(items, spare, pass, sliceCount))
            items.swap(spare);
    }
    order.resize(count);
    ForEachSlice(count, kKeysPerSlice,
                 [&](std::size_t first, std::size_t last)
                 {
                     for (std::size_t i = first; i < last; ++i)
                         order[i] = static_cast<std::uint32_t>(items[i]);
                 });
}

std::uint32_t OrderedFloatKey(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}
