#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/display.h>
#include <wx/progdlg.h>

#include "project/ui/CDelayedProgressBox.h"

#include <algorithm>

namespace
{
// Work shorter than this shows no box.
std::chrono::milliseconds quietTime = CDelayedProgressBox::kDefaultQuietTime;
constexpr int kRange = 1000;
// A shown box moves and takes input this often at most: each Update of the box runs the event loop, which
// costs more than a small step of work.
std::chrono::milliseconds updateInterval = CDelayedProgressBox::kDefaultUpdateInterval;

// Centres box on the window of the first shown window from parent up (a dialog still being built is not on
// the screen yet; a pane or tree is a narrow part of its window), else on the screen; kept on the display.
void CentreOnShownParent(wxTopLevelWindow& box, wxWindow* parent)
{
    while (parent != nullptr && !parent->IsShown())
        parent = parent->GetParent();
    if (parent != nullptr)
        parent = wxGetTopLevelParent(parent);
    if (parent == nullptr)
    {
        box.CentreOnScreen();
        return;
    }
    const wxRect around = parent->GetScreenRect();
    const wxSize size = box.GetSize();
    wxPoint place(around.GetLeft() + (around.GetWidth() - size.GetWidth()) / 2,
                  around.GetTop() + (around.GetHeight() - size.GetHeight()) / 2);
    const int display = wxDisplay::GetFromWindow(parent);
    const wxRect screen =
        wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    place.x = std::max(screen.GetLeft(), std::min(place.x, screen.GetRight() + 1 - size.GetWidth()));
    place.y = std::max(screen.GetTop(), std::min(place.y, screen.GetBottom() + 1 - size.GetHeight()));
    box.Move(place);
}
} // namespace

CDelayedProgressBox::CDelayedProgressBox(wxWindow* parent, const wxString& title, const wxString& message,
                                         bool canCancel)
    : m_parent(parent), m_title(title), m_message(message), m_canCancel(canCancel)
{
}

CDelayedProgressBox::~CDelayedProgressBox() = default;

void CDelayedProgressBox::Close()
{
    m_box.reset();
}

void CDelayedProgressBox::SetQuietTime(std::chrono::milliseconds time)
{
    quietTime = time;
}

void CDelayedProgressBox::SetUpdateInterval(std::chrono::milliseconds interval)
{
    updateInterval = interval;
}

bool CDelayedProgressBox::Update(long long step, long long total)
{
    if (m_box == nullptr)
    {
        if (std::chrono::steady_clock::now() - m_start < quietTime)
            return !m_cancelled;
        m_box = std::make_unique<wxProgressDialog>(m_title, m_message, kRange, m_parent,
                                                   wxPD_APP_MODAL | wxPD_AUTO_HIDE |
                                                       (m_canCancel ? wxPD_CAN_ABORT : 0));
        CentreOnShownParent(*m_box, m_parent);
    }
    else if (const auto now = std::chrono::steady_clock::now(); now - m_lastUpdate < updateInterval)
        return !m_cancelled;
    m_lastUpdate = std::chrono::steady_clock::now();
    const long long permille = total > 0 ? kRange * std::clamp(step, 0LL, total) / total : 0;
    if (!m_box->Update(static_cast<int>(std::min<long long>(kRange - 1, permille))))
        m_cancelled = true;
    return !m_cancelled;
}

bool CDelayedProgressBox::IsCancelled()
{
    if (m_box != nullptr && !m_cancelled && !m_box->Update(m_box->GetValue()))
        m_cancelled = true;
    return m_cancelled;
}
