// The sparse solver's OpenMP threads sleep once a solve is done: a program started as Tessorel starts
// hands the passive policy to the OpenMP runtime (which then spins not at all before it sleeps) even when
// its environment sets none, and spends no CPU time while it rests for a second after a solve. The solver
// starts no threads at all: its teams run on the calling thread.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

struct ProbeRun
{
    bool ran = false;
    bool passive = false;       // the runtime reported that its threads do not spin
    double idleCpuSeconds = -1; // CPU seconds spent in the second after the solve
    int threadsStarted = -1;    // threads the solve started
};

ProbeRun RunProbe(const std::string& environment, const std::string& argument = {})
{
    ProbeRun run;
    const std::string command =
        environment + " OMP_DISPLAY_ENV=verbose " TESSOREL_IDLE_PROBE + argument + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
    {
        const std::string text(line);
        if (text.find("GOMP_SPINCOUNT = '0'") != std::string::npos)
            run.passive = true;
        std::sscanf(line, "idle_cpu_seconds %lf", &run.idleCpuSeconds);
        std::sscanf(line, "threads_started %d", &run.threadsStarted);
    }
    run.ran = pclose(pipe) == 0;
    return run;
}

TEST(PassiveThreadWaitTest, ProgramSetsThePassivePolicyAndRestsAfterASolve)
{
    const ProbeRun unset = RunProbe("env -u OMP_WAIT_POLICY");
    ASSERT_TRUE(unset.ran);
    EXPECT_TRUE(unset.passive);
    ASSERT_GE(unset.idleCpuSeconds, 0);
    EXPECT_LT(unset.idleCpuSeconds, 0.05);
    EXPECT_EQ(unset.threadsStarted, 0);
    // A policy the user chose is kept (the probe only starts: spinning threads make a solve on a loaded
    // machine take minutes).
    const ProbeRun active = RunProbe("env OMP_WAIT_POLICY=active", " start");
    ASSERT_TRUE(active.ran);
    EXPECT_FALSE(active.passive);
}

} // namespace
