// The project tree's commands that take pane C's meshes into the project: the import rows add a model
// with pane C's surface and landmarks, and appending the blue surface's colours to specimen A stores a
// named colour set in the project, asking before it replaces one of the same name.
#include "ProjectWindowFixture.h"

#include "common/ModalDialogActor.h"
#include "editor/DisplayFlags.h"
#include "common/EnterName.h"
#include "project/MeshColorSets.h"

#include <memory>

namespace
{
class PaneCImportGuiTest : public CProjectWindowFixture
{
protected:
    // The model's stored mesh and landmarks, read from the open project.
    static void ReadModel(CModelDatabase& database, int id, CMesh& mesh, CLandmarkData& landmarks)
    {
        std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(id, &database));
        bool newer = false;
        ASSERT_TRUE(storage->LoadMesh(mesh));
        ASSERT_TRUE(storage->ReadLandmarks(landmarks, newer));
    }

    // Appends the blue surface's colours to A, answering the name dialog with name and OK.
    void AppendToA(const std::string& name)
    {
        CModalDialogActor actor(
            [name](wxDialog& dialog)
            {
                EXPECT_EQ("Name Dialog", dialog.GetTitle());
                EnterName(dialog, name);
            });
        SendCommand(kAppendMeshColorToA);
        EXPECT_TRUE(actor.HasActed());
    }
};

// The colour set of the given name, or an empty set when the mesh has none of that name.
CMesh::ColorSet FindColorSet(const CMesh& mesh, const std::string& name)
{
    CMesh::ColorSet set;
    std::string setName;
    for (int k = 0; k < mesh.GetColorSetCount(); ++k)
        if (mesh.GetColorSet(k, set, setName) && setName == name)
            return set;
    return {};
}

// One colour per vertex, distinct per vertex and per shade.
CMesh::ColorSet Shades(int vertices, std::uint8_t shade)
{
    CMesh::ColorSet set;
    for (int i = 0; i < vertices; ++i)
        set.push_back({static_cast<std::uint8_t>(40 * i), shade, static_cast<std::uint8_t>(255 - 30 * i)});
    return set;
}
} // namespace

// Each import row adds a model whose stored mesh and landmarks are those of pane C's morphed surfaces.
TEST_F(PaneCImportGuiTest, ImportRowsAddPaneCSurfacesAsModels)
{
    CRegistrationView* view = OpenSkullAndTall();
    ASSERT_NE(nullptr, view);
    CRegistrationDocument& document = *view->GetRegistrationDocument();
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    // All corners but the bottom: the two surfaces keep their own bottoms, so each row stores another mesh.
    // The loads morphed the unpaired pair at the slider's 50: the pairing shows at another position.
    PairOctahedra(document, 5);
    view->MorphTo(40);
    ASSERT_EQ(6, paneC.GetRedMesh().GetVertexCount());
    ASSERT_GT(Distance(paneC.GetRedMesh().GetVertex(5), paneC.GetBlueMesh().GetVertex(5)), 0.1f);
    ASSERT_GT(paneC.GetLandmarks().GetNumberOfPoints(), 0);

    CModelDatabase& database = *Tree(*view).GetDatabase();
    const struct
    {
        int command;
        const CMesh* mesh;
        int vertices;
        int triangles;
    } rows[] = {{kImportBlueSurface, &paneC.GetBlueMesh(), 6, 8},
                {kImportRedSurface, &paneC.GetRedMesh(), 6, 8},
                {kImportBothAsOne, &paneC.GetCombinedMesh(), 12, 16}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.command);
        Select(*view, "tall");
        ASSERT_TRUE(IsMenuEnabled(row.command));
        const std::size_t items = database.GetItems().size();
        SendCommand(row.command);
        ASSERT_GT(database.GetItems().size(), items);
        const std::vector<wxTreeItemId> selected = Tree(*view).GetSelectedItems();
        ASSERT_EQ(1u, selected.size());
        const int id = Tree(*view).GetItemIdOf(selected.front());
        EXPECT_EQ(0u, Tree(*view).GetItemText(selected.front()).find("Model"));

        CMesh stored;
        CLandmarkData landmarks;
        ReadModel(database, id, stored, landmarks);
        ASSERT_EQ(row.vertices, stored.GetVertexCount());
        EXPECT_EQ(row.triangles, stored.GetTriangleCount());
        for (int i = 0; i < row.vertices; ++i)
            EXPECT_LT(Distance(row.mesh->GetVertex(i), stored.GetVertex(i)), 1e-5f) << i;
        ASSERT_EQ(paneC.GetLandmarks().GetNumberOfPoints(), landmarks.GetNumberOfPoints());
        for (int i = 0; i < landmarks.GetNumberOfPoints(); ++i)
            EXPECT_LT(Distance(paneC.GetLandmarks().GetPoint(i).position, landmarks.GetPoint(i).position),
                      1e-5f)
                << i;
    }
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
}

