#pragma once

#include "project/CMeshData.h"

#include <memory>
#include <string>

class CLandmarkPaneInterface;
class CMeshDataRegistrationWindow;
class wxWindow;
struct wxRect;

// The specimen of a group dialog and its read-only preview pane: the dialog fills the specimen (with its
// storage back end), the preview shows it with the highlighted primitives, and when the dialog goes the
// preview writes the specimen's landmarks back through the back end, reporting a failed write.
class CSpecimenPreview
{
public:
    CSpecimenPreview();
    ~CSpecimenPreview();

    CMeshBlend::CMeshData& GetMeshData() { return m_specimen; }
    // Nothing is written back (the project is read-only, or the landmarks could not be read).
    void SetWritable(bool writable) { m_writable = writable; }

    // Creates the preview pane (title "Preview", control id 1000) over rect of parent and sets it up:
    // opacity 0.8, mesh colour (1, 128/255, 64/255), the specimen's extent, edit mode 4, display flags
    // 0x6F0, read-only.
    void Create(wxWindow* parent, const wxRect& rect);
    // The pane as the dialogs' logic sees it; null before Create.
    CLandmarkPaneInterface* GetPane() const { return m_landmarks.get(); }
    CMeshDataRegistrationWindow* GetWindow() const { return m_window; }
    // Writes the landmarks through the back end (unless not writable) and destroys the pane. A failed
    // write is reported; answers whether the write worked.
    bool Finish();

private:
    CMeshBlend::CMeshData m_specimen;
    CMeshDataRegistrationWindow* m_window = nullptr;
    std::unique_ptr<CLandmarkPaneInterface> m_landmarks;
    bool m_writable = true;
};
