#pragma once

#include "views/CQuorlCommonDocument.h"
#include "project/CMeshData.h"
#include "project/CModelDatabase.h"

// One open project file (".tess"): owns the project database and the two specimens that panes A and B of
// the project view edit. The views borrow them. Save writes into the file the project came from; a file
// that can only be read opens with a message and with saving disabled, and Save As (SaveProjectAs) copies
// the whole project into a new file that the window then works on.
class CRegistrationDocument : public CQuorlCommonDocument
{
public:
    static constexpr const char* kReadOnlyMessage =
        "This file is opened read-only. Changes will not be saved.";

    CRegistrationDocument();
    // Writes the database headers (nothing when closed or read-only), then closes the database.
    ~CRegistrationDocument() override;

    // Opens the database for update, or read-only with kReadOnlyMessage once. A file that cannot be opened
    // is reported with the database's reason and answers false.
    bool DoOpenDocument(const wxString& path) override;
    // Writes the database headers into the file it was opened from; false when read-only or the write fails.
    bool DoSaveDocument(const wxString& path) override;
    // Not through the document manager: the project view asks for the file and calls SaveProjectAs.
    bool SaveAs() override { return false; }
    // Closing (the window, File Close, leaving the program): the project view first writes the panes'
    // landmarks and the headers and asks what to do when it cannot (CRegistrationView::ApproveClose);
    // false keeps the project open. The framework asks again as the views close: the answer given holds.
    bool Close() override;
    // Leaving the program while a plug-in operation still runs on the project: the panes' landmarks and
    // the headers are written as closing writes them, and nothing closes. False when the user chose to
    // stay after a write failed.
    bool StoreForLeaving();
    // Writes the headers (when writable and the file is still at its path), copies the whole project into
    // path (CModelDatabase::SaveCopyAs; also when the file was deleted or replaced meanwhile)
    // and reopens the database on the copy, whose items keep their ids, so the panes keep their specimens;
    // the views are told the project changed. A failure is reported and leaves the project open as it was.
    // Returns whether the project now is the copy.
    bool SaveProjectAs(const std::string& path);

    // The file's name, marked " (read-only)" while the project cannot be written (the title bars show it).
    wxString GetUserReadableName() const override;
    // A read-only project that another window changed since it was read: the panes let go of their
    // specimens (read from the old item list), the project is opened again and the views follow.
    // A failure is reported. Returns whether the project is open again.
    bool ReadAgain();

    CModelDatabase& GetDatabase() { return m_database; }
    CMeshBlend::CMeshData& GetMeshDataA() { return m_meshDataA; }
    CMeshBlend::CMeshData& GetMeshDataB() { return m_meshDataB; }
    bool IsReadOnly() const { return m_database.IsReadOnly(); }

private:
    CMeshBlend::CMeshData m_meshDataA;
    CMeshBlend::CMeshData m_meshDataB;
    CModelDatabase m_database;
    // Set once the view approved closing, so that the framework's second request does not ask again.
    bool m_closeApproved = false;

    wxDECLARE_DYNAMIC_CLASS(CRegistrationDocument);
};
