/*
 * Exercises a named lock that is not reentrant: its free state, try and blocking acquisition, the
 * joint taking of two locks, and its effect on the global random generators. Tests build their own
 * locks through MakeLock, take them with an owner string and a flag that selects try mode when
 * true and blocking mode when false, and give them back with explicit Unlock calls. Contended
 * calls run on std::async threads, and the test waits for the future to become ready before it
 * reads the result. The owner string doubles as evidence of who holds the lock, and must be empty
 * whenever it is free.
 */
#include "toolbox/CCrossMutex.h"

#include "platform/Random.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <vector>

// No test here asserts how long anything takes; the bounds only keep a broken lock from hanging the run.

namespace
{

// The wait returns as soon as the future is ready, so a large value costs a passing run nothing.
constexpr auto kHangGuard = std::chrono::seconds(60);

// The unique_ptr takes over the raw pointer from Create, so a lock is deleted when its test ends,
// through the CCrossMutex type.
std::unique_ptr<CCrossMutex> MakeLock()
{
    return std::unique_ptr<CCrossMutex>(CCrossMutexStd::Create());
}

} // namespace

TEST(CCrossMutexTest, CreateGivesAFreeLock)
{
    auto lock = MakeLock();
    // This is an ASSERT because the lines below dereference the pointer.
    ASSERT_NE(nullptr, lock);
    EXPECT_FALSE(lock->IsLocked());
    EXPECT_EQ("", lock->GetOwner());
}

TEST(CCrossMutexTest, SerialNumbersCountUp)
{
    auto first = MakeLock();
    auto second = MakeLock();
    auto third = MakeLock();
    // Only the steps between numbers are fixed. The first one depends on how many locks earlier
    // tests in the same process have created, so no absolute value is expected.
    EXPECT_GE(first->GetSerialNumber(), 0);
    EXPECT_EQ(first->GetSerialNumber() + 1, second->GetSerialNumber());
    EXPECT_EQ(second->GetSerialNumber() + 1, third->GetSerialNumber());
}

TEST(CCrossMutexTest, TryLockOnAFreeLockRecordsTheOwner)
{
    auto lock = MakeLock();
    ASSERT_TRUE(lock->Lock("CModelDatabase::UpdateFile", true));
    EXPECT_TRUE(lock->IsLocked());
    EXPECT_EQ("CModelDatabase::UpdateFile", lock->GetOwner());
    lock->Unlock();
    EXPECT_FALSE(lock->IsLocked());
    EXPECT_EQ("", lock->GetOwner());
}

TEST(CCrossMutexTest, IsNotReentrant)
{
    auto lock = MakeLock();
    ASSERT_TRUE(lock->Lock("first", false));
    // The second attempt uses try mode on purpose: a blocking call would wait for an Unlock that
    // only this same thread would make. The refused attempt must also leave the owner "first" in
    // place.
    EXPECT_FALSE(lock->Lock("again", true));
    EXPECT_EQ("first", lock->GetOwner());
    lock->Unlock();
}

TEST(CCrossMutexTest, TryLockHeldByAnotherThreadFails)
{
    auto lock = MakeLock();
    ASSERT_TRUE(lock->Lock("holder", true));
    // std::launch::async forces a separate thread. With a deferred launch wait_for would report
    // deferred instead of ready, and the attempt would run on the holder's own thread.
    auto attempt = std::async(std::launch::async, [&lock] { return lock->Lock("intruder", true); });
    ASSERT_EQ(std::future_status::ready, attempt.wait_for(kHangGuard));
    EXPECT_FALSE(attempt.get());
    EXPECT_EQ("holder", lock->GetOwner());
    lock->Unlock();
}

