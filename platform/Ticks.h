#pragma once

#include <cstdint>

namespace Platform
{

// Milliseconds since an arbitrary start, from a monotonic clock; wraps after about 49.7 days like the
// system tick count it stands in for. Compare two readings by unsigned subtraction.
std::uint32_t GetTickCountMs();

// The CPU seconds the whole process has spent so far, on all its threads.
double ProcessCpuSeconds();

// Sleeps the calling thread for the given milliseconds.
void SleepMs(unsigned milliseconds);

} // namespace Platform
