#pragma once

#include <wx/string.h>

#include <chrono>
#include <memory>

class wxProgressDialog;
class wxWindow;

// A progress box for long work that shows only once the work has taken longer than a moment (0.3 s), so
// that short work flashes nothing. Until then Update costs a clock reading; once shown (centred on the
// window of its parent, or of the nearest shown window above it, and kept on the display), an Update moves
// the bar and lets the window draw and answer at most every 50 ms, and costs a clock reading in between.
// A shown box holds every other window of the program (it disables them until it goes). A modal dialog
// already on the screen does not get its own hold back from the toolkit once it is enabled again: work with
// a box runs before a dialog shows or after it has closed.
class CDelayedProgressBox
{
public:
    // In: parent, title, message - the owner, caption and words of the box; canCancel - whether it offers
    //     Cancel.
    CDelayedProgressBox(wxWindow* parent, const wxString& title, const wxString& message, bool canCancel);
    ~CDelayedProgressBox();
    CDelayedProgressBox(const CDelayedProgressBox&) = delete;
    CDelayedProgressBox& operator=(const CDelayedProgressBox&) = delete;

    // Shows step of total (the box first when the moment has passed). Returns false once the user pressed
    // Cancel.
    bool Update(long long step, long long total);
    // Lets a shown box handle input still waiting for it (a click on Cancel made as the work ended) and
    // returns whether the user pressed Cancel. Shows no box.
    bool IsCancelled();
    // Takes the box off the screen for good, as the work has ended: words shown next stand alone.
    void Close();

    // How long work runs before its box shows (kDefaultQuietTime); tests set 0 to see the box of short work.
    static constexpr std::chrono::milliseconds kDefaultQuietTime{300};
    static void SetQuietTime(std::chrono::milliseconds quietTime);
    // How often at most a shown box moves and takes input (kDefaultUpdateInterval); tests set 0 to let a
    // box answer a click at every step of quick work.
    static constexpr std::chrono::milliseconds kDefaultUpdateInterval{50};
    static void SetUpdateInterval(std::chrono::milliseconds interval);

private:
    wxWindow* m_parent;
    wxString m_title, m_message;
    bool m_canCancel;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_lastUpdate;
    std::unique_ptr<wxProgressDialog> m_box;
    bool m_cancelled = false;
};
