#pragma once

#include "platform/Random.h"

#include <atomic>
#include <mutex>
#include <string>

// The program's lock object (Part 2.162): an abstract lock that remembers the name of its current holder
// and can try briefly or wait. Every Toolbox::CGenericFile owns one; the project database takes it under
// the name of each of its operations.
//
// The lock is not re-entrant: a try-lock by the thread that holds it fails, and a blocking lock by its
// own holder is not allowed. Unlock does not check who holds the lock (another thread may release it).
class CCrossMutex
{
public:
    virtual ~CCrossMutex();

    CCrossMutex(const CCrossMutex&) = delete;
    CCrossMutex& operator=(const CCrossMutex&) = delete;

    // Takes the lock for owner (copied). tryOnly: fails at once when the lock is visibly held, else makes
    // up to three waits of 1..101 ms. Blocking: polls the locked flag every 125 ms, then waits without
    // limit. True when the lock was taken.
    virtual bool Lock(const char* owner, bool tryOnly) = 0;

    // Empties the owner, clears the locked flag and releases the lock.
    virtual void Unlock() = 0;

    // The locked flag: true while the lock is held.
    virtual bool IsLocked() const;

    // Takes this lock and other together, without ordering problems. On success both are held, both
    // owners are owner; each is released later with its own Unlock. Try mode fails at once when either
    // is visibly held and otherwise leaves both free when it fails.
    virtual bool LockBoth(CCrossMutex* other, const char* owner, bool tryOnly) = 0;

    // The name given by the current holder; empty when free. A copy taken under the lock's guard.
    std::string GetOwner() const;

    // The value of the process-wide counter when this lock was made (0 for the first lock).
    int GetSerialNumber() const { return m_serialNumber; }

protected:
    CCrossMutex();

    // Sets the owner name (null gives the empty name) under the owner guard.
    void SetOwner(const char* owner);
    void SetOwner(const std::string& owner);

    // Set and cleared by the concrete class; read without synchronisation as a hint.
    std::atomic<bool> m_locked{false};

private:
    mutable std::mutex m_ownerGuard;
    std::string m_owner;
    int m_serialNumber;
};

// The lock on standard primitives (stands in for the Windows class of Part 2.162). All locks of this kind
// share one internal mutex and condition variable, so that a thread can wait for two locks together
// (LockBoth) and take both at once. The random waits of a try-lock come from a generator private to each
// lock; no global generator is reseeded or used.
class CCrossMutexStd : public CCrossMutex
{
public:
    // A new lock, or null when it cannot be allocated. The caller deletes it.
    static CCrossMutex* Create();

    ~CCrossMutexStd() override;

    bool Lock(const char* owner, bool tryOnly) override;
    void Unlock() override;
    bool LockBoth(CCrossMutex* other, const char* owner, bool tryOnly) override;

private:
    CCrossMutexStd();

    // Milliseconds of one try-lock wait: 1..101, from the private generator (call under the shared guard).
    int NextTryWaitMs();

    Platform::CRandom15 m_random;
};
