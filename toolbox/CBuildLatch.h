#pragma once

#include <atomic>
#include <mutex>

// Says whether data derived on first use has been built, for an owner whose const readers may build it from
// several threads at once: the first reader builds under the lock while the others wait, and once built a
// reader pays one atomic load. Copies and moves take the state, never the lock (each latch has its own).
// The owner's writers change the state without the lock, as they never overlap a reader.
class CBuildLatch
{
public:
    explicit CBuildLatch(bool built = false) : m_built(built) {}
    CBuildLatch(const CBuildLatch& other) noexcept : m_built(other.IsBuilt()) {}
    CBuildLatch& operator=(const CBuildLatch& other) noexcept
    {
        Set(other.IsBuilt());
        return *this;
    }

    bool IsBuilt() const { return m_built.load(std::memory_order_acquire); }

    // Runs build once unless the data is built, then marks it built; concurrent callers return only once
    // the data is built. An exception from build leaves the state unbuilt.
    template <class Build>
    void BuildOnce(Build&& build) const
    {
        if (IsBuilt())
            return;
        const std::lock_guard<std::mutex> lock(m_lock);
        if (m_built.load(std::memory_order_relaxed))
            return;
        build();
        m_built.store(true, std::memory_order_release);
    }

    // Runs read(built) while no first build can run, so that a copy sees the data before or after it.
    template <class Read>
    void ReadSettled(Read&& read) const
    {
        if (IsBuilt())
        {
            read(true);
            return;
        }
        const std::lock_guard<std::mutex> lock(m_lock);
        read(m_built.load(std::memory_order_relaxed));
    }

    // For the owner's writers only.
    void Set(bool built) { m_built.store(built, std::memory_order_release); }

private:
    mutable std::atomic<bool> m_built;
    mutable std::mutex m_lock;
};
