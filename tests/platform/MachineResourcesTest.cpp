#include "platform/MachineResources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include <sched.h>

namespace
{

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

constexpr std::uint64_t kMiB = 1024 * 1024;

} // namespace

// Narrowed to one core (as taskset does), the process counts one; given its cores back, all it had.
TEST(MachineResourcesTest, TheCoresAreThoseTheProcessMayUse)
{
    cpu_set_t before;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof(before), &before));
    const int all = CPU_COUNT(&before);
    EXPECT_EQ(all, Platform::UsableCores());
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &before))
        {
            CPU_SET(c, &one);
            break;
        }
    ASSERT_EQ(0, sched_setaffinity(0, sizeof(one), &one));
    EXPECT_EQ(1, Platform::UsableCores());
    ASSERT_EQ(0, sched_setaffinity(0, sizeof(before), &before));
    EXPECT_EQ(all, Platform::UsableCores());
}

// The memory left is the least of MemAvailable and what each control group's limit leaves above the
// process's own (v2 and v1); a group without a limit ("max"), missing files or none of them known leave it
// to the others.
TEST(MachineResourcesTest, TheMemoryLeftIsTheLeastOfTheSystemsAndTheGroupsLimits)
{
    const fs::path root = fs::temp_directory_path() / "machine-resources";
    fs::remove_all(root);
    const std::string meminfo = (root / "meminfo").string(), cgroup = (root / "cgroup").string();
    const std::string groups = (root / "sys").string();
    Write(root / "meminfo", "MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:    8192000 kB\n");
    const std::uint64_t available = 8192000ull * 1024;
    Write(root / "cgroup", "0::/user.slice/app\n");
    EXPECT_EQ(available, Platform::MemoryFreeForWork(meminfo, cgroup, groups)) << "no group files";
    Write(root / "sys/user.slice/app/memory.max", "max\n");
    Write(root / "sys/user.slice/app/memory.current", "1000\n");
    EXPECT_EQ(available, Platform::MemoryFreeForWork(meminfo, cgroup, groups)) << "no limit";
    Write(root / "sys/user.slice/memory.max", std::to_string(4096 * kMiB) + "\n");
    Write(root / "sys/user.slice/memory.current", std::to_string(1024 * kMiB) + "\n");
    EXPECT_EQ(3072 * kMiB, Platform::MemoryFreeForWork(meminfo, cgroup, groups)) << "the parent's limit";
    Write(root / "sys/user.slice/memory.current", std::to_string(5000 * kMiB) + "\n");
    EXPECT_EQ(0u, Platform::MemoryFreeForWork(meminfo, cgroup, groups)) << "over its limit";

    Write(root / "cgroup", "5:cpu,cpuacct:/x\n4:memory:/job\n");
    Write(root / "sys/memory/job/memory.limit_in_bytes", std::to_string(2048 * kMiB) + "\n");
    Write(root / "sys/memory/job/memory.usage_in_bytes", std::to_string(512 * kMiB) + "\n");
    EXPECT_EQ(1536 * kMiB, Platform::MemoryFreeForWork(meminfo, cgroup, groups)) << "v1";

    EXPECT_EQ(std::numeric_limits<std::uint64_t>::max(),
              Platform::MemoryFreeForWork((root / "none").string(), (root / "none").string(), groups));
    EXPECT_GT(Platform::MemoryFreeForWork(), 0u);
    fs::remove_all(root);
}
