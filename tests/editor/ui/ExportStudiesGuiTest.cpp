// Project > Export... in the real program on studies as scientists bring them: a study of point sets
// without meshes exports its landmarks, a project copy aimed at the open project (also through a
// symbolic link) is refused with a message naming it while the dialog stays open, the checks before
// writing ask in one sequence, and the format list takes several formats by clicks.
#include "ExportDialogSteps.h"

#include "common/AnswerModal.h"
#include "common/ClickWindow.h"
#include "common/WatchingReporter.h"

#include "landmarks/CDimension.h"
#include "platform/wx/FileDialogFolder.h"
#include "platform/wx/WxPlatform.h"
#include "project/CBlobInterface.h"
#include "project/CNamedPointSet.h"
#include "project/CSpecimenSet.h"
#include "project/MorphBlobStorage.h"

#include <wx/checkbox.h>

#include <iostream>
#include <optional>

namespace
{

// The point sets "atlas", "s1" and "s2" (three landmarks each, no mesh), each specimen paired point for
// point with the atlas, as an NTSys import and the correspondence dialog leave them.
class ExportStudiesGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("Study", m_path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        CImportQuestions questions;
        const std::vector<std::pair<std::string, float>> sets{{"atlas", 0}, {"s1", 10}, {"s2", 20}};
        for (const auto& [name, x] : sets)
        {
            CSimplePointSet points;
            for (const auto& point : {Toolbox::CPoint<float>(x, 0, 0), Toolbox::CPoint<float>(x + 1, 0, 0),
                                      Toolbox::CPoint<float>(x, 1, 0)})
                points.AddPoint(point, false, 0);
            ASSERT_TRUE(database.ImportPoints2(points, name, 0, questions));
        }
        auto read = [&](const std::string& name)
        {
            std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
                CMeshBlend::CMeshDatabase::Create(database.FindItem(name, 0, false), &database));
            CLandmarkData data;
            bool newer = false;
            EXPECT_TRUE(storage->ReadLandmarks(data, newer));
            data.SetModelName(name);
            return data;
        };
        auto write = [&](const CLandmarkData& data)
        {
            std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(
                database.FindItem(data.GetModelName(), 0, false), &database));
            EXPECT_TRUE(storage->WriteLandmarks(data));
        };
        CLandmarkData atlas = read("atlas");
        for (const char* name : {"s1", "s2"})
        {
            CLandmarkData own = read(name);
            own.SelectCorrespondence("atlas");
            atlas.SelectCorrespondence(name);
            for (int i = 0; i < 3; ++i)
            {
                own.GetActiveCorrespondence()->SetSinglePointPair(i, i);
                atlas.GetActiveCorrespondence()->SetSinglePointPair(i, i);
            }
            write(own);
        }
        write(atlas);
        ASSERT_TRUE(database.UpdateFile());
    }

    // Selects the named entries of the dialog's format list and tells the dialog, as clicks do.
    static void ChooseFormats(CExportDialog& dialog, const std::vector<std::string>& entries)
    {
        auto* formats = static_cast<wxListBox*>(dialog.FindWindow(CExportDialog::kFormatsId));
        for (const std::string& entry : entries)
        {
            const int index = formats->FindString(wxString::FromUTF8(entry));
            ASSERT_NE(wxNOT_FOUND, index) << entry;
            formats->SetSelection(index);
        }
        wxCommandEvent changed(wxEVT_LISTBOX, CExportDialog::kFormatsId);
        changed.SetEventObject(formats);
        dialog.ProcessWindowEvent(changed);
    }

    static void Click(wxDialog& dialog, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog.FindWindow(id));
        dialog.ProcessWindowEvent(click);
    }

    static void SetText(wxDialog& dialog, int id, const std::string& text)
    {
        static_cast<wxTextCtrl*>(dialog.FindWindow(id))->SetValue(wxString::FromUTF8(text));
    }

    std::string ReadText(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
};

} // namespace

