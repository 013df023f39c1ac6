/*
 * Links a worker's progress manager to a view. Start registers Step and Text with a raw pointer to
 * the relay; each passes its report to the view first and then answers false once IsStopped holds.
 */
#include "views/CViewTaskProgress.h"

#include "views/CQuorlCommonView.h"
#include "toolbox/CProgressManager.h"

#include <utility>

std::shared_ptr<CViewTaskProgress> CViewTaskProgress::Start(CQuorlCommonView& view,
                                                            std::shared_ptr<std::atomic<bool>> stop,
                                                            CProgressManager& manager)
{
    auto relay = std::make_shared<CViewTaskProgress>(view, std::move(stop));
    manager.SetProgressCallback(&CViewTaskProgress::Step, relay.get());
    manager.SetMessageCallback(&CViewTaskProgress::Text, relay.get());
    return relay;
}

// The count is taken at construction, so presses of Cancel made before this worker started do not
// stop it.
CViewTaskProgress::CViewTaskProgress(CQuorlCommonView& view, std::shared_ptr<std::atomic<bool>> stop)
    : m_view(view), m_stop(std::move(stop)), m_cancelCount(view.GetCancelCount())
{
}

bool CViewTaskProgress::IsStopped() const
{
    // Compares counts instead of reading a flag: with 3 presses at the start, a fourth makes them
    // differ.
    return (m_stop && m_stop->load()) || m_view.GetCancelCount() != m_cancelCount;
}

void CViewTaskProgress::Rest() const
{
    CQuorlCommonView::OnProgressStep(1, 1, &m_view);
}

bool CViewTaskProgress::Step(int step, int total, void* relay)
{
    const auto* self = static_cast<const CViewTaskProgress*>(relay);
    CQuorlCommonView::OnProgressStep(step, total, &self->m_view);
    return !self->IsStopped();
}

bool CViewTaskProgress::Text(const char* text, void* relay)
{
    const auto* self = static_cast<const CViewTaskProgress*>(relay);
    CQuorlCommonView::OnProgressMessage(text, &self->m_view);
    return !self->IsStopped();
}
