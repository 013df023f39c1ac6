#pragma once

// Steps of the Export dialog as the user takes them in the real program: waiting for the dialog to run
// with its atlases (a big study's search shows a progress box first) and finding a format row on the screen.
#include "editor/ui/ProjectWindowFixture.h"

#include <wx/listbox.h>
#include <wx/odcombo.h>
#include <wx/progdlg.h>
#include <wx/timer.h>

#include <functional>

// The modal Export dialog once its atlas list is filled, or null. The dialog counts as modal while it fills
// itself, and its search's progress box lets timers run meanwhile (on a loaded machine): with the list
// filled the modal loop is running or about to run. A cancelled search leaves the list empty.
inline CExportDialog* FilledExportDialog()
{
    CExportDialog* dialog = ModalExportDialog();
    auto* atlas = dialog != nullptr
                      ? static_cast<wxOwnerDrawnComboBox*>(dialog->FindWindow(CExportDialog::kAtlasId))
                      : nullptr;
    return atlas != nullptr && atlas->GetCount() > 0 ? dialog : nullptr;
}

// The progress box shown on the screen, or null.
inline wxGenericProgressDialog* ShownProgressBox()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<wxGenericProgressDialog*>(window); found && found->IsShownOnScreen())
            return found;
    return nullptr;
}

// Acts on the Export dialog once it runs modally with its atlases (FilledExportDialog), from a timer.
class CExportDialogActor : public wxTimer
{
public:
    explicit CExportDialogActor(std::function<void(CExportDialog*)> act) : m_act(std::move(act))
    {
        Start(30);
    }

    void Notify() override
    {
        if (CExportDialog* dialog = FilledExportDialog())
        {
            Stop();
            m_act(dialog);
        }
    }

private:
    std::function<void(CExportDialog*)> m_act;
};

// The middle of the row on the screen, found by the list's own hit test down its client area.
inline wxPoint RowOnScreen(wxListBox& list, int row)
{
    const int x = list.GetClientSize().x / 2;
    int top = -1, bottom = -1;
    for (int y = 0; y < list.GetClientSize().y; ++y)
        if (list.HitTest(wxPoint(x, y)) == row)
        {
            top = top < 0 ? y : top;
            bottom = y;
        }
    EXPECT_GE(top, 0) << "row " << row << " is in view";
    return list.ClientToScreen(wxPoint(x, (top + bottom) / 2));
}
