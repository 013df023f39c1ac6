#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

// A one-line text prompt. The caller sets the prompt, the initial text and the caption, shows it
// modally, and after OK reads the entry from GetText().
class CGetTextDialog : public wxDialog
{
public:
    static constexpr int kPromptId = 1085;
    static constexpr int kTextId = 1042;

    explicit CGetTextDialog(wxWindow* parent);

    void SetPrompt(const wxString& prompt) { m_prompt = prompt; }
    void SetText(const wxString& text) { m_text = text; }
    void SetCaption(const wxString& caption) { m_caption = caption; }
    const wxString& GetText() const { return m_text; }

    // The window caption for a caption text: the text, or "Edit Dialog" when it is empty.
    static wxString CaptionFor(const wxString& caption);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    wxString m_prompt = "&Enter text:";
    wxString m_text;
    wxString m_caption;
    wxStaticText* m_promptControl = nullptr;
    wxTextCtrl* m_textControl = nullptr;
};
