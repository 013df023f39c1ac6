// Export of a group from the project tree in the real program: the dialog preselects the atlas the
// group's specimens are paired with, and its calibrated-coordinates check box reaches the written files.
#include "ProjectWindowFixture.h"

#include "project/CNamedPointSet.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"

#include <wx/odcombo.h>
#include <wx/checkbox.h>
#include <wx/choice.h>

namespace
{

// Two single points at the octahedron's corners (1, 0, 0) and (-1, 0, 0).
CLandmarkData TwoCorners(const std::string& name)
{
    CLandmarkData data;
    data.SetModelName(name);
    for (float x : {1.0f, -1.0f})
    {
        CLandmarkPoint point;
        point.position = Toolbox::CPoint<float>(x, 0, 0);
        point.normal = Toolbox::CVector<float>(x, 0, 0);
        data.AddSinglePoint(data.FindOrAddPoint(point, -1));
    }
    return data;
}

void PairCorners(CLandmarkData& set, const std::string& other)
{
    set.SelectCorrespondence(other);
    set.GetActiveCorrespondence()->SetSinglePointPair(0, 0);
    set.GetActiveCorrespondence()->SetSinglePointPair(1, 1);
}

// The project "Study": the atlas "template" at the top level and the group "Specimens" holding "s1" and
// "s2", both paired with it. s1's corners, 2 apart, are measured as 12.5 cm; those of s2 and the atlas
// as 2 cm.
class ExportGroupGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("Study", m_path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        CImportQuestions questions;
        int group = 0;
        ASSERT_TRUE(database.AddGroup("Specimens", 0, group));
        CLandmarkData atlas = TwoCorners("template");
        std::vector<std::pair<std::string, CLandmarkData>> specimens;
        for (const char* name : {"s1", "s2"})
        {
            CLandmarkData data = TwoCorners(name);
            PairCorners(data, "template");
            PairCorners(atlas, name);
            specimens.emplace_back(name, data);
        }
        specimens.emplace_back("template", atlas);
        // Every specimen is calibrated in centimetres: s1 at 12.5 / 2, s2 and the atlas at their own scale.
        for (auto& [name, data] : specimens)
            data.SetDimensionMeasurement(data.AddDimension(0, 1), name == "s1" ? 12.5f : 2.0f, 1);
        for (const auto& [name, data] : specimens)
        {
            Toolbox::CMemoryFile meshFile;
            Toolbox::CMemoryFile landmarkFile;
            Fill(meshFile, kOctahedron);
            data.Write(landmarkFile);
            int id = 0;
            ASSERT_TRUE(database.ImportModel(meshFile, landmarkFile, name, ".ply",
                                             name == "template" ? 0 : group, questions, id));
        }
        ASSERT_TRUE(database.UpdateFile());
    }
};

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(ExportGroupGuiTest, GroupExportsWithItsAtlasAndCalibratedCoordinates)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    Select(*view, "Specimens");
    ASSERT_TRUE(IsMenuEnabled(kExport));
    const std::string out = (m_folder / "out").string();
    std::string atlas;
    std::vector<std::string> atlases;
    m_app->CallAfter(
        [&]()
        {
            CExportDialog* dialog = ModalExportDialog();
            ASSERT_NE(nullptr, dialog);
            auto* choice = static_cast<wxOwnerDrawnComboBox*>(dialog->FindWindow(CExportDialog::kAtlasId));
            atlas = choice->GetString(choice->GetSelection()).utf8_string();
            for (unsigned i = 0; i < choice->GetCount(); ++i)
                atlases.push_back(choice->GetString(i).utf8_string());
            // PLY, raw points and dimension points.
            auto* formats = static_cast<wxListBox*>(dialog->FindWindow(CExportDialog::kFormatsId));
            for (const char* entry :
                 {"(*.ply)   PLY Models", "(*.pts)  Raw landmark points", "(*.dims) Dimension points"})
                formats->SetSelection(formats->FindString(entry));
            wxCommandEvent changed(wxEVT_LISTBOX, CExportDialog::kFormatsId);
            changed.SetEventObject(formats);
            dialog->ProcessWindowEvent(changed);
            auto* calibrated = static_cast<wxCheckBox*>(dialog->FindWindow(CExportDialog::kCalibratedId));
            EXPECT_TRUE(calibrated->IsEnabled());
            calibrated->SetValue(true);
            wxCommandEvent ticked(wxEVT_CHECKBOX, CExportDialog::kCalibratedId);
            ticked.SetEventObject(calibrated);
            ticked.SetInt(1);
            dialog->ProcessWindowEvent(ticked);
            static_cast<wxTextCtrl*>(dialog->FindWindow(CExportDialog::kFolderId))->SetValue(out);
            PumpUiEvents([] { return false; }, 200);
            Screenshot(*dialog, "export-dialog-group");
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(dialog->FindWindow(wxID_OK));
            dialog->ProcessWindowEvent(ok);
        });
    SendCommand(kExport);
    PumpUiEvents([&] { return !view->IsBusy(); }, 20000);
    EXPECT_FALSE(view->IsBusy());
    // One message: per format, what was written.
    ASSERT_EQ(1u, m_reporter.Texts().size()) << testing::PrintToString(m_reporter.Texts());
    EXPECT_NE(std::string::npos,
              m_reporter.Texts()[0].find("PLY models: s1.ply, s2.ply\r\nRaw landmark points (.pts): "))
        << m_reporter.Texts()[0];
    // The strip ends at rest: no bar, no time left, Cancel disabled.
    PumpUiEvents([] { return false; }, 100);
    EXPECT_EQ(CProgressStripState::CDisplay{}, view->GetProgressDisplay());
    EXPECT_FALSE(view->GetViewPanel()->FindWindow(CQuorlCommonView::kCancelButtonId)->IsEnabled());

    EXPECT_EQ("template", atlas) << "the atlas both specimens are paired with, not s1 (first by name)";
    EXPECT_EQ((std::vector<std::string>{"s1", "s2", "template"}), atlases);
    // s1's model units times 12.5 / 2; s2, measured at its own scale, keeps its numbers.
    EXPECT_EQ("1\r\n0 6.250000 0.000000 0.000000 -6.250000 0.000000 0.000000\r\n",
              ReadText(out + "/s1.dims"));
    EXPECT_EQ("1\r\n0 1.000000 0.000000 0.000000 -1.000000 0.000000 0.000000\r\n",
              ReadText(out + "/s2.dims"));
    EXPECT_EQ(kOctahedron, ReadText(out + "/s2.ply"));
    CNamedPointSet s1;
    std::string error;
    ASSERT_TRUE(s1.ReadFile(out + "/s1.pts", "9999", error)) << error;
    ASSERT_EQ(2, s1.points.GetCount());
    EXPECT_NEAR(6.25f, s1.points.GetPoint(0)->x, 1e-4f);
    EXPECT_NEAR(-6.25f, s1.points.GetPoint(1)->x, 1e-4f);
    CMesh mesh;
    Toolbox::CMemoryFile plyFile;
    const std::string ply = ReadText(out + "/s1.ply");
    plyFile.Assign(ply.data(), ply.size());
    ASSERT_TRUE(CPlyFile::ReadMesh(plyFile, mesh, false, CProgressManager(), error)) << error;
    ASSERT_EQ(6, mesh.GetVertexCount());
    EXPECT_FLOAT_EQ(6.25f, mesh.GetVertex(0).x);
}