TEST_F(ExportStudiesGuiTest, LandmarkOnlyStudyExportsPointFormatsThroughTheDialog)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SelectItems(*view, {"atlas", "s1", "s2"});
    ASSERT_TRUE(IsMenuEnabled(kExport));
    const std::string out = (m_folder / "out").string();
    int shown = 0;
    int listed = 0;
    int perPage = 0;
    m_app->CallAfter(
        [&]()
        {
            CExportDialog* dialog = ModalExportDialog();
            ASSERT_NE(nullptr, dialog);
            auto* formats = static_cast<wxListBox*>(dialog->FindWindow(CExportDialog::kFormatsId));
            listed = static_cast<int>(formats->GetCount());
            ChooseFormats(*dialog, {"(*.dta)  NTsys landmark points", "(*.pts)  Raw landmark points",
                                    "(*.dims) Dimension points"});
            SetText(*dialog, CExportDialog::kFolderId, out);
            PumpUiEvents([] { return false; }, 200);
            perPage = formats->GetCountPerPage();
            shown = listed;
            Screenshot(*dialog, "export-dialog-point-sets");
            Click(*dialog, wxID_OK);
        });
    SendCommand(kExport);
    PumpUiEvents([&] { return !view->IsBusy() && !m_reporter.Texts().empty(); }, 20000);
    EXPECT_FALSE(view->IsBusy());
    EXPECT_EQ(5, listed) << "(*.tess), (*.corr), (*.dta), (*.pts), (*.dims)";
    EXPECT_GE(perPage, shown) << "every format shows without scrolling";

    const std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_EQ(1u, texts.size()) << testing::PrintToString(texts);
    EXPECT_NE(std::string::npos, texts[0].find("7 files were written")) << texts[0];
    EXPECT_NE(std::string::npos, texts[0].find("Raw landmark points (.pts): atlas.pts, s1.pts, s2.pts"))
        << texts[0];
    std::cout << texts[0] << "\n";
    for (const char* name :
         {"atlas.pts", "s1.pts", "s2.pts", "atlas.dims", "s1.dims", "s2.dims", "skulls.dta"})
        EXPECT_TRUE(std::filesystem::exists(out + "/" + name)) << name;
    CNamedPointSet s2;
    std::string error;
    ASSERT_TRUE(s2.ReadFile(out + "/s2.pts", "9999", error)) << error;
    ASSERT_EQ(3, s2.points.GetCount());
    EXPECT_EQ(Toolbox::CPoint<float>(21, 0, 0), *s2.points.GetPoint(1));
}

// The folder a project last exported into is proposed again after the project is closed and opened.
TEST_F(ExportStudiesGuiTest, TheExportFolderComesBackAfterTheProjectIsClosedAndOpened)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SelectItems(*view, {"atlas", "s1", "s2"});
    const std::string out = (m_folder / "chosen out").string();
    m_app->CallAfter(
        [&]()
        {
            CExportDialog* dialog = ModalExportDialog();
            ASSERT_NE(nullptr, dialog);
            ChooseFormats(*dialog, {"(*.pts)  Raw landmark points"});
            SetText(*dialog, CExportDialog::kFolderId, out);
            Click(*dialog, wxID_OK);
        });
    SendCommand(kExport);
    PumpUiEvents([&] { return !view->IsBusy() && !m_reporter.Texts().empty(); }, 20000);
    ASSERT_TRUE(std::filesystem::exists(out + "/s1.pts"));
    m_reporter.Clear();

    ASSERT_TRUE(m_app->GetDocManager()->CloseDocuments());
    PumpUiEvents([] { return false; }, 200);
    view = Open();
    ASSERT_NE(nullptr, view);
    SelectItems(*view, {"atlas", "s1", "s2"});
    std::string proposed;
    m_app->CallAfter(
        [&]()
        {
            CExportDialog* dialog = ModalExportDialog();
            ASSERT_NE(nullptr, dialog);
            proposed = static_cast<wxTextCtrl*>(dialog->FindWindow(CExportDialog::kFolderId))
                           ->GetValue()
                           .utf8_string();
            Click(*dialog, wxID_CANCEL);
        });
    SendCommand(kExport);
    PumpUiEvents([&] { return ModalExportDialog() == nullptr && !proposed.empty(); }, 20000);
    EXPECT_EQ(out + "/", proposed) << "as the dialog hands it back";
}

