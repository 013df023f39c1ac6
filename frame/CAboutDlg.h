#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include <string>

// The "About Tessorel" box: the program icon, which links to the makers' web page, the title, a notice
// with the program's version, and OK.
class CAboutDlg : public wxDialog
{
public:
    // Control ids of the box.
    static constexpr int kIconId = 1005;
    static constexpr int kTitleId = 1006;
    static constexpr int kNoticeId = 1007;

    explicit CAboutDlg(wxWindow* parent);

    // The notice text: the program's notice followed by "\r\nVersion: " and the program's version.
    static std::string GetNoticeText();

    // The program's version as the build states it.
    static std::string GetVersionText();

private:
    void OnIconClick(wxMouseEvent& event);
};
