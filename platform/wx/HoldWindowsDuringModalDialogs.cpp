#include "platform/wx/HoldWindowsDuringModalDialogs.h"

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/utils.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{

// Disables the other top-level windows for each modal dialog entered, and enables them again as it ends;
// dialogs nest, so the holds stack.
class CModalDialogHold : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        // The hold begins inside the dialog's own loop: a hook that answers the dialog in its place (it is
        // then never shown, and no Exit follows) leaves nothing held.
        dialog->CallAfter(
            [this, dialog]
            {
                if (dialog->IsModal())
                    m_holds.emplace_back(dialog, std::make_unique<wxWindowDisabler>(dialog));
            });
        return wxID_NONE;
    }

    void Exit(wxDialog* dialog) override
    {
        // The latest hold of this dialog ends (the windows it disabled are enabled again).
        for (auto hold = m_holds.rbegin(); hold != m_holds.rend(); ++hold)
            if (hold->first == dialog)
            {
                m_holds.erase(std::next(hold).base());
                return;
            }
    }

private:
    std::vector<std::pair<wxDialog*, std::unique_ptr<wxWindowDisabler>>> m_holds;
};

} // namespace

namespace Platform
{

void HoldWindowsDuringModalDialogs()
{
    // The hook lives as long as the program: it is never unregistered, so that no order of destruction at
    // exit can meet the toolkit's list of hooks gone.
    static CModalDialogHold* const hold = []
    {
        auto* made = new CModalDialogHold;
        made->Register();
        return made;
    }();
    (void)hold;
}

} // namespace Platform
