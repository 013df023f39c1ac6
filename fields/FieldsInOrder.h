#pragma once

#include <functional>

class CProgressManager;

// Runs compute(i) for i = 0 .. count - 1 on up to threadCount threads (0: one per core) and take(i) on the
// calling thread in increasing i, each once compute(i) has returned, so that whatever take adds up is added
// in the same order whatever the thread count. compute(i) starts only once take(i - window) has returned
// (window: at least the threads; less counts as the threads), so that at most window results exist at once:
// a window one above the threads lets the threads compute the next items while take(i) runs. A false answer
// of compute or take stops handing out items; the items running finish, and the answer is false. An
// exception of compute(i) is rethrown on the calling thread in place of take(i). With one thread (or one
// item) and a window of one, everything runs in order on the calling thread.
// progress (may be null) is what compute and take are to ask whether to go on: a manager that passes their
// questions to the given one, one at a time, and answers stop to all of them once it or a false answer of
// compute or take stopped the run. Its step is the count of items taken.
bool ComputeInOrder(int count, int threadCount, int window, const CProgressManager* progress,
                    const std::function<bool(int i, const CProgressManager& shared)>& compute,
                    const std::function<bool(int i, const CProgressManager& shared)>& take);

// The thread count asked (0: one per core the process may run on) made concrete: at least 1.
int ResolveThreadCount(int threadCount);