TEST(CCrossMutexTest, BlockingLockProceedsAfterUnlock)
{
    auto lock = MakeLock();
    ASSERT_TRUE(lock->Lock("holder", false));
    // Atomic because the waiter writes it while this thread reads it.
    std::atomic<bool> taken{false};
    auto waiter = std::async(std::launch::async,
                             [&]
                             {
                                 const bool result = lock->Lock("waiter", false);
                                 taken = true;
                                 return result;
                             });
    // While the lock is held the waiter cannot have it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The sleep gives the waiter time to reach Lock. If the waiter starts late the check still
    // passes, so a slow machine can hide an error here but cannot cause a false failure.
    EXPECT_FALSE(taken.load());
    EXPECT_EQ("holder", lock->GetOwner());
    lock->Unlock();
    ASSERT_EQ(std::future_status::ready, waiter.wait_for(kHangGuard));
    EXPECT_TRUE(waiter.get());
    // The waiter's thread function has returned, yet the lock stays held: the end of a thread
    // releases nothing. This thread therefore has to unlock on the waiter's behalf.
    EXPECT_TRUE(lock->IsLocked());
    EXPECT_EQ("waiter", lock->GetOwner());
    lock->Unlock();
}

TEST(CCrossMutexTest, AnotherThreadMayUnlock)
{
    auto lock = MakeLock();
    ASSERT_TRUE(lock->Lock("holder", false));
    // A plain std::mutex forbids an unlock from a thread that does not own it, so an
    // implementation cannot simply forward to one. The join makes the release complete before the
    // state is checked.
    std::thread([&lock] { lock->Unlock(); }).join();
    EXPECT_FALSE(lock->IsLocked());
    EXPECT_TRUE(lock->Lock("next", true));
    lock->Unlock();
}

TEST(CCrossMutexTest, LockBothTakesBothAndSharesTheOwner)
{
    auto a = MakeLock();
    auto b = MakeLock();
    // One call takes both locks, but there is no joint release: after a->Unlock() the other lock
    // is still held and needs an Unlock of its own.
    ASSERT_TRUE(a->LockBoth(b.get(), "Record", true));
    EXPECT_TRUE(a->IsLocked());
    EXPECT_TRUE(b->IsLocked());
    EXPECT_EQ("Record", a->GetOwner());
    EXPECT_EQ("Record", b->GetOwner());
    a->Unlock();
    EXPECT_FALSE(a->IsLocked());
    EXPECT_TRUE(b->IsLocked());
    b->Unlock();
    EXPECT_EQ("", b->GetOwner());
}

TEST(CCrossMutexTest, LockBothWithOneHeldFailsInTryModeAndLeavesTheOtherFree)
{
    auto a = MakeLock();
    auto b = MakeLock();
    ASSERT_TRUE(b->Lock("holder", true));
    // Here a is free and b is held, so the call can get only one of the two. It must fail as a
    // whole, without keeping a or leaving "both" as its owner.
    auto attempt = std::async(std::launch::async, [&] { return a->LockBoth(b.get(), "both", true); });
    ASSERT_EQ(std::future_status::ready, attempt.wait_for(kHangGuard));
    EXPECT_FALSE(attempt.get());
    EXPECT_FALSE(a->IsLocked());
    EXPECT_EQ("", a->GetOwner());
    EXPECT_EQ("holder", b->GetOwner());
    // The other lock is really free.
    EXPECT_TRUE(a->Lock("free", true));
    a->Unlock();
    b->Unlock();
}

