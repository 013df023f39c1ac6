// A load into a pane redraws only what changed: the window around the panes is painted a few times, not
// over and over while a button fades between its states, and each pane a few times at most.
#include "ProjectWindowFixture.h"

#include <wx/eventfilter.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

namespace
{
// Counts the paint events of every window while it lives.
class CPaintCounter : public wxEventFilter
{
public:
    CPaintCounter() { wxEvtHandler::AddFilter(this); }
    ~CPaintCounter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_PAINT)
            ++m_paints[event.GetEventObject()];
        return Event_Skip;
    }
    void Clear() { m_paints.clear(); }
    int Total() const
    {
        int total = 0;
        for (const auto& [window, paints] : m_paints)
            total += paints;
        return total;
    }
    // Pumps events until no window has been painted for half a second (the window has settled after a
    // layout or a load, however slow the machine), or 60 s have passed.
    void WaitForStillness() const
    {
        using Clock = std::chrono::steady_clock;
        int seen = Total();
        auto lastPaint = Clock::now();
        PumpUiEvents(
            [&]
            {
                if (Total() != seen)
                {
                    seen = Total();
                    lastPaint = Clock::now();
                }
                return Clock::now() - lastPaint > std::chrono::milliseconds(500);
            },
            60000);
    }
    int Of(const wxObject* window) const
    {
        const auto found = m_paints.find(window);
        return found == m_paints.end() ? 0 : found->second;
    }
    int Most() const
    {
        int most = 0;
        for (const auto& [window, paints] : m_paints)
            most = std::max(most, paints);
        return most;
    }
    // The windows painted most, by class and name, for a failure's message.
    std::string MostPainted() const
    {
        std::string names;
        for (const auto& [object, paints] : m_paints)
            if (paints == Most())
            {
                const wxWindow* window = wxDynamicCast(object, wxWindow);
                names += wxString(object->GetClassInfo()->GetClassName()).utf8_string() + " '" +
                         (window ? window->GetName().utf8_string() : std::string()) + "' ";
            }
        return names;
    }

private:
    std::map<const wxObject*, int> m_paints;
};

class PaneRedrawGuiTest : public CProjectWindowFixture
{
};
} // namespace

// A load starts and ends tasks, which turn the Cancel button on and off: the window around it is painted
// a few times, not a dozen times over while the button fades, and each pane a few times at most. A pane has
// several causes of its own to redraw once (the load's end, its search ready, its semi-landmarks, the full
// resolution after the view rests, the strip's changes): a quick machine paints them together, a busy one
// apart, so up to ten paints of one window are allowed; a button fading repaints the window a dozen times
// for each turn.
TEST_F(PaneRedrawGuiTest, LoadPaintsEachWindowAFewTimes)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CPaintCounter paints;
    paints.WaitForStillness();
    paints.Clear();
    LoadInto(*view, "skull", kLoadIntoA);
    paints.WaitForStillness();
    EXPECT_GE(paints.Of(view->GetPaneA()), 1);
    EXPECT_LE(paints.Most(), 10) << paints.MostPainted();
}
