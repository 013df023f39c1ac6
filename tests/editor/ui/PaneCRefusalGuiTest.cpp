// Pane C's surfaces that cannot be made say so: a pre-computed morph whose first and last steps do not
// blend, moved by the slider, and "Interpolated tree surface" of a tree shape whose two ends do not blend.
#include "ProjectWindowFixture.h"

#include "project/CBlobInterface.h"
#include "project/MorphBlobStorage.h"
#include "trees/gl/CMeshLoader.h"

#include <wx/slider.h>

#include <memory>

namespace
{
class PaneCRefusalGuiTest : public CProjectWindowFixture
{
protected:
    // Moves the morph slider to position as a user's drag reports it.
    static void DragSliderTo(CRegistrationView& view, int position)
    {
        wxSlider* slider = view.GetMorphSlider();
        ASSERT_NE(nullptr, slider);
        slider->SetValue(position);
        wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
        event.SetInt(position);
        event.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(event);
    }
};

// A tent of four triangles over a square around x, its apex at height apex; with extra, one more vertex
// that no triangle uses.
CMesh Tent(float x, float apex, bool extra = false)
{
    CMesh mesh;
    mesh.Allocate(extra ? 6 : 5, 4);
    mesh.GetVertex(0) = {x - 1, -1, 0};
    mesh.GetVertex(1) = {x + 1, -1, 0};
    mesh.GetVertex(2) = {x + 1, 1, 0};
    mesh.GetVertex(3) = {x - 1, 1, 0};
    mesh.GetVertex(4) = {x, 0, apex};
    const int corners[4][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    for (int t = 0; t < 4; ++t)
        for (int c = 0; c < 3; ++c)
            mesh.GetTriangle(t).SetCorner(c, &mesh.GetKnot(corners[t][c]));
    mesh.Update(CProgressManager());
    return mesh;
}
} // namespace

TEST_F(PaneCRefusalGuiTest, PrecomputedMorphWhoseStepsDoNotBlendSaysSoOnce)
{
    CRegistrationView* view = OpenSkullAndTall();
    ASSERT_NE(nullptr, view);
    CModelDatabase& database = view->GetRegistrationDocument()->GetDatabase();
    {
        // The pair's stored morph: its last step of A has a vertex more than its first.
        std::string error;
        std::unique_ptr<CMeshBlend::CBlobInterface> blob = MakeMorphBlob(&database, "skull.tall.blob", error);
        ASSERT_NE(nullptr, blob) << error;
        CMeshBlend::CBlobInterface::MissingList missing;
        ASSERT_TRUE(blob->Create(2, 2, missing, true));
        for (int step = 0; step < 2; ++step)
            for (int item = 0; item < 2; ++item)
                ASSERT_TRUE(blob->WriteMesh(step, item, Tent(0, 1 + float(step), step == 1 && item == 0), 1));
        blob->Close();
    }
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    const std::size_t before = m_reporter.Texts().size();
    DragSliderTo(*view, 30);
    ASSERT_TRUE(paneC.HasMorphData());
    const std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_EQ(before + 1, texts.size());
    EXPECT_EQ("The pre-computed morph of this pair cannot be shown: the two shapes differ in their numbers "
              "of vertices or triangles (5 and 4 against 6 and 4).",
              texts.back());
    for (const CMesh* mesh : {&paneC.GetRedMesh(), &paneC.GetBlueMesh(), &paneC.GetCombinedMesh()})
        EXPECT_EQ(0, mesh->GetVertexCount()) << "no surface of the loads' morph stays";
    PanePicture(paneC, "pane-c-morph-refused");
    DragSliderTo(*view, 70);
    EXPECT_EQ(before + 1, m_reporter.Texts().size()) << "said once for the opened morph";
}

TEST_F(PaneCRefusalGuiTest, InterpolatedTreeSurfaceOfShapesThatDoNotBlendSaysSoAndImportsNothing)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CMeshLoader loader;
    *loader.GetMesh() = Tent(0, 1);
    loader.SetTargetMesh(Tent(0, 2, true));
    loader.SetBlend(0.5f);
    loader.SetPlace({0, 0, 1, 0.5f});
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    paneC.BindTreeLoader(nullptr, nullptr, &loader);
    // The pane lets go of the loader on every way out of the test.
    const std::unique_ptr<CPointSetRegistrationWindow, void (*)(CPointSetRegistrationWindow*)> unbind(
        &paneC, [](CPointSetRegistrationWindow* pane) { pane->BindTreeLoader(nullptr, nullptr, nullptr); });
    CModelDatabase& database = *Tree(*view).GetDatabase();
    const std::size_t items = database.GetItems().size();
    // The command sits in the tree's context menu ("Import from C"), which sends it to the tree view.
    Select(*view, "skull");
    const std::unique_ptr<wxMenu> menu(Tree(*view).CreateContextMenu());
    const wxMenuItem* item = menu->FindItem(kInterpolatedTreeSurface);
    ASSERT_NE(nullptr, item);
    ASSERT_TRUE(item->IsEnabled());
    wxCommandEvent command(wxEVT_MENU, kInterpolatedTreeSurface);
    Tree(*view).GetEventHandler()->ProcessEvent(command);
    const std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ("The interpolated tree surface cannot be imported: the two shapes differ in their numbers of "
              "vertices or triangles (5 and 4 against 6 and 4).",
              texts.back());
    EXPECT_EQ(items, database.GetItems().size());
}
