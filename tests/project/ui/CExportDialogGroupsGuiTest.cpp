// The export dialog's Groups button on a real project: the select-group dialog on the atlas, its choice
// taken as the group list and primitive selection of the export.
#include "project/ui/CExportDialog.h"

#include "common/GuiTest.h"
#include "landmarks/CLandmarkData.h"
#include "landmarks/ui/CSelectGroupDialog.h"
#include "platform/Reporter.h"
#include "project/CImportQuestions.h"
#include "project/CModelDatabase.h"
#include "toolbox/CMemoryFile.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace
{

// Hands the button event straight to the button, so the handler has finished when this returns; if
// it opens a modal dialog, that is only after the dialog has closed. The enabled check matters
// because an event sent this way does not depend on the user being able to click.
void Press(wxWindow& dialog, int id)
{
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(nullptr, button);
    ASSERT_TRUE(button->IsEnabled()) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

void SelectRow(wxWindow& dialog, int id, int row)
{
    auto* list = wxDynamicCast(dialog.FindWindow(id), wxListBox);
    ASSERT_NE(nullptr, list);
    list->DeselectAll();
    // SetSelection sends no event of its own, so the one a user's click would cause is built by
    // hand below. DeselectAll comes first because a list with multiple selection would otherwise
    // keep its earlier rows.
    list->SetSelection(row);
    wxCommandEvent event(wxEVT_LISTBOX, id);
    event.SetEventObject(list);
    event.SetInt(row);
    list->ProcessWindowEvent(event);
}

TEST(CExportDialogGroupsGuiTest, ChosenGroupsBecomeTheExportedPrimitives)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tessorel-export-groups-" + std::to_string(::getpid()));
    // The process id keeps parallel runs apart; a folder left by an earlier run with the same id
    // is cleared first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "study.tess").string();
    ASSERT_TRUE(CModelDatabase::CreateNewFile("study", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    // A tetrahedron with four vertices and four triangles.
    const char* mesh =
        "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
        "property float z\nelement face 4\nproperty list uchar int vertex_indices\nend_header\n"
        "0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n";
    Toolbox::CMemoryFile meshFile;
    meshFile.WriteCharArray(mesh, static_cast<unsigned>(std::strlen(mesh)));
    // Three single points; the second is the only member of group "Orbit".
    CLandmarkData landmarks;
    for (int i = 0; i < 3; ++i)
    {
        CLandmarkPoint point;
        // Point i lies at distance 1 on axis i: (1, 0, 0), (0, 1, 0) and (0, 0, 1), each on a
        // vertex of the mesh.
        point.position =
            Toolbox::CPoint<float>(i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f);
        landmarks.AddSinglePoint(landmarks.FindOrAddPoint(point, -1));
    }
    const int group = landmarks.AddGroup();
    landmarks.SetGroupName(group, "Orbit");
    landmarks.AssignGroup({"s2"}, group);
    Toolbox::CMemoryFile landmarkFile;
    landmarks.Write(landmarkFile);
    CImportQuestions questions;
    int id = 0;
    ASSERT_TRUE(database.ImportModel(meshFile, landmarkFile, "skull", ".ply", 0, questions, id));
    // Installed before the dialog is made, so that any message reported during the export is kept
    // for the check at the end.
    Platform::CRecordingReporter recorder;
    Platform::CScopedReporter scope(&recorder);

    CExportDialog dialog(nullptr);
    dialog.database = &database;
    dialog.selectedItems = {id};
    dialog.folder = folder.string();
    // Starts as true so that the false expected later must have been read from the button.
    bool groupsAtFirst = true;
    bool chose = false;
    // Runs inside the select-group dialog's modal loop: picks "Orbit" and confirms.
    auto choose = [&]()
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* shown = dynamic_cast<CSelectGroupDialog*>(window); shown && shown->IsModal())
            {
                SelectRow(*shown, CSelectGroupDialog::kGroupList, 1);
                Press(*shown, CSelectGroupDialog::kOk);
                chose = true;
            }
    };
    // ShowModal blocks, so the steps are queued beforehand and run inside its event loop.
    dialog.CallAfter(
        [&]()
        {
            groupsAtFirst = dialog.FindWindow(CExportDialog::kGroupsId)->IsEnabled();
            auto* formats = wxDynamicCast(dialog.FindWindow(CExportDialog::kFormatsId), wxListBox);
            // The format is looked up by its text, so its row in the list may change.
            for (unsigned i = 0; i < formats->GetCount(); ++i)
                if (formats->GetString(i).Contains("Raw landmark points"))
                    formats->SetSelection(static_cast<int>(i));
            wxCommandEvent changed(wxEVT_LISTBOX, CExportDialog::kFormatsId);
            changed.SetEventObject(formats);
            formats->ProcessWindowEvent(changed);
            // Has to be queued before the press: Press does not return until the select-group
            // dialog closes, and only the queued call closes it. In the reverse order the test
            // would wait forever.
            dialog.CallAfter(choose);
            Press(dialog, CExportDialog::kGroupsId);
            // Single points are exported (the kinds not ticked are emptied).
            wxDynamicCast(dialog.FindWindow(CExportDialog::kSinglePointsId), wxCheckBox)->SetValue(true);
            Press(dialog, wxID_OK);
        });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_FALSE(groupsAtFirst) << "Groups waits for a point format";
    EXPECT_TRUE(chose);
    EXPECT_EQ(std::vector<int>{group}, dialog.groupList);
    // Indices count from 0, so the point named "s2" is 1, while the group list holds the id that
    // AddGroup returned.
    EXPECT_EQ(std::vector<int>{1}, dialog.primitiveSelection.singlePoints);
    // The only selected model also serves as the atlas.
    EXPECT_EQ(id, dialog.atlasId);
    EXPECT_TRUE(recorder.Texts().empty()) << testing::PrintToString(recorder.Texts());
    std::filesystem::remove_all(folder);
}

} // namespace
