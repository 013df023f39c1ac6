#include "platform/PassiveThreadWait.h"

#include <unistd.h>

#include <cstring>
#include <vector>

namespace Platform
{

void SetPassiveThreadWait(int argc, char** argv, char** envp)
{
    // Spinning threads keep cores busy while the program rests after a solve, and on a loaded machine they
    // take the cores from the thread that has the work: a transfer's factorisations took 9 times longer.
    static char policy[] = "OMP_WAIT_POLICY=passive";
    constexpr std::size_t kNameLength = sizeof "OMP_WAIT_POLICY=" - 1;
    if (argc < 1 || argv == nullptr || envp == nullptr)
        return;
    std::vector<char*> environment;
    for (char** entry = envp; *entry != nullptr; ++entry)
    {
        if (std::strncmp(*entry, policy, kNameLength) == 0)
            return; // a policy is chosen already
        environment.push_back(*entry);
    }
    environment.push_back(policy);
    environment.push_back(nullptr);
    execve("/proc/self/exe", argv, environment.data());
    // Not started again (no /proc): the program runs on with the runtime's own policy.
}

} // namespace Platform
