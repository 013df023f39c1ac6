// Pane C's morph on a worker: the specimens are copied on this thread, the worker aligns, warps and builds
// the surfaces from the copies, and the pane shows the result when the worker reports back. A worker whose
// morph is no longer wanted (the pane was reset, or shows something else now) is given up: it ends on its
// own, reading nothing but its copies, and is joined when it reports or when the pane goes.
#include "editor/ui/panes/CPointSetRegistrationWindow.h"

#include "editor/CMorphJob.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "platform/Reporter.h"
#include "project/CBlobInterface.h"
#include "project/CMeshData.h"
#include "toolbox/CProgressManager.h"
#include "views/CTextureFont.h"

#include <atomic>
#include <thread>

namespace
{
constexpr std::uint32_t kNoAlignment = 0x2000;
} // namespace

struct CPointSetRegistrationWindow::CMorphWorker
{
    std::uint64_t id = 0;
    std::thread thread;
    std::atomic<bool> cancel{false};
    CMorphJob::CResult result;
    // What the pane needs to show the result.
    CMeshDataRegistrationWindow* paneA = nullptr;
    CMeshDataRegistrationWindow* paneB = nullptr;
    float t = 0.0f;
    bool quiet = false;
    CProgressManager progress;
};

CPointSetRegistrationWindow::~CPointSetRegistrationWindow()
{
    // Nothing is reported any more: the view may be gone already.
    if (m_job)
    {
        m_job->cancel = true;
        m_abandonedJobs.push_back(std::move(m_job));
    }
    for (const std::shared_ptr<CMorphWorker>& job : m_abandonedJobs)
        job->thread.join();
    CloseMorphBlob();
}

bool CPointSetRegistrationWindow::StartMorphJob(CMeshDataRegistrationWindow& paneA,
                                                CMeshDataRegistrationWindow& paneB, const CMorphRequest& request)
{
    CMeshBlend::CMeshData& a = *paneA.GetMeshData();
    CMeshBlend::CMeshData& b = *paneB.GetMeshData();
    std::optional<CMorphJob::CSpecimen> specimenA = CMorphJob::Snapshot(a.GetMesh());
    std::optional<CMorphJob::CSpecimen> specimenB = specimenA ? CMorphJob::Snapshot(b.GetMesh()) : std::nullopt;
    if (!specimenA || !specimenB)
        return false;
    AbandonMorphJob();
    CMorphJob::CInput input;
    input.a = std::move(*specimenA);
    input.b = std::move(*specimenB);
    // The alignment travels with the job and comes back with its result.
    input.align = m_corresponding.Build(a, b, false) || !m_aligned;
    m_aligned = false;
    input.landmarksA = m_corresponding.GetA();
    input.landmarksB = m_corresponding.GetB();
    input.t = request.t;
    input.alpha = GetOpacityValue();
    input.noWarp = request.noWarp || (GetDisplayFlags() & kNoAlignment) != 0;
    input.morph = std::move(m_morph);
    m_morph = std::make_unique<CAToBMorph>();
    auto job = std::make_shared<CMorphWorker>();
    job->id = m_nextJobId++;
    job->paneA = &paneA;
    job->paneB = &paneB;
    job->t = request.t;
    job->quiet = request.quiet;
    if (request.progress != nullptr)
        job->progress = *request.progress;
    job->progress.SetProgress(0, 5);
    // The worker reports through the pane's event queue; the pane joins every worker before it goes, so a
    // report never outlives it.
    job->thread = std::thread(
        [this, raw = job.get(), input = std::move(input)]() mutable
        {
            raw->result = CMorphJob::Run(std::move(input), raw->cancel);
            CallAfter([this, id = raw->id]() { OnMorphJobDone(id); });
        });
    m_job = std::move(job);
    return true;
}

void CPointSetRegistrationWindow::AbandonMorphJob()
{
    if (!m_job)
        return;
    m_job->cancel = true;
    m_job->progress.SetProgress(5, 5);
    m_abandonedJobs.push_back(std::move(m_job));
    m_job.reset();
}

void CPointSetRegistrationWindow::OnMorphJobDone(std::uint64_t id)
{
    for (auto it = m_abandonedJobs.begin(); it != m_abandonedJobs.end(); ++it)
        if ((*it)->id == id)
        {
            (*it)->thread.join();
            m_abandonedJobs.erase(it);
            return;
        }
    if (!m_job || m_job->id != id)
        return;
    const std::shared_ptr<CMorphWorker> job = std::move(m_job);
    m_job.reset();
    job->thread.join();
    CMorphJob::CResult& result = job->result;
    m_morph = std::move(result.morph);
    if (result.aligned != CAToBMorph::Status::Ok)
    {
        if (!job->quiet)
            Platform::ShowMessage(CAToBMorph::GetMessage(result.aligned));
    }
    else
    {
        m_aligned = true;
        if (result.warped == CAToBMorph::Status::FitFailed && !m_fitFailureShown && !job->quiet)
        {
            m_fitFailureShown = true;
            Platform::ShowMessage(CAToBMorph::GetMessage(result.warped));
        }
        m_redEnergy = m_morph->GetRedEnergy();
        m_blueEnergy = m_morph->GetBlueEnergy();
        const CMeshBlend::CMeshData* a = job->paneA->GetMeshData();
        const CMeshBlend::CMeshData* b = job->paneB->GetMeshData();
        if (a != nullptr && b != nullptr)
            m_landmarks.CombineFrom(m_morph->GetCombineInput(a->GetLandmarks(), b->GetLandmarks(), job->t));
        m_redMesh = std::move(result.red);
        m_blueMesh = std::move(result.blue);
        m_combinedMesh = std::move(result.combined);
        m_content.ShowMorph();
        if (m_reframePending)
            Reframe(m_combinedMesh);
    }
    Refresh(false);
    job->progress.SetProgress(5, 5);
}