TEST_F(ExportStudiesGuiTest, ProjectCopyOverTheOpenProjectIsRefused)
{
    const std::string original = ReadText(m_path);
    std::filesystem::create_directory_symlink(m_folder, m_folder / "linked");
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SelectItems(*view, {"atlas", "s1", "s2"});
    std::vector<std::string> refusals;
    bool stillOpen = false;
    m_app->CallAfter(
        [&]()
        {
            CExportDialog* dialog = ModalExportDialog();
            ASSERT_NE(nullptr, dialog);
            ChooseFormats(*dialog, {"(*.tess) Tessorel database"});
            // The project's own file, then the same file through a link to its folder.
            for (const std::filesystem::path& folder : {m_folder, m_folder / "linked"})
            {
                SetText(*dialog, CExportDialog::kFolderId, folder.string());
                SetText(*dialog, CExportDialog::kProjectCopyNameId, "skulls.tess");
                Click(*dialog, wxID_OK);
                PumpUiEvents([] { return false; }, 100);
            }
            refusals = m_reporter.Texts();
            stillOpen = dialog->IsModal();
            PumpUiEvents([] { return false; }, 500);
            Screenshot(*dialog, "export-dialog-refused-copy");
            Click(*dialog, wxID_CANCEL);
        });
    SendCommand(kExport);
    PumpUiEvents([&] { return ModalExportDialog() == nullptr && !refusals.empty(); }, 20000);
    EXPECT_TRUE(stillOpen) << "the dialog stays open for another name";
    ASSERT_EQ(2u, refusals.size()) << testing::PrintToString(refusals);
    for (const std::string& text : refusals)
        EXPECT_NE(std::string::npos, text.find("is the open project " + m_path)) << text;
    std::cout << refusals[0] << "\n";
    EXPECT_FALSE(view->IsBusy()) << "nothing was started";
    EXPECT_EQ(original, ReadText(m_path));
}

// A warning over the Export dialog from the program's own reporter, its box (and the closing one) answered
// OK as it opens: the box belongs to the dialog, which stays open and keeps the main window from
// taking input - a real click on the project tree changes no selection - and OK then exports what the dialog
// was opened with, its closing words counting it.
TEST_F(ExportStudiesGuiTest, TheDialogKeepsItsPlaceAfterAWarningAndTheMainWindowTakesNoClicks)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    SelectItems(*view, {"atlas", "s1", "s2"});
    const wxTreeItemId atlasRow = tree.FindTreeItem(tree.GetDatabase()->FindItem("atlas", 0, false));
    Platform::InstallWxPlatform();
    CWatchingReporter watching(*Platform::GetReporter());
    Platform::SetReporter(&watching);
    // Installed once the Export dialog is up, so that it answers the message boxes only.
    std::optional<CAnswerModal> boxes;
    // For each box as it opens: whether the open Export dialog owns it.
    std::vector<bool> ownedByDialog;
    bool stillModal = false;
    std::size_t selectedAfterClick = 0;
    bool okMissed = false;
    const std::string out = (m_folder / "out").string();
    m_app->CallAfter(
        [&]()
        {
            CExportDialog* dialog = ModalExportDialog();
            ASSERT_NE(nullptr, dialog);
            boxes.emplace(wxID_OK,
                          [&](wxDialog& box) {
                              ownedByDialog.push_back(box.GetParent() != nullptr &&
                                                      box.GetParent() == ModalExportDialog());
                          });
            ChooseFormats(*dialog, {"(*.tess) Tessorel database", "(*.dta)  NTsys landmark points"});
            SetText(*dialog, CExportDialog::kFolderId, m_folder.string());
            SetText(*dialog, CExportDialog::kProjectCopyNameId, "skulls.tess");
            ClickWindow(*dialog->FindWindow(wxID_OK));
            PumpUiEvents([&] { return !watching.answers.empty(); }, 10000);
            stillModal = dialog->IsModal();
            Screenshot(*m_app->GetMainFrame(), "export-dialog-after-warning");
            // A real click on the atlas's row of the main window's tree, then a real OK: the toolkit hands
            // the clicks on in order, so once OK has closed the dialog the tree has had its click.
            wxRect row;
            tree.GetBoundingRect(atlasRow, row, true);
            wxUIActionSimulator mouse;
            mouse.MouseMove(tree.ClientToScreen(row.GetPosition() + row.GetSize() / 2));
            mouse.MouseClick();
            SetText(*dialog, CExportDialog::kFolderId, out);
            SetText(*dialog, CExportDialog::kProjectCopyNameId, "copy.tess");
            ClickWindow(*dialog->FindWindow(wxID_OK));
            PumpUiEvents([&] { return !dialog->IsModal(); }, 10000);
            selectedAfterClick = tree.GetSelectedItems().size();
            // A click that missed fails the test rather than leaving the dialog open.
            okMissed = dialog->IsModal();
            if (okMissed)
                dialog->EndModal(wxID_CANCEL);
        });
    SendCommand(kExport);
    PumpUiEvents([&] { return !view->IsBusy() && watching.answers.size() >= 2; }, 30000);
    boxes.reset();
    Platform::SetReporter(&m_reporter);
    EXPECT_FALSE(okMissed) << "the second OK was not taken";
    EXPECT_TRUE(stillModal) << "the dialog stays open after its warning";
    ASSERT_EQ(2u, watching.texts.size()) << testing::PrintToString(watching.texts);
    EXPECT_NE(std::string::npos, watching.texts[0].find("never overwritten")) << watching.texts[0];
    EXPECT_EQ(static_cast<wxWindow*>(ModalExportDialog()), nullptr);
    EXPECT_EQ((std::vector<bool>{true, false}), ownedByDialog) << "the warning belongs to the dialog";
    EXPECT_EQ(3u, selectedAfterClick) << "the click on the main window changed the selection";
    EXPECT_NE(std::string::npos, watching.texts.back().find("2 files were written")) << watching.texts.back();
    EXPECT_NE(std::string::npos, watching.texts.back().find("skulls.dta (3 specimens)"))
        << watching.texts.back();
    CSpecimenSet written;
    std::string error;
    ASSERT_TRUE(written.ReadFile(out + "/skulls.dta", "9999", error)) << error;
    EXPECT_EQ(3, written.GetSpecimenCount());
}

