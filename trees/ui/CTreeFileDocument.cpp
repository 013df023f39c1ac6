#include "trees/ui/CTreeFileDocument.h"

#include "trees/CMeshDoubler.h"
#include "trees/gl/CMeshLoader.h"
#include "trees/ui/CTreeFileView.h"
#include "trees/ui/CheckStoredTree.h"

#include "platform/wx/ChosenFilePaths.h"
#include "project/CTreeOnDisk.h"

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/filename.h>

wxIMPLEMENT_DYNAMIC_CLASS(CTreeFileDocument, OpenGL::COpenGLDocument);

namespace
{
constexpr int kPreviewId = 1035;
constexpr int kAccurateId = 1074;
} // namespace

bool ShowTreeOptionsDialog(wxWindow* parent)
{
    wxDialog dialog(parent, wxID_ANY, "Tree Viewing Options");
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(&dialog, wxID_ANY, "Do you want to load the preview or complete data?"), 0,
             wxALL, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* preview = new wxButton(&dialog, kPreviewId, "&Preview");
    auto* accurate = new wxButton(&dialog, kAccurateId, "&Accurate");
    buttons->Add(preview, 0, wxRIGHT, 6);
    buttons->Add(accurate);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    dialog.SetSizerAndFit(top);
    accurate->SetDefault();
    // Escape ends it as closing it does (the default handling looks for a Cancel button it has not got).
    dialog.Bind(wxEVT_CHAR_HOOK,
                [&](wxKeyEvent& e)
                {
                    if (e.GetKeyCode() == WXK_ESCAPE)
                        dialog.EndModal(wxID_CANCEL);
                    else
                        e.Skip();
                });
    dialog.Bind(
        wxEVT_BUTTON, [&](wxCommandEvent& e) { dialog.EndModal(e.GetId()); }, kPreviewId);
    dialog.Bind(
        wxEVT_BUTTON, [&](wxCommandEvent& e) { dialog.EndModal(e.GetId()); }, kAccurateId);
    return dialog.ShowModal() == kPreviewId;
}

CTreeFileDocument::CTreeFileDocument() = default;

CTreeFileDocument::~CTreeFileDocument()
{
    // The views (and their tree dialogs, whose workers fill the loader) are gone by now.
    m_meshLoader.reset();
    m_storage.reset();
}

void CTreeFileDocument::CreateMeshLoader()
{
    if (ShowTreeOptionsDialog())
        m_meshLoader = std::make_unique<CMeshLoader>();
    else
        m_meshLoader = std::make_unique<CMeshDoubler>();
}

bool CTreeFileDocument::OnNewDocument()
{
    if (!COpenGLDocument::OnNewDocument())
        return false;
    CreateMeshLoader();
    return true;
}

bool CTreeFileDocument::OnOpenDocument(const wxString& path)
{
    const wxFileName name(path);
    std::string folder = Platform::PathFromWx(name.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR));
    if (folder.empty())
        folder = "./";
    auto storage = CMeshBlend::CTreeOnDisk::Create(folder, Platform::PathFromWx(name.GetFullName()));
    if (!CheckStoredTree(*storage, "the tree file " + path.utf8_string()))
        return false;
    CreateMeshLoader();
    m_storage = std::move(storage);
    SetFilename(path, true);
    Modify(false);
    UpdateAllViews();
    // The tree is shown and edited in its dialog: it opens with the file, once the view's window is up
    // (without it the window stays blank until Tree > Evolutionary Tree... is chosen).
    for (wxObject* view : GetViews())
        if (auto* treeView = dynamic_cast<CTreeFileView*>(view))
            treeView->CallAfter(&CTreeFileView::ShowTreeDialog);
    return true;
}

bool CTreeFileDocument::OnSaveDocument(const wxString&)
{
    Modify(false);
    return true;
}
