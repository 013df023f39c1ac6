/*
 * Splits a count into nearly equal index ranges for the shared pool, or runs a single range
 * directly on the caller.
 */
#include "toolbox/ForEachSlice.h"

#include "toolbox/CWorkerPool.h"

#include <algorithm>
#include <thread>

void ForEachSlice(std::size_t count, std::size_t minSlice,
                  const std::function<void(std::size_t first, std::size_t last)>& work)
{
    // hardware_concurrency may answer 0 when the number is unknown.
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t slices =
        std::clamp(count / std::max<std::size_t>(minSlice, 1), std::size_t{1}, threads);
    if (slices == 1)
    {
        if (count > 0)
            work(0, count);
        return;
    }
    // Each slice ends where the next starts, leaving no gap: 10 items in 3 slices give 0-3, 3-6
    // and 6-10.
    Toolbox::CWorkerPool::Shared().Run(slices, [&](std::size_t slice)
                                       { work(count * slice / slices, count * (slice + 1) / slices); });
}
