// The export dialog before a plug-in operation, shown on a real project: the formats its type code
// chooses and the controls it hides (a meshes-only operation shows no dialog: its caller skips it).
#include "pluginhost/ui/CPluginExportDialog.h"

#include "common/GuiTest.h"
#include "common/StoreSpecimen.h"
#include "morphometrics/AtlasScene.h"
#include "common/ModalDialogActor.h"
#include "landmarks/CLandmarkData.h"
#include "platform/Reporter.h"
#include "project/CExportParameters.h"
#include "project/CImportQuestions.h"
#include "project/CModelDatabase.h"
#include "toolbox/CMemoryFile.h"

#include <gtest/gtest.h>
#include <wx/odcombo.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace
{

const char* const kTetrahedron =
    "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 4\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n"
    "3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n";

// An empty folder named prefix + the process id in the temporary folder.
std::filesystem::path FreshFolder(const std::string& prefix)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The new project "study.tess" in folder, opened.
bool OpenNewProject(const std::filesystem::path& folder, CModelDatabase& database)
{
    const std::string path = (folder / "study.tess").string();
    return CModelDatabase::CreateNewFile("study", path) && database.Open(path);
}

TEST(CPluginExportDialogGuiTest, TypeCodeChoosesTheFormats)
{
    const std::filesystem::path folder = FreshFolder("tessorel-plugin-export-");
    CModelDatabase database;
    ASSERT_TRUE(OpenNewProject(folder, database));
    Toolbox::CMemoryFile mesh;
    mesh.WriteCharArray(kTetrahedron, static_cast<unsigned>(std::strlen(kTetrahedron)));
    CLandmarkData landmarks;
    CLandmarkPoint point;
    point.position = Toolbox::CPoint<float>(1, 0, 0);
    landmarks.AddSinglePoint(landmarks.FindOrAddPoint(point, -1));
    CImportQuestions questions;
    int id = 0;
    // The skull is chosen as the template; the jaw is a target it carries onto.
    Toolbox::CMemoryFile landmarkFile;
    landmarks.Write(landmarkFile);
    ASSERT_TRUE(database.ImportModel(mesh, landmarkFile, "skull", ".ply", 0, questions, id));
    Toolbox::CMemoryFile targetFile;
    landmarks.Write(targetFile);
    int target = 0;
    ASSERT_TRUE(database.ImportModel(mesh, targetFile, "jaw", ".ply", 0, questions, target));
    Platform::CRecordingReporter recorder;
    Platform::CScopedReporter scope(&recorder);

    struct Case
    {
        int type;
        std::vector<int> selected;
        std::vector<std::pair<int, int>> jobs; // none: OK is refused, as the template has no target
    };
    const Case cases[] = {
        {0, {id}, {{CExportParameters::kPoints, id}}},
        {2,
         {id, target},
         {{CExportParameters::kPly, id},
          {CExportParameters::kPly, target},
          {CExportParameters::kPoints, id},
          {CExportParameters::kPoints, target}}},
        {3,
         {id, target},
         {{CExportParameters::kPly, id},
          {CExportParameters::kPly, target},
          {CExportParameters::kPoints, id},
          {CExportParameters::kPoints, target}}},
        {3, {id}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        CPluginExportDialog dialog(nullptr);
        dialog.database = &database;
        dialog.selectedItems = c.selected;
        dialog.typeCode = c.type;
        bool shownAsExpected = false;
        wxSize atlasSize;
        wxSize atlasNaturalSize;
        // Acts once the dialog's modal loop runs: ending it any earlier would be lost and hang the test.
        const CModalDialogActor actor(
            [&](wxDialog&)
            {
                shownAsExpected = dialog.GetTitle() == "Select Atlas for Selected Models" &&
                                  !dialog.FindWindow(CExportDialog::kFormatsId)->IsShown() &&
                                  !dialog.FindWindow(CExportDialog::kFolderId)->IsShown() &&
                                  !dialog.FindWindow(CExportDialog::kNtsysNameId)->IsShown() &&
                                  dialog.FindWindow(CExportDialog::kAtlasId)->IsShown() &&
                                  dialog.FindWindow(wxID_OK)->IsEnabled();
                // Once the dialog has shrunk around what is left.
                PumpUiEvents([] { return false; }, 300);
                atlasSize = dialog.FindWindow(CExportDialog::kAtlasId)->GetSize();
                atlasNaturalSize = dialog.FindWindow(CExportDialog::kAtlasId)->GetBestSize();
                if (const char* shots = std::getenv("TESSOREL_SCREENSHOT_DIR"); shots && c.type == 2)
                {
                    dialog.Raise();
                    PumpUiEvents([] { return false; }, 300);
                    const wxRect rect = dialog.GetScreenRect();
                    wxBitmap bitmap(rect.width, rect.height);
                    wxMemoryDC memory(bitmap);
                    wxScreenDC screen;
                    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
                    memory.SelectObject(wxNullBitmap);
                    bitmap.SaveFile(wxString::FromUTF8(std::string(shots) + "/plugin-export-dialog.png"),
                                    wxBITMAP_TYPE_PNG);
                }
                auto* atlas = dynamic_cast<wxOwnerDrawnComboBox*>(dialog.FindWindow(CExportDialog::kAtlasId));
                for (unsigned i = 0; i < atlas->GetCount(); ++i)
                    if (reinterpret_cast<std::intptr_t>(atlas->GetClientData(i)) == id)
                        atlas->SetSelection(static_cast<int>(i));
                wxCommandEvent chosen(wxEVT_COMBOBOX, CExportDialog::kAtlasId);
                chosen.SetEventObject(atlas);
                dialog.ProcessWindowEvent(chosen);
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(dialog.FindWindow(wxID_OK));
                dialog.ProcessWindowEvent(ok);
                if (c.jobs.empty() && dialog.IsModal())
                    dialog.EndModal(wxID_CANCEL);
            });
        recorder.Clear();
        EXPECT_EQ(c.jobs.empty() ? wxID_CANCEL : wxID_OK, dialog.ShowModal());
        if (c.jobs.empty())
        {
            ASSERT_EQ(1u, recorder.Texts().size());
            EXPECT_NE(std::string::npos,
                      recorder.Texts()[0].find("\"skull\" is the template and the only model"));
            continue;
        }
        EXPECT_TRUE(shownAsExpected);
        EXPECT_GE(atlasSize.GetHeight(), atlasNaturalSize.GetHeight()) << "the atlas list is not squashed";
        EXPECT_GE(atlasSize.GetWidth(), atlasNaturalSize.GetWidth());
        EXPECT_EQ(c.jobs, dialog.jobs);
        EXPECT_EQ(id, dialog.atlasId);
        EXPECT_TRUE(recorder.Texts().empty()) << testing::PrintToString(recorder.Texts());
    }
    std::filesystem::remove_all(folder);
}

// Escape in the dialog before a transfer, pressed through the toolkit's key path as the dialog opens and
// after the template list was opened and closed from the keyboard: the dialog is cancelled as by its Cancel
// button, with nothing chosen and nothing said.
TEST(CPluginExportDialogGuiTest, EscapeCancelsTheDialog)
{
    const std::filesystem::path folder = FreshFolder("tessorel-plugin-escape-");
    CModelDatabase database;
    ASSERT_TRUE(OpenNewProject(folder, database));
    CMesh plane;
    AtlasScene::MakePlane(plane);
    CLandmarkData landmarks;
    landmarks.AddSinglePoint(AtlasScene::AddPoint(landmarks, 0, 0));
    const int skull = StoreSpecimen(database, "skull", plane, landmarks);
    const int jaw = StoreSpecimen(database, "jaw", plane, landmarks);
    Platform::CRecordingReporter recorder;
    Platform::CScopedReporter scope(&recorder);
    for (const bool listFirst : {false, true})
    {
        SCOPED_TRACE(listFirst ? "after the template list" : "as it opens");
        CPluginExportDialog dialog(nullptr);
        dialog.database = &database;
        dialog.selectedItems = {skull, jaw};
        dialog.typeCode = 3;
        dialog.shownInPaneA = skull;
        bool listOpened = false;
        const CModalDialogActor actor(
            [&](wxDialog&)
            {
                PumpUiEvents([&] { return dialog.IsActive(); }, 2000);
                wxUIActionSimulator keys;
                auto* atlas = dynamic_cast<wxOwnerDrawnComboBox*>(dialog.FindWindow(CExportDialog::kAtlasId));
                if (listFirst && atlas != nullptr)
                {
                    atlas->SetFocus();
                    PumpUiEvents([&] { return atlas->HasFocus(); }, 2000);
                    keys.Char(WXK_DOWN, wxMOD_ALT);
                    PumpUiEvents([&] { return atlas->IsPopupShown(); }, 2000);
                    listOpened = atlas->IsPopupShown();
                    keys.Char(WXK_ESCAPE);
                    PumpUiEvents([&] { return !atlas->IsPopupShown() || !dialog.IsModal(); }, 2000);
                }
                if (!dialog.IsModal())
                    return;
                keys.Char(WXK_ESCAPE);
                PumpUiEvents([&] { return !dialog.IsModal(); }, 3000);
                if (dialog.IsModal())
                    dialog.EndModal(wxID_ABORT);
            });
        EXPECT_EQ(wxID_CANCEL, dialog.ShowModal()) << "Escape did not cancel the dialog";
        EXPECT_EQ(listFirst, listOpened);
        EXPECT_TRUE(dialog.jobs.empty());
    }
    EXPECT_TRUE(recorder.Texts().empty()) << testing::PrintToString(recorder.Texts());
    std::filesystem::remove_all(folder);
}

// The atlas each dialog starts with and the names it offers, as the dialog shows them once its modal loop
// runs.
std::pair<std::string, std::vector<std::string>> ShownAtlases(CExportDialog& dialog)
{
    std::pair<std::string, std::vector<std::string>> shown;
    const CModalDialogActor actor(
        [&](wxDialog&)
        {
            auto* atlas = dynamic_cast<wxOwnerDrawnComboBox*>(dialog.FindWindow(CExportDialog::kAtlasId));
            if (atlas == nullptr)
                return dialog.EndModal(wxID_CANCEL);
            shown.first = atlas->GetSelection() == wxNOT_FOUND
                              ? ""
                              : atlas->GetString(atlas->GetSelection()).utf8_string();
            for (unsigned i = 0; i < atlas->GetCount(); ++i)
                shown.second.push_back(atlas->GetString(i).utf8_string());
            dialog.EndModal(wxID_CANCEL);
        });
    dialog.ShowModal();
    return shown;
}

// A project whose atlas is paired with three specimens, and "aardvark", whose landmarks were placed but
// not paired. The plug-in's "Template (atlas)" starts with the atlas, beside aardvark, and offers no
// specimen outside the selection, also where pane A shows aardvark (between two alike, pane A decides);
// renamed after the pairing, the atlas is what Export starts with for its specimens, not the first of them by
// name.
TEST(CPluginExportDialogGuiTest, DialogsStartWithTheAtlasTheSelectionIsPairedWith)
{
    const std::filesystem::path folder = FreshFolder("tessorel-atlas-default-");
    CModelDatabase database;
    ASSERT_TRUE(OpenNewProject(folder, database));
    CMesh plane;
    AtlasScene::MakePlane(plane);
    CLandmarkData atlasData, unpaired;
    AtlasScene::BuildAtlas(atlasData);
    unpaired.SetModelName("aardvark");
    unpaired.AddSinglePoint(AtlasScene::AddPoint(unpaired, 0, 0));
    std::vector<CLandmarkData> specimens(3);
    for (std::size_t k = 0; k < specimens.size(); ++k)
    {
        AtlasScene::BuildSpecimen(specimens[k], "s" + std::to_string(k + 1), {});
        AtlasScene::MirrorPairs(specimens[k], atlasData);
    }
    const int aardvark = StoreSpecimen(database, "aardvark", plane, unpaired);
    unpaired.SetModelName("zebra");
    const int zebra = StoreSpecimen(database, "zebra", plane, unpaired);
    const int atlas = StoreSpecimen(database, "atlas.ply", plane, atlasData);
    std::vector<int> ids;
    for (const CLandmarkData& specimen : specimens)
        ids.push_back(StoreSpecimen(database, specimen.GetModelName(), plane, specimen));
    Platform::CRecordingReporter recorder;
    Platform::CScopedReporter scope(&recorder);

    CPluginExportDialog plugin(nullptr);
    plugin.database = &database;
    plugin.selectedItems = {aardvark, atlas};
    plugin.typeCode = 3;
    EXPECT_EQ((std::pair<std::string, std::vector<std::string>>{"atlas.ply", {"aardvark", "atlas.ply"}}),
              ShownAtlases(plugin));
    // The atlas the user set up stays the template where pane A shows aardvark. Between aardvark and
    // zebra, alike but for their names, pane A decides; with neither shown no template is offered.
    for (const auto& [items, shown, expected] :
         {std::tuple{std::vector<int>{aardvark, atlas}, aardvark, "atlas.ply"},
          std::tuple{std::vector<int>{aardvark, zebra}, zebra, "zebra"},
          std::tuple{std::vector<int>{aardvark, zebra}, 0, ""}})
    {
        CPluginExportDialog template_(nullptr);
        template_.database = &database;
        template_.selectedItems = items;
        template_.typeCode = 3;
        template_.shownInPaneA = shown;
        EXPECT_EQ(expected, ShownAtlases(template_).first) << shown;
    }

    database.GetItem(atlas).SetName("zeta.ply");
    CExportDialog exporting(nullptr);
    exporting.database = &database;
    exporting.selectedItems = ids;
    EXPECT_EQ("zeta.ply", ShownAtlases(exporting).first);
    EXPECT_TRUE(recorder.Texts().empty()) << testing::PrintToString(recorder.Texts());
    std::filesystem::remove_all(folder);
}

} // namespace
