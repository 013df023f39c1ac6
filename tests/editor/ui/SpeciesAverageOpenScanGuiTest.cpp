// Project > Create species average with scans as they most often come: both bunny scans open at their base
// (every triangle below y = 0.045 removed), the moved one also inside out (its triangles listed in reverse
// order, as scans mirrored by other software come), imported with their landmark files into a new project.
// The command is chosen from the menu with the keyboard; the run turns the inside-out scan, says so in its
// closing words and shows the average in pane C.
#include "TreeProjectFixture.h"

#include "morphometrics/ScanAverage.h"
#include "project/ui/CSpeciesAverageDialog.h"
#include "toolbox/CPlyFile.h"

namespace
{

class SpeciesAverageOpenScanGuiTest : public TreeFromNewProjectGuiTest
{
protected:
    void MakeProject() override
    {
        const std::string scans = TESSOREL_TEST_DATA_DIR "/average-peg/";
        ASSERT_TRUE(CModelDatabase::CreateNewFile("Lapins", m_path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        CImportQuestions questions;
        // The moved scan lies 0.1 lower.
        const struct
        {
            const char* name;
            float base;
            bool insideOut;
        } files[] = {{"lapin_atlas_été.ply", 0.045f, false}, {"lapin_déplacé.ply", -0.055f, true}};
        for (const auto& file : files)
        {
            CMesh mesh;
            std::string error;
            ASSERT_TRUE(CPlyFile().Load(scans + file.name, mesh, CProgressManager(), error)) << error;
            mesh = ScanAverage::OpenBelow(mesh, file.base);
            if (file.insideOut)
                mesh = ScanAverage::TurnTriangles(mesh, [](int) { return true; });
            const std::string copy = (m_folder / file.name).string();
            ASSERT_TRUE(CPlyFile().Save(copy, mesh, CProgressManager(), error)) << error;
            std::filesystem::copy_file(scans + file.name + ".corr", copy + ".corr");
            m_triangles.push_back(mesh.GetTriangleCount());
            m_heights.push_back(Height(mesh));
            int id = 0;
            ASSERT_TRUE(database.ImportModelFile(copy, 0, questions, id)) << copy;
        }
        ASSERT_TRUE(database.UpdateFile());
    }

    // The height of the mesh's triangles (y of their highest corner less that of their lowest).
    static float Height(const CMesh& mesh)
    {
        float low = INFINITY, high = -INFINITY;
        for (int t = 0; t < mesh.GetTriangleCount(); ++t)
            for (int k = 0; k < 3; ++k)
            {
                const float y = mesh.GetVertex(mesh.GetTriangle(t).GetVertex(k)).y;
                low = std::min(low, y), high = std::max(high, y);
            }
        return high - low;
    }

    std::vector<int> m_triangles; // of the open atlas and the open moved scan
    std::vector<float> m_heights;
};

} // namespace

TEST_F(SpeciesAverageOpenScanGuiTest, TheInsideOutScanIsTurnedAndSaidAndTheAverageShows)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SelectItems(*view, {"lapin_atlas_été", "lapin_déplacé"});
    ASSERT_EQ(2u, view->GetTreeView()->GetSelectedItems().size());
    // The dialog's default resolution, closed with a click on OK.
    CModalDialogActor resolution(
        [](wxDialog& dialog)
        {
            wxWindow* ok = dialog.FindWindow(wxID_OK);
            wxUIActionSimulator mouse;
            mouse.MouseMove(ok->GetScreenRect().GetPosition() + ok->GetSize() / 2);
            mouse.MouseClick();
        });
    ChooseFromMenu('P', TreeCommandRules::kSpeciesAverage);
    ASSERT_TRUE(resolution.HasActed()) << "the resolution dialog was shown";
    PumpUiEvents([&] { return !view->IsBusy() && !m_reporter.Texts().empty(); }, 300000);
    ASSERT_FALSE(view->IsBusy());
    ASSERT_EQ(1u, m_reporter.Texts().size()) << testing::PrintToString(m_reporter.Texts());
    const std::string words = m_reporter.Texts()[0];
    EXPECT_EQ(0u, words.rfind("Finished computing species average.", 0)) << words;
    EXPECT_NE(std::string::npos,
              words.find("The scan \"lapin_déplacé\" was turned before averaging: all " +
                         std::to_string(m_triangles[1]) +
                         " of its triangles faced inward (it was inside out); they now face "
                         "outward."))
        << words;
    EXPECT_EQ(std::string::npos, words.find("\"lapin_atlas_été\" was turned")) << words;
    // The average in pane C: a bunny of the open atlas's height (within a few voxels), not a shrunken blob.
    const CMesh& average = view->GetPaneC()->GetBlueMesh();
    ASSERT_GT(average.GetVertexCount(), 0);
    EXPECT_NEAR(m_heights[0], Height(average), 0.005f);
    view->GetFrame()->Raise();
    PumpUiEvents([] { return false; }, 300);
    PanePicture(*view->GetPaneC(), "species-average-open-inside-out-pane-c");
}
