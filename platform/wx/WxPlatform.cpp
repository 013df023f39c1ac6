#include "platform/wx/WxPlatform.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/thread.h>

#include "platform/Reporter.h"
#include "platform/ShortenMessage.h"
#include "platform/UiThread.h"
#include "platform/wx/CMessageBox.h"
#include "platform/wx/ToWxString.h"

namespace Platform
{
namespace
{

class CWxUiDispatcher : public CUiDispatcherInterface
{
public:
    bool IsUiThread() const override { return wxIsMainThread(); }

    void Post(std::function<void()> call) override
    {
        if (wxTheApp == nullptr)
        {
            call();
            return;
        }
        wxTheApp->CallAfter([call = std::move(call)]() { call(); });
    }
};

// The owner set by the innermost CScopedMessageOwner.
wxWindow* g_messageOwner = nullptr;

// The window a message box belongs to: the shown window of a CScopedMessageOwner, else the modal dialog
// open last, else the application's top window. A box owned by the dialog comes back to it when closed, and
// the dialog's modality keeps the windows behind it from taking input; a box owned by the main window
// brings that window in front of the dialog. Null when that window is hidden.
wxWindow* MessageParent()
{
    if (g_messageOwner != nullptr && g_messageOwner->IsShown())
        return g_messageOwner;
    for (auto node = wxTopLevelWindows.GetLast(); node != nullptr; node = node->GetPrevious())
        if (auto* dialog = wxDynamicCast(node->GetData(), wxDialog);
            dialog != nullptr && dialog->IsShown() && dialog->IsModal())
            return dialog;
    // A hidden window would place the box at the screen's corner, where the window manager puts what
    // belongs to a window it does not show: the box then stands on its own, centred on the screen.
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    return top != nullptr && top->IsShownOnScreen() ? top : nullptr;
}

class CWxReporter : public CReporterInterface
{
public:
    bool NeedsUiThread() const override { return true; }

    MessageAnswer Show(const CMessage& message) override
    {
        long style = 0;
        switch (message.buttons)
        {
        case MessageButtons::Ok:
            style = wxOK;
            break;
        case MessageButtons::OkCancel:
            style = wxOK | wxCANCEL;
            break;
        case MessageButtons::YesNo:
            style = wxYES_NO;
            break;
        case MessageButtons::YesNoCancel:
            style = wxYES_NO | wxCANCEL;
            break;
        }
        if (message.defaultNo &&
            (message.buttons == MessageButtons::YesNo || message.buttons == MessageButtons::YesNoCancel))
            style |= wxNO_DEFAULT;
        switch (message.icon)
        {
        case MessageIcon::None:
            style |= wxICON_NONE;
            break;
        case MessageIcon::Information:
            style |= wxICON_INFORMATION;
            break;
        case MessageIcon::Warning:
            style |= wxICON_WARNING;
            break;
        case MessageIcon::Error:
            style |= wxICON_ERROR;
            break;
        case MessageIcon::Question:
            style |= wxICON_QUESTION;
            break;
        }
        wxWindow* parent = MessageParent();
        // A text longer than the screen gets the program's own box, which keeps it and its buttons in view;
        // the system's box grows with its text past the screen's edges.
        const CShortenedMessage shortened =
            ShortenMessage(message.text, kMessageColumns, MessageRowsThatFit(parent));
        if (shortened.shortened)
        {
            CMessageBox box(parent, message, shortened.shown);
            return AnswerOf(box.ShowModal());
        }
        return AnswerOf(wxMessageBox(Platform::ToWxString(message.text),
                                     Platform::ToWxString(message.caption), style, parent));
    }

private:
    // The answer of a box's button: wxMessageBox answers wxYES..., the program's own box its button's id.
    static MessageAnswer AnswerOf(int answer)
    {
        switch (answer)
        {
        case wxYES:
        case wxID_YES:
            return MessageAnswer::Yes;
        case wxNO:
        case wxID_NO:
            return MessageAnswer::No;
        case wxOK:
        case wxID_OK:
            return MessageAnswer::Ok;
        default:
            return MessageAnswer::Cancel;
        }
    }
};

CWxUiDispatcher g_wxDispatcher;
CWxReporter g_wxReporter;

} // namespace

CScopedMessageOwner::CScopedMessageOwner(wxWindow* owner) : m_previous(g_messageOwner)
{
    g_messageOwner = owner;
}

CScopedMessageOwner::~CScopedMessageOwner()
{
    g_messageOwner = m_previous;
}

void InstallWxPlatform()
{
    SetUiDispatcher(&g_wxDispatcher);
    SetReporter(&g_wxReporter);
}

void UninstallWxPlatform()
{
    SetReporter(nullptr);
    SetUiDispatcher(nullptr);
}

} // namespace Platform
