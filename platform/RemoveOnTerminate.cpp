/*
 * Keeps two fixed tables, one of calls and one of file and folder pairs, which a SIGTERM handler
 * walks before the process ends. Entering fills the first free slot under a mutex and answers its
 * index, which the matching forget function takes to free the slot. The handler takes no lock, so
 * a slot's atomic flag alone tells it whether the slot is filled.
 */
#include "platform/RemoveOnTerminate.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>

namespace
{
// A fixed table: the handler may only read memory that no allocation moves, and call unlink and rmdir.
struct SEntry
{
    std::atomic<bool> used{false};
    char file[PATH_MAX] = {};
    char folder[PATH_MAX] = {};
};
constexpr int kEntries = 64;
SEntry g_entries[kEntries];

struct SCall
{
    std::atomic<bool> used{false};
    void (*call)(void*) = nullptr;
    void* context = nullptr;
};
SCall g_calls[kEntries];
std::mutex g_taking; // between threads entering and forgetting; the handler takes no lock

// SIGTERM is blocked while its handler runs, so the raise at the end stays pending and the default
// action ends the process once this returns.
void OnTerminate(int number)
{
    // Calls go first, so one that finishes a file runs before any entered file is removed.
    for (SCall& entry : g_calls)
        if (entry.used.load())
            entry.call(entry.context);
    for (SEntry& entry : g_entries)
        if (entry.used.load())
        {
            ::unlink(entry.file);
            ::rmdir(entry.folder);
        }
    ::signal(number, SIG_DFL);
    ::raise(number);
}

void InstallOnce()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       struct sigaction current = {};
                       // An ignored SIGTERM also differs from SIG_DFL and is left as it is.
                       if (::sigaction(SIGTERM, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
                           return;
                       struct sigaction handler = {};
                       handler.sa_handler = &OnTerminate;
                       sigemptyset(&handler.sa_mask);
                       ::sigaction(SIGTERM, &handler, nullptr);
                   });
}
} // namespace

namespace Platform
{

int RemoveOnTerminate(const std::string& file, const std::string& folder)
{
    // The terminating zero needs a byte too: where PATH_MAX is 4096, a path of 4095 bytes fits and
    // one of 4096 is refused.
    if (file.size() >= PATH_MAX || folder.size() >= PATH_MAX)
        return -1;
    InstallOnce();
    const std::lock_guard<std::mutex> lock(g_taking);
    for (int i = 0; i < kEntries; ++i)
        if (!g_entries[i].used.load())
        {
            std::memcpy(g_entries[i].file, file.c_str(), file.size() + 1);
            std::memcpy(g_entries[i].folder, folder.c_str(), folder.size() + 1);
            // Set last, so a SIGTERM during the copying finds the slot still free, not half a
            // path.
            g_entries[i].used.store(true);
            return i;
        }
    return -1;
}

void ForgetOnTerminate(int entry)
{
    if (entry < 0 || entry >= kEntries)
        return;
    const std::lock_guard<std::mutex> lock(g_taking);
    // The number may be handed out again from here on, so a caller must not forget it twice.
    g_entries[entry].used.store(false);
}

} // namespace Platform

namespace Platform
{

int CallOnTerminate(void (*call)(void*), void* context)
{
    if (call == nullptr)
        return -1;
    InstallOnce();
    const std::lock_guard<std::mutex> lock(g_taking);
    for (int i = 0; i < kEntries; ++i)
        if (!g_calls[i].used.load())
        {
            g_calls[i].call = call;
            g_calls[i].context = context;
            g_calls[i].used.store(true);
            return i;
        }
    return -1;
}

void ForgetCallOnTerminate(int entry)
{
    if (entry < 0 || entry >= kEntries)
        return;
    const std::lock_guard<std::mutex> lock(g_taking);
    // The context must stay valid at least until this store.
    g_calls[entry].used.store(false);
}

} // namespace Platform
