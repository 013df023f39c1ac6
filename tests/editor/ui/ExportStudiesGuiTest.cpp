// Project > Export... in the real program on studies as scientists bring them: a study of point sets
// without meshes exports its landmarks, and a project copy aimed at the open project (also through a
// symbolic link) is refused with a message naming it while the dialog stays open.
#include "ProjectWindowFixture.h"

#include "project/CNamedPointSet.h"

#include <iostream>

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
         {"atlas.pts", "s1.pts", "s2.pts", "atlas.dims", "s1.dims", "s2.dims", "Study.dta"})
        EXPECT_TRUE(std::filesystem::exists(out + "/" + name)) << name;
    CNamedPointSet s2;
    std::string error;
    ASSERT_TRUE(s2.ReadFile(out + "/s2.pts", "9999", error)) << error;
    ASSERT_EQ(3, s2.points.GetCount());
    EXPECT_EQ(Toolbox::CPoint<float>(21, 0, 0), *s2.points.GetPoint(1));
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
