#pragma once

#include <cstddef>
#include <functional>

// Runs work(first, last) over consecutive slices that cover 0 .. count - 1 once, on up to one thread per
// core (the calling thread and the shared worker pool's threads), and returns when all are done. Slices
// hold at least minSlice items, so that small counts run on the calling thread alone. work must be safe to
// run for different slices at once. May be called from inside a slice and from several threads at once.
// An exception thrown by work is rethrown here once the running slices have finished; slices not started
// by then are skipped.
void ForEachSlice(std::size_t count, std::size_t minSlice,
                  const std::function<void(std::size_t first, std::size_t last)>& work);
