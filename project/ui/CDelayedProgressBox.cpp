#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/progdlg.h>

#include "project/ui/CDelayedProgressBox.h"

#include <algorithm>

namespace
{
// Work shorter than this shows no box.
std::chrono::milliseconds quietTime = CDelayedProgressBox::kDefaultQuietTime;
constexpr int kRange = 1000;
} // namespace

CDelayedProgressBox::CDelayedProgressBox(wxWindow* parent, const wxString& title, const wxString& message,
                                         bool canCancel)
    : m_parent(parent), m_title(title), m_message(message), m_canCancel(canCancel)
{
}

CDelayedProgressBox::~CDelayedProgressBox() = default;

void CDelayedProgressBox::SetQuietTime(std::chrono::milliseconds time)
{
    quietTime = time;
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
    }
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
