#pragma once

#include <cstddef>
#include <functional>

// Runs work(first, last) over consecutive slices that cover 0 .. count - 1 once, on up to one thread per
// core, and returns when all are done. Slices hold at least minSlice items, so that small counts run on the
// calling thread alone. work must be safe to run for different slices at once.
void ForEachSlice(std::size_t count, std::size_t minSlice,
                  const std::function<void(std::size_t first, std::size_t last)>& work);
