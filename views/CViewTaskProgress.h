#pragma once

#include <atomic>
#include <memory>

class CProgressManager;
class CQuorlCommonView;

// What a worker started from a view reports through: the view's progress strip, and the two requests that
// stop it at its next progress report - the starter's stop flag (the view closes) and the view's Cancel
// button pressed after the worker started. Cancel stays seen once pressed, whatever later reports (a new
// phase starting at step 0, or another worker of the view) do to the strip.
class CViewTaskProgress
{
public:
    // Fills manager with callbacks that report to view and answer whether to go on. The relay must outlive
    // every copy of manager in use: the worker keeps the returned pointer. The view must outlive the worker.
    static std::shared_ptr<CViewTaskProgress>
    Start(CQuorlCommonView& view, std::shared_ptr<std::atomic<bool>> stop, CProgressManager& manager);

    CViewTaskProgress(CQuorlCommonView& view, std::shared_ptr<std::atomic<bool>> stop);

    // True once the stop flag (may be null) is set or Cancel was pressed after the start (any thread).
    bool IsStopped() const;
    // Shows step of total in the view's strip; answers whether the worker goes on (!IsStopped()). For a
    // worker whose own progress callback does more than relay (any thread).
    bool Report(int step, int total) const { return Step(step, total, const_cast<CViewTaskProgress*>(this)); }
    // Puts the view's strip back at rest (a stopped worker leaves it mid-way).
    void Rest() const;
    CQuorlCommonView& GetView() const { return m_view; }

private:
    static bool Step(int step, int total, void* relay);
    static bool Text(const char* text, void* relay);

    CQuorlCommonView& m_view;
    std::shared_ptr<std::atomic<bool>> m_stop;
    unsigned m_cancelCount; // the view's count of Cancel presses at the start
};
