// The plug-in's dialog answered as the user does: an atlas chosen in its list (or the one offered), then OK.
#pragma once

#include "project/ui/CExportDialog.h"

#include <gtest/gtest.h>

#include <wx/odcombo.h>
#include <wx/dialog.h>

// Presses the dialog's OK, taking the atlas it offers.
inline void ConfirmPluginDialog(wxDialog& dialog)
{
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(dialog.FindWindow(wxID_OK));
    dialog.ProcessWindowEvent(click);
}

// Chooses the atlas named atlasName (UTF-8) in the dialog's atlas list and presses OK.
inline void ChoosePluginAtlas(wxDialog& dialog, const std::string& atlasName)
{
    auto* atlas = dynamic_cast<wxOwnerDrawnComboBox*>(dialog.FindWindow(CExportDialog::kAtlasId));
    ASSERT_NE(nullptr, atlas);
    ASSERT_TRUE(atlas->SetStringSelection(wxString::FromUTF8(atlasName)));
    wxCommandEvent choose(wxEVT_COMBOBOX, CExportDialog::kAtlasId);
    choose.SetEventObject(atlas);
    choose.SetInt(atlas->GetSelection());
    atlas->ProcessWindowEvent(choose);
    ConfirmPluginDialog(dialog);
}
