#include "platform/wx/CMessageBox.h"

#include "platform/wx/ToWxString.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace Platform
{
namespace
{

constexpr int kWholeTextRows = 12; // rows of the whole text when the screen has room
constexpr int kMinWholeTextRows = 4;

wxRect WorkArea(const wxWindow* window)
{
    const int index = window != nullptr ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
}

wxArtID IconOf(MessageIcon icon)
{
    switch (icon)
    {
    case MessageIcon::Warning:
        return wxART_WARNING;
    case MessageIcon::Error:
        return wxART_ERROR;
    case MessageIcon::Question:
        return wxART_QUESTION;
    case MessageIcon::Information:
        return wxART_INFORMATION;
    case MessageIcon::None:
        break;
    }
    return {};
}

// The whole text with "\r\n" as "\n", as the text control wants it.
wxString WholeText(const std::string& text)
{
    wxString whole = ToWxString(text);
    whole.Replace("\r\n", "\n");
    return whole;
}

} // namespace

int MessageRowsThatFit(wxWindow* window)
{
    // Room for the whole text, the buttons and the frame besides the shortened text.
    const int rowHeight = std::max(1, wxNORMAL_FONT->GetPixelSize().GetHeight() + 4);
    const int spare = WorkArea(window).GetHeight() / rowHeight - kWholeTextRows - 10;
    return std::clamp(spare, 8, 24);
}

namespace
{
// The window a box may belong to: parent while its window stands on the screen. A box that belongs to a
// hidden window is placed by the window manager as over that window: at the screen's corner.
wxWindow* ShownOwner(wxWindow* parent)
{
    const wxWindow* top = parent != nullptr ? wxGetTopLevelParent(parent) : nullptr;
    return top != nullptr && top->IsShownOnScreen() && !top->GetScreenRect().IsEmpty() ? parent : nullptr;
}
} // namespace

CMessageBox::CMessageBox(wxWindow* parent, const CMessage& message, const std::string& shown)
    : wxDialog(ShownOwner(parent), wxID_ANY, ToWxString(message.caption), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | (ShownOwner(parent) ? 0 : wxDIALOG_NO_PARENT))
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    const wxArtID icon = IconOf(message.icon);
    if (!icon.empty())
        top->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(icon, wxART_MESSAGE_BOX)), 0,
                 wxRIGHT, 12);
    auto* text = new wxStaticText(this, wxID_ANY, WholeText(shown));
    const int columnWidth = GetCharWidth() * kMessageColumns;
    text->Wrap(std::min(columnWidth, WorkArea(parent).GetWidth() - 120));
    top->Add(text, 1, wxEXPAND);

    m_whole = new wxTextCtrl(this, wxID_ANY, WholeText(message.text), wxDefaultPosition, wxDefaultSize,
                             wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2);
    m_whole->SetMinSize(wxSize(columnWidth, GetCharHeight() * kWholeTextRows));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxEXPAND | wxALL, 12);
    column->Add(m_whole, 1, wxEXPAND | wxLEFT | wxRIGHT, 12);
    SetSizer(column);
    AddButtons(message);
    FitIntoScreen();
}

void CMessageBox::AddButtons(const CMessage& message)
{
    long flags = 0;
    switch (message.buttons)
    {
    case MessageButtons::Ok:
        flags = wxOK;
        break;
    case MessageButtons::OkCancel:
        flags = wxOK | wxCANCEL;
        break;
    case MessageButtons::YesNo:
        flags = wxYES_NO;
        break;
    case MessageButtons::YesNoCancel:
        flags = wxYES_NO | wxCANCEL;
        break;
    }
    const bool yesNo = (flags & wxYES_NO) != 0;
    if (yesNo && message.defaultNo)
        flags |= wxNO_DEFAULT;
    GetSizer()->Add(CreateStdDialogButtonSizer(flags), 0, wxEXPAND | wxALL, 12);
    // Every button ends the box with its own id; Escape answers Cancel where there is one, else No or OK.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { EndModal(event.GetId()); });
    SetEscapeId((flags & wxCANCEL) != 0 ? wxID_CANCEL : yesNo ? wxID_NO : wxID_OK);
    const int defaultId = yesNo ? (message.defaultNo ? wxID_NO : wxID_YES) : wxID_OK;
    if (auto* button = wxDynamicCast(FindWindow(defaultId), wxButton))
    {
        button->SetDefault();
        button->SetFocus();
    }
}

void CMessageBox::FitIntoScreen()
{
    const wxRect area = WorkArea(GetParent());
    Fit();
    const int excess = GetSize().GetHeight() - area.GetHeight();
    if (excess > 0)
    {
        const int height =
            std::max(GetCharHeight() * kMinWholeTextRows, m_whole->GetMinSize().GetHeight() - excess);
        m_whole->SetMinSize(wxSize(m_whole->GetMinSize().GetWidth(), height));
        Fit();
    }
    wxSize size = GetSize();
    size.DecTo(area.GetSize());
    SetSize(size);
    // Centred on the window it belongs to (one shown: ShownOwner), else on the screen.
    const wxWindow* top = GetParent() != nullptr ? wxGetTopLevelParent(GetParent()) : nullptr;
    const wxRect over = top != nullptr ? top->GetScreenRect() : area;
    wxRect placed(over.GetPosition() + (over.GetSize() - size) / 2, size);
    placed.SetLeft(std::clamp(placed.GetLeft(), area.GetLeft(), area.GetRight() + 1 - placed.GetWidth()));
    placed.SetTop(std::clamp(placed.GetTop(), area.GetTop(), area.GetBottom() + 1 - placed.GetHeight()));
    Move(placed.GetPosition());
}

} // namespace Platform
