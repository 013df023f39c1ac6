// One ForEachSlice call (on the shared worker pool) against the same slices run on freshly started threads
// (RunPerSpecimen, one thread per slice), for 16, 100,000 and 1 million items of light work (a sum of
// squares), so that the figure is mostly the cost of handing out the slices and waiting for them.
// Run: build/bench/ForEachSliceBench [--benchmark_repetitions=3]

#include "platform/RunPerSpecimen.h"
#include "toolbox/ForEachSlice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace
{

using SliceWork = std::function<void(std::size_t first, std::size_t last)>;

// The slices ForEachSlice makes, each on a thread of its own started for the call.
void ForEachSliceOnFreshThreads(std::size_t count, std::size_t minSlice, const SliceWork& work)
{
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t slices =
        std::clamp(count / std::max<std::size_t>(minSlice, 1), std::size_t{1}, threads);
    RunPerSpecimen(
        static_cast<int>(slices), static_cast<int>(slices),
        [&](int k)
        {
            const auto slice = static_cast<std::size_t>(k);
            work(count * slice / slices, count * (slice + 1) / slices);
        },
        [](int) { return true; });
}

template <typename Run> void SumOfSquares(benchmark::State& state, Run run)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    std::atomic<std::uint64_t> sum{0};
    const SliceWork work = [&](std::size_t first, std::size_t last)
    {
        std::uint64_t part = 0;
        for (std::size_t i = first; i < last; ++i)
            part += i * i;
        sum += part;
    };
    for (auto _ : state)
        run(count, 1, work);
    benchmark::DoNotOptimize(sum.load());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void WorkerPool(benchmark::State& state)
{
    SumOfSquares(state, ForEachSlice);
}

void FreshThreads(benchmark::State& state)
{
    SumOfSquares(state, ForEachSliceOnFreshThreads);
}

} // namespace

BENCHMARK(WorkerPool)->Arg(16)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(FreshThreads)->Arg(16)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
