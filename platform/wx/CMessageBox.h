#pragma once

#include "platform/Reporter.h"

#include <wx/dialog.h>

#include <string>

class wxTextCtrl;

namespace Platform
{

// The program's own message box for a message too long for the system's: the message shortened to what
// fits (ShortenMessage), the whole text below it in a scrolled, read-only text the user can select and
// copy, and the buttons under both. The box opens centred on its parent's window where that is shown (else
// on the screen) and is kept within the screen's work area, its buttons in view;
// the default button (No where the message makes No the default) has the focus, so Return answers only
// what the user sees. UI thread only.
class CMessageBox : public wxDialog
{
public:
    // In: shown - the shortened text shown above the whole one.
    CMessageBox(wxWindow* parent, const CMessage& message, const std::string& shown);

    // The whole text's control (for tests).
    wxTextCtrl* GetWholeText() const { return m_whole; }

private:
    void AddButtons(const CMessage& message);
    // Fits the box into the work area of its screen: the whole text gives up height first.
    void FitIntoScreen();

    wxTextCtrl* m_whole = nullptr;
};

// The rows of text a message box may take on the screen of window (the main screen for null).
int MessageRowsThatFit(wxWindow* window);

// The columns of text a message box shows side by side.
inline constexpr int kMessageColumns = 70;

} // namespace Platform
