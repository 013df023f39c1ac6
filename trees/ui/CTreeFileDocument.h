#pragma once

#include "views/COpenGLDocument.h"

#include <memory>

class CMeshLoadingInterface;
namespace CMeshBlend
{
class CTreeInterface;
}

// A ".tree" file shown in a tree view: where the tree lies (a tree storage for its folder and name) and the
// mesh loader the tree's shapes are loaded into, a preview or an accurate one as "Tree Viewing Options"
// answered. The tree itself is read and written by the tree dialog through the storage; the document has
// nothing of its own to save.
class CTreeFileDocument : public OpenGL::COpenGLDocument
{
public:
    CTreeFileDocument();
    ~CTreeFileDocument() override;

    // Asks for the kind of loading, then checks that the file holds a readable tree: an unreadable one
    // opens no document and says why; a tree read without its "Youngest age" line (which holds no age)
    // opens with a warning that says so.
    bool OnOpenDocument(const wxString& path) override;
    bool OnNewDocument() override;
    // Nothing is written: the tree file is the tree dialog's, and a tree document offers no Save As.
    bool OnSaveDocument(const wxString& path) override;
    bool SaveAs() override { return false; }

    CMeshLoadingInterface* GetMeshLoader() const { return m_meshLoader.get(); }
    CMeshBlend::CTreeInterface* GetTreeStorage() const { return m_storage.get(); }

private:
    void CreateMeshLoader();

    std::unique_ptr<CMeshLoadingInterface> m_meshLoader;
    std::unique_ptr<CMeshBlend::CTreeInterface> m_storage;

    wxDECLARE_DYNAMIC_CLASS(CTreeFileDocument);
};

// "Tree Viewing Options": "Do you want to load the preview or complete data?". True for "&Preview";
// "&Accurate" (the default), Escape and the close box answer false.
bool ShowTreeOptionsDialog(wxWindow* parent = nullptr);