TEST_F(ExportStudiesGuiTest, MeshTakingOverAPointSetOpenInAPaneReadsNoStaleLandmarks)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "s1", kLoadIntoA);
    ASSERT_NE(nullptr, view->GetPaneA()->GetMeshData());
    const std::string file = (m_folder / "s1.ply").string();
    std::ofstream(file, std::ios::binary) << kOctahedron;
    Tree(*view).ImportFiles({file});
    PumpUiEvents([&] { return !view->IsBusy(); }, 20000);
    PumpUiEvents([] { return false; }, 200);
    EXPECT_FALSE(view->IsBusy());
    for (const std::string& text : m_reporter.Texts())
        EXPECT_EQ(std::string::npos, text.find("An error occurred while reading the landmark data")) << text;
    CModelDatabase& database = *Tree(*view).GetDatabase();
    const int model = database.FindItem("s1", 0, false);
    ASSERT_EQ(CModelDatabase::kTypeModel, database.GetItem(model).GetType());
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(model, &database));
    CLandmarkData data;
    bool newer = false;
    ASSERT_TRUE(storage->ReadLandmarks(data, newer));
    EXPECT_EQ(3, data.GetNumberOfSinglePoints()) << "the point set's landmarks are the model's";
}

namespace
{

// Three octahedra paired with the atlas "atlas" on five corners each: "atlas" is calibrated (12.5 cm
// between its first two corners), "s1" is not, and "lifted" pairs only four of the five and holds three
// of its corners pulled three times as far out, off its surface. A pair's morph is kept in the project
// ("Morphing Data", a blob whose documents end in ".info").
class ExportChecksGuiTest : public ExportStudiesGuiTest
{
protected:
    void MakeProject() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("Checks", m_path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        CLandmarkData atlas = Corners("atlas", 1);
        atlas.SetDimensionMeasurement(atlas.AddDimension(0, 1), 12.5f, CDimension::kUnitsCentimetres);
        CLandmarkData s1 = Corners("s1", 1);
        CLandmarkData lifted = Corners("lifted", 3);
        for (const auto& [specimen, pairs] : {std::pair{&s1, 5}, std::pair{&lifted, 4}})
        {
            atlas.SelectCorrespondence(specimen->GetModelName());
            specimen->SelectCorrespondence("atlas");
            for (int i = 0; i < pairs; ++i)
            {
                atlas.GetActiveCorrespondence()->SetSinglePointPair(i, i);
                specimen->GetActiveCorrespondence()->SetSinglePointPair(i, i);
            }
        }
        for (const CLandmarkData* data : {&atlas, &s1, &lifted})
            ImportSpecimen(database, data->GetModelName(), kOctahedron, *data);
        std::string error;
        std::unique_ptr<CMeshBlend::CBlobInterface> blob = MakeMorphBlob(&database, "atlas-s1", error);
        ASSERT_NE(nullptr, blob) << error;
        CMeshBlend::CBlobInterface::MissingList missing;
        ASSERT_TRUE(blob->Create(2, 1, missing, true));
        ASSERT_TRUE(database.UpdateFile());
    }

