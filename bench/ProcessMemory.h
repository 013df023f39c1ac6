#pragma once

// Resident memory of this process, read from /proc, for benchmarks that report what an operation holds at
// its peak. ResetPeak makes the peak start again from the current resident size, so that the peak after
// an operation, less the resident size before it, is that operation's own working set.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <malloc.h>

namespace ProcessMemory
{

// A field of /proc/self/status in megabytes (VmRSS: now, VmHWM: peak); 0 when it cannot be read.
inline double StatusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
    {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::stod(line.substr(length + 1)) / 1024.0; // the kernel gives kB
    }
    return 0.0;
}

inline double ResidentMegabytes()
{
    return StatusMegabytes("VmRSS");
}

inline double PeakMegabytes()
{
    return StatusMegabytes("VmHWM");
}

// Returns freed heap memory to the system, so that the resident size counts only what is in use, and
// resets the peak to that size (Linux: "5" into clear_refs). Call it before reading the size before a run.
// Keep it out of timed runs: the memory it gives back must be faulted in and zeroed again by the next
// allocations, which undoes the program's keeping of freed memory (Platform::KeepFreedMemory).
inline void ResetPeak()
{
    malloc_trim(0);
    if (std::FILE* file = std::fopen("/proc/self/clear_refs", "w"))
    {
        std::fputs("5", file);
        std::fclose(file);
    }
}

} // namespace ProcessMemory
