#pragma once

namespace Platform
{

// From now on, while any modal dialog of the program runs (a dialog's ShowModal, a message box, a file
// dialog), every other top-level window of the program is disabled: it takes no click or key and opens no
// menu until the dialog closes, whether or not a window manager runs and however the toolkit grabs input.
// A dialog opened from a modal dialog holds that one too. Calling it again changes nothing.
void HoldWindowsDuringModalDialogs();

} // namespace Platform
