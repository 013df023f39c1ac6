// How many threads the BLAS may use for a call. The library runs every call on the calling thread
// (SingleThreadedBlas.cpp), as our own worker threads supply the parallelism. A large dense solve that is
// the only registered BLAS user may run its calls on all cores instead: CBlasUse registers a dense solve for
// its lifetime, and a wide use holds the BLAS alone, so that no other registered solve's calls are split over
// threads (they wait, and keep their one-thread results bit for bit). Unregistered callers (the sparse
// solver) are not held back; they remain correct, as the library is safe to call from several threads.
#pragma once

#include <mutex>
#include <shared_mutex>
#include <thread>

extern "C" void openblas_set_num_threads(int threads);

// From this many unknowns on, a dense solve is worth spreading over all cores.
constexpr int kWideBlasUnknowns = 1000;

class CBlasUse
{
public:
    // Registers the calling thread's solve. wide: run its BLAS calls on all cores if no other registered
    // solve runs now (otherwise on the calling thread, beside the others); a narrow use waits while a wide
    // one runs.
    explicit CBlasUse(bool wide)
    {
        if (wide && std::thread::hardware_concurrency() > 1 && Lock().try_lock())
        {
            m_wide = true;
            openblas_set_num_threads(static_cast<int>(std::thread::hardware_concurrency()));
        }
        else
            Lock().lock_shared();
    }
    CBlasUse(const CBlasUse&) = delete;
    CBlasUse& operator=(const CBlasUse&) = delete;

    // Puts the BLAS back on the calling thread and ends the registration.
    ~CBlasUse()
    {
        if (m_wide)
        {
            openblas_set_num_threads(1);
            Lock().unlock();
        }
        else
            Lock().unlock_shared();
    }

    // Whether this use got all cores.
    bool IsWide() const { return m_wide; }

private:
    static std::shared_mutex& Lock()
    {
        static std::shared_mutex lock;
        return lock;
    }

    bool m_wide = false;
};
