/*
 * Implements a lock as a flag plus a holder's name instead of a held mutex. A taker first looks at
 * the flag without the shared guard, then waits on the shared condition variable, which tests the
 * flag again under the guard, and sets flag and name before letting the guard go. Unlock reverses
 * this and wakes the waiters. The owner guard is taken inside the shared guard, and the code must
 * never nest them the other way round.
 */
#include "toolbox/CCrossMutex.h"

#include <chrono>
#include <condition_variable>
#include <new>
#include <thread>

namespace
{

// Process-wide counter of lock objects; the first lock gets 0.
std::atomic<int> g_serialCounter{0};

// One guard and condition variable for every CCrossMutexStd: the locked flags change only under the
// guard, so a waiter can test two locks at once and take both in one step (the combined wait of
// LockBoth). Locks are taken rarely and briefly, so sharing costs nothing measurable.
struct SharedState
{
    std::mutex guard;
    std::condition_variable released;
};

SharedState& Shared()
{
    // A local static is built on first use and thread-safely, so locks created during static
    // initialisation can rely on it too.
    static SharedState state;
    return state;
}

// A blocking caller asleep in the poll loop does not hear the notification, so it may see a
// release up to 125 ms late.
constexpr std::chrono::milliseconds kPollInterval{125};
constexpr int kTryAttempts = 3;

} // namespace

CCrossMutex::CCrossMutex() : m_serialNumber(g_serialCounter.fetch_add(1)) {}

CCrossMutex::~CCrossMutex() = default;

bool CCrossMutex::IsLocked() const
{
    return m_locked.load(std::memory_order_acquire);
}

std::string CCrossMutex::GetOwner() const
{
    std::lock_guard<std::mutex> lock(m_ownerGuard);
    return m_owner;
}

void CCrossMutex::SetOwner(const char* owner)
{
    std::lock_guard<std::mutex> lock(m_ownerGuard);
    m_owner = owner ? owner : "";
}

void CCrossMutex::SetOwner(const std::string& owner)
{
    std::lock_guard<std::mutex> lock(m_ownerGuard);
    m_owner = owner;
}

CCrossMutex* CCrossMutexStd::Create()
{
    return new (std::nothrow) CCrossMutexStd();
}

CCrossMutexStd::CCrossMutexStd()
    // A private generator seeded from the serial number and the clock: no global generator is touched.
    : m_random(static_cast<unsigned>(GetSerialNumber()) * 2654435761u ^
               static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()))
{
}

CCrossMutexStd::~CCrossMutexStd() = default;

int CCrossMutexStd::NextTryWaitMs()
{
    // Multiplying before dividing keeps the fraction: a draw of 0 gives 1 ms, a draw of kRand15Max
    // gives 100 + 1 = 101 ms.
    return m_random.Next() * 100 / Platform::kRand15Max + 1;
}

bool CCrossMutexStd::Lock(const char* owner, bool tryOnly)
{
    SharedState& shared = Shared();
    auto isFree = [this] { return !m_locked.load(std::memory_order_relaxed); };
    if (tryOnly)
    {
        // This look is only a shortcut; the flag can still change before the guard is taken, and
        // then the timed waits below decide.
        if (IsLocked())
            return false;
        std::unique_lock<std::mutex> lock(shared.guard);
        bool taken = false;
        // The predicate is tested before sleeping, so a free lock is taken with no delay; three
        // failed waits last at most about 303 ms.
        for (int attempt = 0; attempt < kTryAttempts && !taken; ++attempt)
            taken = shared.released.wait_for(lock, std::chrono::milliseconds(NextTryWaitMs()), isFree);
        if (!taken)
            return false;
        m_locked.store(true, std::memory_order_release);
        SetOwner(owner);
        return true;
    }
    while (IsLocked())
        std::this_thread::sleep_for(kPollInterval);
    // Several pollers may leave the loop together; the guarded test lets one through and the rest
    // sleep until notified.
    std::unique_lock<std::mutex> lock(shared.guard);
    shared.released.wait(lock, isFree);
    m_locked.store(true, std::memory_order_release);
    SetOwner(owner);
    return true;
}

void CCrossMutexStd::Unlock()
{
    SharedState& shared = Shared();
    {
        std::lock_guard<std::mutex> lock(shared.guard);
        // Clearing the name before the guard is released matters: afterwards it could wipe the
        // name set by the next holder.
        SetOwner(nullptr);
        m_locked.store(false, std::memory_order_release);
    }
    // Waiters for different locks share this condition variable, so waking just one could pick a
    // thread whose lock is still held.
    shared.released.notify_all();
}

bool CCrossMutexStd::LockBoth(CCrossMutex* other, const char* owner, bool tryOnly)
{
    // Null or another lock class gives null here and is refused, as is this lock itself, which
    // would otherwise count as two.
    auto* second = dynamic_cast<CCrossMutexStd*>(other);
    if (!second || second == this)
        return false;
    SharedState& shared = Shared();
    auto bothFree = [this, second]
    { return !m_locked.load(std::memory_order_relaxed) && !second->m_locked.load(std::memory_order_relaxed); };
    if (tryOnly)
    {
        if (IsLocked() || second->IsLocked())
            return false;
        std::unique_lock<std::mutex> lock(shared.guard);
        bool taken = false;
        for (int attempt = 0; attempt < kTryAttempts && !taken; ++attempt)
            taken = shared.released.wait_for(lock, std::chrono::milliseconds(NextTryWaitMs()), bothFree);
        if (!taken)
            return false;
        m_locked.store(true, std::memory_order_release);
        second->m_locked.store(true, std::memory_order_release);
        second->SetOwner(owner);
        SetOwner(second->GetOwner());
        return true;
    }
    while (IsLocked() || second->IsLocked())
        std::this_thread::sleep_for(kPollInterval);
    std::unique_lock<std::mutex> lock(shared.guard);
    // Nothing is held while waiting, so two threads calling LockBoth with the same pair in
    // opposite order cannot each keep one lock and block the other.
    shared.released.wait(lock, bothFree);
    m_locked.store(true, std::memory_order_release);
    second->m_locked.store(true, std::memory_order_release);
    second->SetOwner(owner);
    SetOwner(second->GetOwner());
    return true;
}
