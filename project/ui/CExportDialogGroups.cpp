// The export dialog's "&Groups": which landmark groups of the atlas the point formats export.
#include "project/ui/CExportDialog.h"

#include "landmarks/CLandmarkReadError.h"
#include "landmarks/ui/CSelectGroupDialog.h"
#include "platform/Reporter.h"
#include "project/CMeshData.h"
#include "project/LoadIntoMeshData.h"

#include <wx/odcombo.h>
#include <wx/utils.h>

#include <cstdint>

void CExportDialog::OnGroups(wxCommandEvent& /*event*/)
{
    const int selection = m_atlas->GetSelection();
    if (database == nullptr || m_atlas->GetCount() == 0 || selection == wxNOT_FOUND)
        return;
    const int atlas = static_cast<int>(reinterpret_cast<std::intptr_t>(m_atlas->GetClientData(selection)));
    if (atlas == 0)
        return;
    CSelectGroupDialog dialog(this);
    {
        wxBusyCursor wait;
        // The atlas's mesh, frame and back end, then its landmarks.
        const CLoadResult loaded =
            LoadIntoMeshData(*database, atlas, dialog.GetMeshData(), CProgressManager());
        bool newerVersion = false;
        if (!loaded.loaded)
        {
            Platform::ShowMessage(loaded.error, {}, Platform::MessageButtons::Ok,
                                  Platform::MessageIcon::Error);
            return;
        }
        if (!dialog.GetMeshData().ReadLandmarks(newerVersion))
        {
            Platform::ShowMessage(CLandmarkReadError::GetText(newerVersion, false), {},
                                  Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
            return;
        }
        // The preview shows the atlas; the export never writes its landmarks back.
        dialog.SetWritable(false);
        dialog.SetGroupIds(groupList);
        dialog.Initialize();
    }
    if (dialog.ShowModal() != wxID_OK)
        return;
    groupList = dialog.GetGroupIds();
    m_groupsPerAtlas[atlas] = groupList;
    primitiveSelection = dialog.GetSelection();
}
