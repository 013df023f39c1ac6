/*
 * Computes semi-landmark caches on a thread of its own and hands them back to the UI thread.
 * Request takes a snapshot of the landmarks into a job, Run picks up the newest job and computes
 * it, and the result is posted to the UI thread, where Publish installs it if the landmarks still
 * have the same revision. A generation number, raised by each request and cancellation, makes
 * older computations stop. The mailbox lets posted results find the worker only while they are
 * still wanted.
 */
#include "editor/CSemiLandmarkWorker.h"

#include "editor/ComputeSemiLandmarks.h"

#include "platform/UiThread.h"
#include "platform/WorkerFailure.h"
#include "project/CMeshData.h"

// One computation: the landmark set as it stood when requested, in a specimen shell that borrows the
// bound specimen's mesh search.
struct CSemiLandmarkWorker::CJob
{
    // The computation counts as cancelled as soon as the worker's generation differs from this
    // one.
    int generation = 0;
    bool noSharedFlags = false;
    float tolerance = 0;
    CMeshBlend::CMeshData shell;
    std::shared_ptr<CMailbox> mailbox;
};

// The worker as seen by publications queued for the UI thread; worker is null once they must be dropped.
struct CSemiLandmarkWorker::CMailbox
{
    CSemiLandmarkWorker* worker = nullptr;
};

CSemiLandmarkWorker::CSemiLandmarkWorker(std::function<void()> repaint)
    : m_repaint(std::move(repaint)), m_mailbox(std::make_shared<CMailbox>(CMailbox{this}))
{
    // Started in the body, when all members are initialised, because Run uses them at once.
    m_thread = std::thread([this] { Run(); });
}

CSemiLandmarkWorker::~CSemiLandmarkWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_jobLock);
        m_stop = true;
        m_pending.reset();
        // Makes a running computation see itself as cancelled, so that the join below need not
        // wait for a full result.
        ++m_generation;
    }
    m_jobReady.notify_all();
    m_thread.join();
    // A result may still be queued for the UI thread after the join; with a null worker it is
    // dropped instead of reaching a destroyed object.
    m_mailbox->worker = nullptr;
}

void CSemiLandmarkWorker::Bind(CMeshBlend::CMeshData* specimen)
{
    // Comes before the specimen changes, because a running job borrows the mesh search of the old
    // one.
    CancelAndWait();
    m_specimen = specimen;
    std::lock_guard<std::mutex> lock(m_cacheLock);
    m_cache = CSemiLandmarkCache();
}

bool CSemiLandmarkWorker::Request(bool noSharedFlags)
{
    if (!m_specimen)
        return false;
    const int revision = m_specimen->GetLandmarks().GetRevision();
    // Only this thread writes the cache, so its revision can be read without the lock.
    if (revision == m_cache.revision || revision == m_lastRequestedRevision)
        return false;
    m_lastRequestedRevision = revision;

    auto job = std::make_unique<CJob>();
    job->noSharedFlags = noSharedFlags;
    job->tolerance = SemiLandmarkTolerance(*m_specimen);
    job->shell.GetLandmarks() = m_specimen->GetLandmarks();
    job->shell.extents = m_specimen->extents;
    const CMeshSearch* search = m_specimen->GetOverrideSearch();
    job->shell.SetOverrideSearch(search ? search : &m_specimen->GetMeshSearch());
    job->mailbox = m_mailbox;
    {
        std::lock_guard<std::mutex> lock(m_jobLock);
        job->generation = ++m_generation;
        // Replaces a job that has not started yet, so at most one waits and quick edits do not
        // pile up.
        m_pending = std::move(job);
    }
    m_jobReady.notify_one();
    return true;
}

void CSemiLandmarkWorker::CancelAndWait()
{
    {
        std::unique_lock<std::mutex> lock(m_jobLock);
        m_pending.reset();
        ++m_generation;
        // The wait releases m_jobLock, which Run needs to clear m_busy. Afterwards no job is left
        // that uses the specimen.
        m_idle.wait(lock, [this] { return !m_busy; });
    }
    // Results already posted hold the old mailbox and find it empty; jobs requested from now on
    // get the new one.
    m_mailbox->worker = nullptr;
    m_mailbox = std::make_shared<CMailbox>(CMailbox{this});
    // The cancelled revision has to be computable again.
    m_lastRequestedRevision = -1;
}

CSemiLandmarkCache CSemiLandmarkWorker::CopyCache() const
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    return m_cache;
}

void CSemiLandmarkWorker::ReadCache(const std::function<void(const CSemiLandmarkCache&)>& reader) const
{
    // The reader runs with the lock held, so it must not call CopyCache or ReadCache on this
    // worker, which would lock the same mutex again.
    std::lock_guard<std::mutex> lock(m_cacheLock);
    reader(m_cache);
}

void CSemiLandmarkWorker::Run()
{
    for (;;)
    {
        std::unique_ptr<CJob> job;
        {
            std::unique_lock<std::mutex> lock(m_jobLock);
            m_jobReady.wait(lock, [this] { return m_stop || m_pending; });
            if (m_stop)
                return;
            job = std::move(m_pending);
            // Set under the same lock that takes the job. Otherwise CancelAndWait could find
            // nothing pending and nothing busy while a job is about to run.
            m_busy = true;
        }
        try
        {
            if (std::shared_ptr<CSemiLandmarkCache> result = Compute(*job))
            {
                // Held weakly, so a queued result does not keep a replaced mailbox alive.
                std::weak_ptr<CMailbox> mailbox = job->mailbox;
                Platform::PostToUiThread(
                    [mailbox, result]
                    {
                        const std::shared_ptr<CMailbox> box = mailbox.lock();
                        if (box && box->worker)
                            box->worker->Publish(std::make_unique<CSemiLandmarkCache>(std::move(*result)));
                    });
            }
        }
        catch (...)
        {
            // The pane keeps its last cache; the user learns why the semi-landmarks stayed as they were.
            Platform::ReportWorkerFailure("The semi-landmark computation", std::current_exception());
        }
        // The shell with its borrowed search must be gone before m_busy is cleared, since
        // CancelAndWait then lets the caller go on.
        job.reset();
        {
            std::lock_guard<std::mutex> lock(m_jobLock);
            m_busy = false;
        }
        m_idle.notify_all();
    }
}

std::unique_ptr<CSemiLandmarkCache> CSemiLandmarkWorker::Compute(CJob& job)
{
    const auto cancelled = [this, &job] { return m_generation.load() != job.generation; };
    // A copy, so the cache lock is not held during the long computation and the UI thread can go
    // on reading.
    const CSemiLandmarkCache old = CopyCache();
    auto cache = std::make_unique<CSemiLandmarkCache>();
    if (!ComputeSemiLandmarks(job.shell, old, job.noSharedFlags, cancelled, *cache))
        return nullptr;
    cache->CheckConsistency(job.tolerance, job.shell.GetLandmarks());
    return cancelled() ? nullptr : std::move(cache);
}

void CSemiLandmarkWorker::Publish(std::unique_ptr<CSemiLandmarkCache> result)
{
    // Landmarks edited since the snapshot have a newer revision, and the result is dropped.
    if (!m_specimen || m_specimen->GetLandmarks().GetRevision() != result->revision)
        return;
    {
        std::lock_guard<std::mutex> lock(m_cacheLock);
        m_cache = std::move(*result);
    }
    // Nothing was edited since the snapshot: every primitive's entries are now current.
    m_specimen->GetLandmarks().ClearModified();
    ++m_publications;
    // Called after the cache lock is released, so the repaint can read the new cache.
    if (m_repaint)
        m_repaint();
}
