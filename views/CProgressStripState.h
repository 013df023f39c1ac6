#pragma once

#include <cstdint>
#include <string>

// What the progress strip of a view shows and the logic that turns progress reports into it: the bar
// position (0..1000), the remaining-time text and whether Cancel is enabled, with the cancel event that a
// report sets and the Cancel button resets. Not locked: the view serialises the calls.
class CProgressStripState
{
public:
    struct CDisplay
    {
        int position = 0;
        std::string text;
        bool cancelEnabled = false;

        bool operator==(const CDisplay& other) const = default;
    };

    // Takes a report of step out of total at time now (milliseconds of a monotonic clock). Step 0 (but again
    // while the run stands at step 0 of the same total), or the first report, starts the clock and enables
    // Cancel; a step at or past the total (or a total below 1)
    // ends the run: bar 0, text empty, Cancel disabled. In between the bar moves and the text shows the
    // remaining time (Estimate), changed only when the estimate crosses a half second: none is shown until
    // the bar has moved. Every start and end sets the cancel event.
    void Update(int step, int total, std::uint32_t now);

    // The time left at now without a new report (the view calls it a few times a second while a run goes
    // on), so that it counts down between reports and rises while a step runs long.
    void Tick(std::uint32_t now);

    // The time left at now in milliseconds, or -1 when nothing is known yet. It follows the steps made
    // since the run started (or since a step went back, which starts a new measure), at their rate. Until
    // the next report is due (a usual stride of steps at that rate) it counts down; past that it rises by
    // as much as the report is late.
    int Estimate(std::uint32_t now) const;

    // The Cancel button: resets the cancel event and disables the button.
    void Cancel();

    // While held (the work waits for the user's answer to a question of its own), Cancel is disabled and
    // no remaining time is shown; released, Cancel is enabled again when the run goes on and was not
    // cancelled, and the estimate is measured anew from the first report after the release, so the time
    // the question stood open is not counted. Holds nest: each hold is released by its own release.
    void HoldCancel(bool held);

    const CDisplay& GetDisplay() const { return m_display; }
    bool IsCancelEventSet() const { return m_cancelEvent; }
    bool IsRunning() const { return m_startTick != 0; }

    // The remaining-time text: "  %1.1f sec(s) remaining" under a minute, "min(s)" under an hour, else
    // "hour(s)".
    static std::string FormatRemaining(int remainingMs);

private:
    void Finish();
    // Shows the estimate at now unless a question holds the strip or nothing is known.
    void ShowEstimate(std::uint32_t now);
    // Starts measuring the remaining time at step.
    void Restart(int step, std::uint32_t now);

    CDisplay m_display;
    std::uint32_t m_startTick = 0;
    int m_startStep = 0;
    int m_lastStep = 0;
    int m_lastTotal = 0;
    std::uint32_t m_advanceTick = 0; // when the step last moved on (the start until it did)
    int m_advances = 0;              // reports that moved the step on since the measure started
    int m_lastRemainingMs = 0;
    bool m_cancelEvent = true;
    int m_cancelHolds = 0;
    // A question was open since the measure started: the next report starts a new one.
    bool m_remeasure = false;
};
