#pragma once

namespace Platform
{

// Makes the OpenMP runtime under the sparse solver let its idle threads sleep instead of spinning
// (OMP_WAIT_POLICY=passive), unless the environment already chooses a policy. The runtime reads its
// environment once, in its own initialiser, and the C library resets the environment to the one the
// process started with before that: so when the policy is missing, the program starts itself again at
// once with the policy added to its environment (nothing else has run by then). Call it only from an
// executable's pre-initialisation array (TESSOREL_PASSIVE_THREAD_WAIT below) with the arguments the
// loader passes; if the program cannot be started again it goes on as it is.
void SetPassiveThreadWait(int argc, char** argv, char** envp);

} // namespace Platform

// Placed at namespace scope in an executable's main file: runs SetPassiveThreadWait before every library's
// initialisers (the loader honours this array in executables only).
#define TESSOREL_PASSIVE_THREAD_WAIT                                                                       \
    [[gnu::used, gnu::section(".preinit_array")]] static void (*const tessorelPassiveThreadWait)(          \
        int, char**, char**) = &Platform::SetPassiveThreadWait