TEST(CCrossMutexTest, BlockingLockBothWaitsForTheHeldOne)
{
    auto a = MakeLock();
    auto b = MakeLock();
    ASSERT_TRUE(a->Lock("holder", false));
    auto waiter = std::async(std::launch::async, [&] { return a->LockBoth(b.get(), "both", false); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The waiting call must not record its owner name before it really has the lock.
    EXPECT_EQ("holder", a->GetOwner());
    a->Unlock();
    ASSERT_EQ(std::future_status::ready, waiter.wait_for(kHangGuard));
    EXPECT_TRUE(waiter.get());
    EXPECT_EQ("both", a->GetOwner());
    EXPECT_EQ("both", b->GetOwner());
    a->Unlock();
    b->Unlock();
}

TEST(CCrossMutexTest, LockBothRejectsItselfAndNull)
{
    auto a = MakeLock();
    // Since the lock is not reentrant, taking the same one twice could never succeed, so the pair
    // is refused and a is left free.
    EXPECT_FALSE(a->LockBoth(a.get(), "self", true));
    EXPECT_FALSE(a->LockBoth(nullptr, "none", true));
    EXPECT_FALSE(a->IsLocked());
}

TEST(CCrossMutexTest, OppositeLockBothOrdersDoNotDeadlock)
{
    auto a = MakeLock();
    auto b = MakeLock();
    // Counts the threads that currently hold both locks; overlap remembers whether there were ever
    // two at once.
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    auto worker = [&](CCrossMutex* first, CCrossMutex* second)
    {
        for (int i = 0; i < 8; ++i)
        {
            if (!first->LockBoth(second, "worker", false))
                return false;
            // fetch_add returns the value before the addition: the first thread in sees 0, and a
            // second one inside at the same time would see 1 and set overlap.
            if (inside.fetch_add(1) != 0)
                overlap = true;
            std::this_thread::yield();
            inside.fetch_sub(1);
            second->Unlock();
            first->Unlock();
        }
        return true;
    };
    // The two workers name the same pair in opposite order. If LockBoth simply took its own lock
    // and then waited for the other, one could hold a and wait for b while two holds b and waits
    // for a.
    auto one = std::async(std::launch::async, worker, a.get(), b.get());
    auto two = std::async(std::launch::async, worker, b.get(), a.get());
    ASSERT_EQ(std::future_status::ready, one.wait_for(kHangGuard));
    ASSERT_EQ(std::future_status::ready, two.wait_for(kHangGuard));
    EXPECT_TRUE(one.get());
    EXPECT_TRUE(two.get());
    EXPECT_FALSE(overlap.load());
}

TEST(CCrossMutexTest, TryLocksGiveMutualExclusion)
{
    auto lock = MakeLock();
    // A plain int, so the total is right only if the lock both excludes the other workers and
    // makes their writes visible.
    int counter = 0; // guarded by the lock only
    auto worker = [&]
    {
        for (int done = 0; done < 200;)
        {
            // A failed try does not advance done, so each worker makes exactly 200 increments
            // however often it is turned away.
            if (!lock->Lock("counter", true))
            {
                std::this_thread::yield();
                continue;
            }
            const int seen = counter;
            // Yielding between the read and the write widens the window for a lost update: without
            // exclusion two workers could both read 5 and both write 6.
            std::this_thread::yield();
            counter = seen + 1;
            lock->Unlock();
            ++done;
        }
    };
    std::vector<std::future<void>> workers;
    for (int i = 0; i < 4; ++i)
        workers.push_back(std::async(std::launch::async, worker));
    for (auto& w : workers)
        ASSERT_EQ(std::future_status::ready, w.wait_for(kHangGuard));
    // 4 workers times 200 increments; a lower total means an update was lost.
    EXPECT_EQ(800, counter);
}

TEST(CCrossMutexTest, LocksLeaveTheGlobalGeneratorsAlone)
{
    // Records the first value each generator gives after a fixed seed, then seeds both again. If
    // creating, taking, releasing or destroying a lock drew a number or reseeded, the values read
    // at the end would differ.
    Platform::SeedRand15(4242);
    const int expected15 = Platform::Rand15();
    std::srand(77);
    const int expectedRand = std::rand();

    Platform::SeedRand15(4242);
    std::srand(77);
    {
        auto a = MakeLock();
        auto b = MakeLock();
        ASSERT_TRUE(a->Lock("x", true));
        a->Unlock();
        ASSERT_TRUE(a->LockBoth(b.get(), "y", true));
        a->Unlock();
        b->Unlock();
    }
    EXPECT_EQ(expected15, Platform::Rand15());
    EXPECT_EQ(expectedRand, std::rand());
}
