/*
 * Reads the monotonic clock and the process's CPU clock and puts threads to sleep; the functions
 * share no state.
 */
#include "platform/Ticks.h"

#include <time.h>

#include <chrono>
#include <thread>

namespace Platform
{

std::uint32_t GetTickCountMs()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits: a count of 4294967297 ms reads as 1.
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

double ProcessCpuSeconds()
{
    timespec time{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time) != 0)
        return 0;
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

void SleepMs(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace Platform