    // The octahedron's first five corners as single points, the last three pulled out by factor.
    static CLandmarkData Corners(const std::string& name, float factor)
    {
        const Toolbox::CPoint<float> corners[5] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
        CLandmarkData data;
        data.SetModelName(name);
        for (int i = 0; i < 5; ++i)
        {
            CLandmarkPoint point;
            const float scale = i >= 2 ? factor : 1.0f;
            point.position =
                Toolbox::CPoint<float>(corners[i].x * scale, corners[i].y * scale, corners[i].z * scale);
            data.AddSinglePoint(data.FindOrAddPoint(point, -1));
        }
        return data;
    }

    // Export... of the three specimens as NTSys into out, the calibrated check box ticked.
    void ExportNtsys(const std::string& out)
    {
        m_app->CallAfter(
            [&]()
            {
                CExportDialog* dialog = ModalExportDialog();
                ASSERT_NE(nullptr, dialog);
                ChooseFormats(*dialog, {"(*.dta)  NTsys landmark points"});
                SetText(*dialog, CExportDialog::kFolderId, out);
                static_cast<wxCheckBox*>(dialog->FindWindow(CExportDialog::kCalibratedId))->SetValue(true);
                Click(*dialog, wxID_OK);
            });
        SendCommand(kExport);
        PumpUiEvents([&] { return !m_view->IsBusy(); }, 20000);
    }

    CRegistrationView* m_view = nullptr;
};

} // namespace

// One export meets every check, asked in one sequence before anything is written: the atlas landmark
// "lifted" does not pair, the points off its surface, and one calibrated specimen among uncalibrated
// ones. No to the first question writes nothing; Yes to all writes every specimen uncalibrated without
// that landmark, and the summary says each.
TEST_F(ExportChecksGuiTest, ExportAsksEachCheckInTurnAndItsSummaryNamesThem)
{
    m_view = Open();
    ASSERT_NE(nullptr, m_view);
    SelectItems(*m_view, {"atlas", "s1", "lifted"});
    const std::string out = (m_folder / "out").string();

    m_reporter.ScriptAnswer(Platform::MessageAnswer::No);
    ExportNtsys(out);
    std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_EQ(1u, texts.size()) << testing::PrintToString(texts);
    EXPECT_NE(std::string::npos, texts[0].find("\ts5: not paired in lifted")) << texts[0];
    EXPECT_FALSE(std::filesystem::exists(out + "/skulls.dta")) << "No: nothing is written";

    m_reporter.Clear();
    for (int k = 0; k < 3; ++k)
        m_reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
    ExportNtsys(out);
    PumpUiEvents([&] { return m_reporter.Texts().size() >= 4; }, 20000);
    texts = m_reporter.Texts();
    ASSERT_EQ(4u, texts.size()) << testing::PrintToString(texts);
    const std::vector<Platform::CMessage> messages = m_reporter.Messages();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Platform::MessageButtons::YesNo, messages[static_cast<std::size_t>(k)].buttons) << texts[k];
    EXPECT_NE(std::string::npos, texts[0].find("\ts5: not paired in lifted")) << texts[0];
    EXPECT_NE(std::string::npos, texts[1].find("\tlifted: 3 points")) << texts[1];
    EXPECT_NE(std::string::npos,
              texts[2].find("Calibrated in cm:\r\n\tatlas\r\nWithout a calibration:\r\n\ts1\r\n\tlifted"))
        << texts[2];
    for (const std::string& text : texts)
        std::cout << text << "\n\n";
    const std::string& summary = texts[3];
    EXPECT_NE(std::string::npos, summary.find("1 file was written")) << summary;
    EXPECT_NE(std::string::npos, summary.find("\ts5: not paired in lifted")) << summary;
    EXPECT_NE(std::string::npos, summary.find("\tlifted: 3 points")) << summary;
    EXPECT_NE(std::string::npos, summary.find("Coordinates were written uncalibrated")) << summary;
    CSpecimenSet ntsys;
    std::string error;
    ASSERT_TRUE(ntsys.ReadFile(out + "/skulls.dta", "9999", error)) << error;
    ASSERT_EQ(3, ntsys.GetSpecimenCount());
    ASSERT_EQ(4, ntsys.GetSpecimen(0).points.GetCount()) << "s5 left out";
    EXPECT_EQ(Toolbox::CPoint<float>(-1, 0, 0), *ntsys.GetSpecimen(0).points.GetPoint(1)) << "uncalibrated";
}

