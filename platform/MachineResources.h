#pragma once

#include <cstdint>
#include <string>

namespace Platform
{

// The cores this process may run on (its CPU affinity, as taskset or a container narrows it), at least 1;
// the machine's hardware threads where the affinity cannot be read.
int UsableCores();

// The bytes of memory this process may still take: the least of the system's available memory
// (MemAvailable) and what the memory limits of the process's control groups leave (limit less usage, for
// the group and each group above it). UINT64_MAX when none of them can be read.
std::uint64_t MemoryFreeForWork();

// The same, read under the given roots (for tests): meminfo - a /proc/meminfo file; cgroup - a
// /proc/self/cgroup file; cgroupRoot - the folder the control groups are mounted on.
std::uint64_t MemoryFreeForWork(const std::string& meminfo, const std::string& cgroup,
                                const std::string& cgroupRoot);

} // namespace Platform
