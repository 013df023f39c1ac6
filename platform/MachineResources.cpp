#include "platform/MachineResources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include <sched.h>

namespace Platform
{

int UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

namespace
{

constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();

// The first number in the file (a control group's "max" or a missing file: kUnknown).
std::uint64_t ReadNumber(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::uint64_t value = 0;
    return in >> value ? value : kUnknown;
}

// MemAvailable of a meminfo file, in bytes; kUnknown when absent.
std::uint64_t Available(const std::string& meminfo)
{
    std::ifstream in(meminfo);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::string name;
        std::uint64_t kilobytes = 0;
        if (fields >> name >> kilobytes && name == "MemAvailable:")
            return kilobytes * 1024;
    }
    return kUnknown;
}

// What the memory limits leave for the group at path under root and every group above it: the least of
// limit less usage (cgroup v2: memory.max and memory.current; v1: memory.limit_in_bytes and
// memory.usage_in_bytes).
std::uint64_t LeftByLimits(const std::filesystem::path& root, std::filesystem::path path)
{
    std::uint64_t left = kUnknown;
    for (;;)
    {
        for (const auto& [limitName, usageName] :
             {std::pair{"memory.max", "memory.current"},
              std::pair{"memory.limit_in_bytes", "memory.usage_in_bytes"}})
        {
            const std::filesystem::path group = root / path.relative_path();
            const std::uint64_t limit = ReadNumber(group / limitName);
            const std::uint64_t usage = ReadNumber(group / usageName);
            if (limit != kUnknown && usage != kUnknown)
                left = std::min(left, limit > usage ? limit - usage : 0);
        }
        if (!path.has_relative_path())
            return left;
        path = path.parent_path();
    }
}

} // namespace

std::uint64_t MemoryFreeForWork(const std::string& meminfo, const std::string& cgroup,
                                const std::string& cgroupRoot)
{
    std::uint64_t left = Available(meminfo);
    std::ifstream in(cgroup);
    std::string line;
    while (std::getline(in, line))
    {
        // "hierarchy:controllers:path"; v2 has "0::path", v1 a line naming the memory controller.
        const auto first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        const bool memory =
            controllers.empty() || ("," + controllers + ",").find(",memory,") != std::string::npos;
        if (!memory || path.empty() || path[0] != '/')
            continue;
        const std::filesystem::path root = controllers.empty() ? std::filesystem::path(cgroupRoot)
                                                               : std::filesystem::path(cgroupRoot) / "memory";
        left = std::min(left, LeftByLimits(root, path));
    }
    return left;
}

std::uint64_t MemoryFreeForWork()
{
    return MemoryFreeForWork("/proc/meminfo", "/proc/self/cgroup", "/sys/fs/cgroup");
}

} // namespace Platform
