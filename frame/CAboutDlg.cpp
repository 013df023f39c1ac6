/*
 * Builds the About box from a bitmap resource, a title and a notice text that carries the build's
 * version. A click on the icon reads the web page's address from a resource and opens it in the
 * default browser. The address is looked up at each click, so the box itself does not depend on
 * it.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/artprov.h>
#include <wx/statbmp.h>

#include "frame/CAboutDlg.h"

#include "views/LoadResourceBitmap.h"
#include "platform/Resources.h"

#ifndef TESSOREL_VERSION_TEXT
#error "TESSOREL_VERSION_TEXT must be defined by the build"
#endif

namespace
{

constexpr int kProgramIconId = 128;
constexpr int kMakersPageStringId = 135;

// Gives an empty string when the resource is not found, which OnIconClick takes as nothing to
// open.
std::string MakersPage()
{
    const Platform::CResource page = Platform::FindResource("STRING", kMakersPageStringId);
    if (!page.IsValid())
        return {};
    // The length comes from the resource, so the data needs no terminating zero.
    std::string address(reinterpret_cast<const char*>(page.data), page.size);
    // For text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    address.erase(address.find_last_not_of(" \r\n\t") + 1);
    return address;
}

} // namespace

std::string CAboutDlg::GetVersionText()
{
    return TESSOREL_VERSION_TEXT;
}

// The lines end in "\r\n" here; the constructor turns them into "\n" for its text control.
std::string CAboutDlg::GetNoticeText()
{
    return "Landmark-based morphometrics of three-dimensional surface scans.\r\nCopyright (C) "
           "Osvo.\r\nVersion: " +
           GetVersionText();
}

CAboutDlg::CAboutDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, "About Tessorel")
{
    wxBitmap icon = LoadResourceBitmap(kProgramIconId, GetBitmapMaskColour());
    // A stock information icon keeps the box usable, and its link clickable, when the program's
    // icon cannot be loaded.
    if (!icon.IsOk())
        icon = wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX);
    wxStaticBitmap* iconControl = new wxStaticBitmap(this, kIconId, icon);
    iconControl->SetCursor(wxCursor(wxCURSOR_HAND));
    iconControl->SetToolTip("Visit the makers' web page");
    iconControl->Bind(wxEVT_LEFT_DOWN, &CAboutDlg::OnIconClick, this);

    wxStaticText* title = new wxStaticText(this, kTitleId, "Tessorel"); // the version is the notice's
    title->SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS).Bold()));
    wxString notice = wxString::FromUTF8(GetNoticeText());
    notice.Replace("\r\n", "\n");
    wxStaticText* noticeText = new wxStaticText(this, kNoticeId, notice);
    noticeText->SetFont(wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS)));

    wxBoxSizer* texts = new wxBoxSizer(wxVERTICAL);
    texts->Add(title, 0, wxBOTTOM, 6);
    texts->Add(noticeText);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(iconControl, 0, wxRIGHT, 12);
    row->Add(texts, 1);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 1, wxEXPAND | wxALL, 12);
    column->Add(CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    // Fitting gives the dialog its final size, which centring needs, so it comes first.
    SetSizerAndFit(column);
    CentreOnParent();
}

void CAboutDlg::OnIconClick(wxMouseEvent& event)
{
    // Shows the wait cursor until the handler returns, as starting a browser can take a while.
    wxBusyCursor wait;
    const std::string page = MakersPage();
    if (!page.empty())
        wxLaunchDefaultBrowser(wxString::FromUTF8(page));
    event.Skip();
}
