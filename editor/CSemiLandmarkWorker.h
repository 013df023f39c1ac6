#pragma once

#include "editor/CSemiLandmarkCache.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace CMeshBlend
{
class CMeshData;
}

// The semi-landmark computation of one mesh pane: one worker thread that fills a new cache from a
// snapshot of the specimen's landmark set and hands it to the user-interface thread, which publishes it
// only while the specimen's landmark revision is still the one computed. Requests coalesce: a request made
// while one is waiting replaces it, and a running computation stops early when a newer one arrives.
//
// Threads: every public operation runs on the UI thread except CopyCache, which any thread may call.
// The worker reads the specimen's mesh search (not its landmarks) while it runs: call CancelAndWait (or
// Bind) before that search or the specimen changes or goes away.
class CSemiLandmarkWorker
{
public:
    // repaint - run on the UI thread after a publication (the pane invalidates itself).
    explicit CSemiLandmarkWorker(std::function<void()> repaint);
    // Cancels, joins the thread and drops publications still queued for the UI thread.
    ~CSemiLandmarkWorker();

    CSemiLandmarkWorker(const CSemiLandmarkWorker&) = delete;
    CSemiLandmarkWorker& operator=(const CSemiLandmarkWorker&) = delete;

    // Binds the specimen whose semi-landmarks the worker computes (null for none): waits for the worker to
    // stop, empties the cache and forgets the last requested revision.
    void Bind(CMeshBlend::CMeshData* specimen);

    // Starts a computation when the bound specimen's landmark revision is neither the cached nor the last
    // requested one. The landmark set is copied here, on the UI thread.
    // In: noSharedFlags - passed to the sample computations.
    // Returns true when a computation was requested.
    bool Request(bool noSharedFlags = false);

    // Drops the waiting request, stops the running computation, waits until the worker is idle and drops
    // publications still queued. The cache and the last requested revision stay.
    void CancelAndWait();

    // A copy of the published cache, taken under the cache lock.
    CSemiLandmarkCache CopyCache() const;

    // Runs reader on the published cache under the cache lock (copy what is needed; keep it short).
    void ReadCache(const std::function<void(const CSemiLandmarkCache&)>& reader) const;

    int GetLastRequestedRevision() const { return m_lastRequestedRevision; }

    // Number of caches published so far (for tests and diagnostics).
    int GetPublicationCount() const { return m_publications; }

private:
    struct CJob;
    struct CMailbox;

    void Run();
    // Computes one job; null when it was cancelled or superseded.
    std::unique_ptr<CSemiLandmarkCache> Compute(CJob& job);
    // On the UI thread: publishes result when the specimen still has its revision.
    void Publish(std::unique_ptr<CSemiLandmarkCache> result);

    std::function<void()> m_repaint;
    CMeshBlend::CMeshData* m_specimen = nullptr;
    int m_lastRequestedRevision = -1;
    int m_publications = 0;

    mutable std::mutex m_cacheLock;
    CSemiLandmarkCache m_cache;

    std::mutex m_jobLock;
    std::condition_variable m_jobReady;
    std::condition_variable m_idle;
    std::unique_ptr<CJob> m_pending;
    bool m_busy = false;
    bool m_stop = false;
    // Raised by every request and cancellation; a job of an older generation stops.
    std::atomic<int> m_generation{0};

    // Publications queued for the UI thread reach the worker through this; reset when the worker goes.
    std::shared_ptr<CMailbox> m_mailbox;
    std::thread m_thread;
};
