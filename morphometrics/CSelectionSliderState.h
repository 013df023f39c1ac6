#pragma once

// The selection band of a range slider: a plain drag removes the band, a drag with Shift held spans it
// from where the Shift-drag began to the thumb, and releasing the thumb with Shift still held keeps that
// anchor so that a further Shift-drag moves the other end again. The slider control feeds it its scroll
// notifications and shows the band it answers.
class CSelectionSliderState
{
public:
    // Scroll notification codes, as the slider reports them.
    enum EScrollCode
    {
        kLineUp = 0,
        kLineDown = 1,
        kPageUp = 2,
        kPageDown = 3,
        kThumbPosition = 4,
        kThumbTrack = 5,
        kTop = 6,
        kBottom = 7,
        kEndTrack = 8,
    };

    // A selection band; both ends -1 when there is none.
    struct CBand
    {
        int minimum = -1;
        int maximum = -1;

        bool IsEmpty() const { return minimum == -1 && maximum == -1; }
        bool operator==(const CBand&) const = default;
    };

    // Applies one notification.
    // In:  code - EScrollCode; position - the thumb position after the step; lineSize, pageSize - the
    //      slider's steps; shift - whether Shift is held; band - the band shown now.
    // Returns the band to show afterwards (band itself when nothing changes).
    CBand OnScroll(int code, int position, int lineSize, int pageSize, bool shift, CBand band);

    bool IsSelecting() const { return m_selecting; }
    bool HasAnchor() const { return m_anchorHeld; }
    int GetAnchor() const { return m_anchor; }

    // The (minimum, maximum) a slider stands for: its band, or the thumb position twice without one.
    static CBand RangeOf(const CBand& band, int thumb);

private:
    bool m_selecting = false;
    bool m_anchorHeld = false;
    int m_anchor = -1;
};