// The blue surface's colours become a named colour set of specimen A, stored in the project and read
// back on the next load; the same name again asks before replacing, and No changes nothing.
TEST_F(PaneCImportGuiTest, AppendMeshColorToAStoresANamedColorSet)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "skull", kLoadIntoA);
    CRegistrationDocument& document = *view->GetRegistrationDocument();
    CMesh& meshA = document.GetMeshDataA().GetMesh();
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    EXPECT_FALSE(IsMenuEnabled(kAppendMeshColorToA)) << "pane C is empty";

    paneC.SetMesh(meshA, OnePoint(1), true);
    CMesh& blue = paneC.GetBlueMesh();
    const CMesh::ColorSet stain = Shades(6, 200);
    ASSERT_TRUE(blue.SetColorSets({stain}, {"scan"}));
    ASSERT_TRUE(IsMenuEnabled(kAppendMeshColorToA));
    EXPECT_FALSE(IsMenuEnabled(kAppendMeshColorToB)) << "no specimen B";
    const int setsBefore = meshA.GetColorSetCount();
    AppendToA("Stain");
    ASSERT_EQ(setsBefore + 1, meshA.GetColorSetCount());
    EXPECT_EQ(stain, FindColorSet(meshA, "Stain"));
    EXPECT_EQ(setsBefore, meshA.GetCurrentColorSet()) << "the appended set is the current one";
    // Pane A draws the appended set at once.
    EXPECT_NE(0u, view->GetDisplayFlags() & DisplayFlags::kColor);
    PanePicture(*view->GetPaneA(), "pane-a-appended-color-set");

    // The same name (in other letter case) asks; No keeps the set and the project as they were.
    ASSERT_TRUE(blue.SetColorSets({Shades(6, 10)}, {"scan"}));
    m_reporter.ScriptAnswer(Platform::MessageAnswer::No);
    AppendToA("STAIN");
    ASSERT_FALSE(m_reporter.Messages().empty());
    EXPECT_EQ("Already Exists", m_reporter.Messages().back().caption);
    EXPECT_EQ(setsBefore + 1, meshA.GetColorSetCount());
    EXPECT_EQ(stain, FindColorSet(meshA, "Stain"));

    // Saved, closed and loaded again, specimen A has the set.
    SendCommand(CommandId::FileSave);
    EXPECT_TRUE(document.Close());
    document.DeleteAllViews();
    PumpUiEvents([] { return false; }, 100);
    CRegistrationView* again = Open();
    ASSERT_NE(nullptr, again);
    LoadInto(*again, "skull", kLoadIntoA);
    EXPECT_EQ(stain, FindColorSet(again->GetRegistrationDocument()->GetMeshDataA().GetMesh(), "Stain"));
    EXPECT_EQ(1u, m_reporter.Texts().size()) << testing::PrintToString(m_reporter.Texts());
}