// The format list of a project that keeps a morph: clicks on two rows choose both (a plain click adds to
// the choice), no row offers the morph's ".info" storage, and "Into folder" proposes the project's folder
// even after a file dialog opened elsewhere.
TEST_F(ExportChecksGuiTest, FormatsAreChosenByClicksAndTheFolderIsTheProjects)
{
    m_view = Open();
    ASSERT_NE(nullptr, m_view);
    Platform::RememberChosenFolder((m_folder / "meshes").string());
    SelectItems(*m_view, {"atlas", "s1", "lifted", "Morphing Data"});
    std::vector<std::string> rows;
    std::vector<std::string> chosen;
    std::string folder;
    m_app->CallAfter(
        [&]()
        {
            CExportDialog* dialog = ModalExportDialog();
            ASSERT_NE(nullptr, dialog);
            PumpUiEvents([&] { return dialog->IsShownOnScreen(); }, 3000);
            PumpUiEvents([] { return false; }, 300);
            auto* formats = static_cast<wxListBox*>(dialog->FindWindow(CExportDialog::kFormatsId));
            for (unsigned i = 0; i < formats->GetCount(); ++i)
                rows.push_back(formats->GetString(i).utf8_string());
            folder = static_cast<wxTextCtrl*>(dialog->FindWindow(CExportDialog::kFolderId))
                         ->GetValue()
                         .utf8_string();
            wxUIActionSimulator simulator;
            for (const char* entry :
                 {"(*.dta)  NTsys landmark points", "(*.pts)  Raw landmark points", "(*.ply)   PLY Models"})
            {
                simulator.MouseMove(RowOnScreen(*formats, formats->FindString(entry)));
                PumpUiEvents([] { return false; }, 50);
                simulator.MouseClick();
                PumpUiEvents([] { return false; }, 200);
            }
            // A second click on a chosen row takes it back.
            simulator.MouseMove(RowOnScreen(*formats, formats->FindString("(*.ply)   PLY Models")));
            PumpUiEvents([] { return false; }, 50);
            simulator.MouseClick();
            PumpUiEvents([] { return false; }, 200);
            wxArrayInt selections;
            formats->GetSelections(selections);
            for (int index : selections)
                chosen.push_back(formats->GetString(static_cast<unsigned>(index)).utf8_string());
            Screenshot(*dialog, "export-dialog-formats-clicked");
            Click(*dialog, wxID_CANCEL);
        });
    SendCommand(kExport);
    PumpUiEvents([&] { return ModalExportDialog() == nullptr && !rows.empty(); }, 20000);
    for (const std::string& row : rows)
        EXPECT_EQ(std::string::npos, row.find(".info")) << row;
    EXPECT_EQ((std::vector<std::string>{"(*.dta)  NTsys landmark points", "(*.pts)  Raw landmark points"}),
              chosen);
    EXPECT_EQ(m_folder.string(), folder);
}
