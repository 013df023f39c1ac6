// The project window in the real program: a generated project opened through the document manager, items
// loaded into panes A and B on the workers, the tree's command enabling while loads run, saving, closing
// during a load, and a project that can only be read.
#include "ProjectWindowFixture.h"

#include <map>

namespace
{
int StoredPointCount(const std::string& path, const std::string& model)
{
    CModelDatabase database;
    std::string message;
    if (!database.Open(path, Toolbox::CGenericFile::kAccessRead, message))
        return -1;
    const int id = database.FindItem(model, 0, false);
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(id, &database));
    CLandmarkData data;
    bool newer = false;
    return storage->ReadLandmarks(data, newer) ? data.GetNumberOfPoints() : -1;
}

class ProjectWindowGuiTest : public CProjectWindowFixture
{
};
} // namespace

TEST_F(ProjectWindowGuiTest, OpenLoadIntoASaveAndReopen)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    auto* frame = dynamic_cast<CSplitterChildFrame*>(view->GetFrame());
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(frame->IsMaximized());
    EXPECT_EQ(CSplitterChildFrame::kTreeWidth, frame->GetSplitter()->GetSashPosition());
    EXPECT_EQ(CSplitterChildFrame::kMinimumPaneWidth, frame->GetSplitter()->GetMinimumPaneSize());
    CDatabaseTreeView& tree = Tree(*view);
    EXPECT_EQ("Skulls", tree.GetItemText(tree.GetRootItem()));
    EXPECT_EQ("A", view->GetButton(0)->GetLabel());
    EXPECT_EQ("Primary", view->GetPaneC()->GetName());
    // Only what the tree shows: the landmark children stay hidden.
    EXPECT_EQ(tree.GetRootItem(), tree.FindTreeItem(tree.GetDatabase()->GetCorrespondenceItem(
                                      tree.GetDatabase()->FindItem("skull", 0, false), false)));

    Select(*view, "skull");
    EXPECT_TRUE(IsMenuEnabled(kLoadIntoA));
    SendCommand(kLoadIntoA);
    WaitForLoads(*view);
    EXPECT_EQ("A - skull", view->GetButton(0)->GetLabel());
    CRegistrationDocument& document = *view->GetRegistrationDocument();
    EXPECT_EQ(6, document.GetMeshDataA().GetMesh().GetVertexCount());
    EXPECT_EQ(1, document.GetMeshDataA().GetLandmarks().GetNumberOfPoints());
    EXPECT_EQ(CDatabaseTreeView::kImageModelA,
              tree.GetItemImage(tree.FindTreeItem(tree.GetDatabase()->FindItem("skull", 0, false))));

    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> pixels = RenderPane(*view->GetPaneA(), width, height);
    ASSERT_GT(width, 20);
    const auto at = [&](int x, int y)
    {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return std::array<int, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    // Beside the centre, off the principal axes drawn from it.
    const auto centre = at(width / 2 + width / 20, height / 2 + width / 20);
    EXPECT_GT(centre[0], centre[2] + 20) << "the orange surface at the centre";
    const auto corner = at(2, height - 3);
    EXPECT_GT(corner[0], 250);
    EXPECT_GT(corner[2], 250) << "the white background in a corner";

    // The load computes no curvature; the first draw that colours by it does, and the surface turns grey.
    const CMesh& mesh = document.GetMeshDataA().GetMesh();
    EXPECT_TRUE(mesh.GetCurvature().empty());
    constexpr int kCurvatureColoring = 2038;
    SendCommand(kCurvatureColoring);
    const std::vector<std::uint8_t> coloured = RenderPane(*view->GetPaneA(), width, height);
    const std::size_t centreIndex =
        (static_cast<std::size_t>(height / 2 + width / 20) * width + width / 2 + width / 20) * 3;
    const int red = coloured[centreIndex];
    const int green = coloured[centreIndex + 1];
    const int blue = coloured[centreIndex + 2];
    EXPECT_EQ(6u, mesh.GetCurvature().size());
    EXPECT_NEAR(red, blue, 12) << "grey, not the orange surface";
    EXPECT_NEAR(green, blue, 12);
    EXPECT_LT(red, 240) << "the surface, not the white background";
    SendCommand(kCurvatureColoring);

    LoadInto(*view, "cast", kLoadIntoB);
    EXPECT_EQ("B - cast", view->GetButton(1)->GetLabel());
    Screenshot("project-two-specimens");

    // An edit of pane A reaches the file with File Save.
    CLandmarkPoint point;
    point.position = Toolbox::CPoint<float>(0, 1, 0);
    document.GetMeshDataA().GetLandmarks().AddSinglePoint(
        document.GetMeshDataA().GetLandmarks().FindOrAddPoint(point, -1));
    EXPECT_TRUE(IsMenuEnabled(CommandId::FileSave));
    EXPECT_TRUE(IsMenuEnabled(CommandId::FileSaveAs));
    SendCommand(CommandId::FileSave);
    const int items = static_cast<int>(tree.GetDatabase()->GetItems().size());
    EXPECT_TRUE(document.Close());
    document.DeleteAllViews();
    PumpUiEvents([] { return false; }, 100);
    EXPECT_EQ(2, StoredPointCount(m_path, "skull"));

    CRegistrationView* again = Open();
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(items, static_cast<int>(Tree(*again).GetDatabase()->GetItems().size()));
    EXPECT_EQ("A", again->GetButton(0)->GetLabel());
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
}

TEST_F(ProjectWindowGuiTest, CommandsWaitForARunningLoadAndAFailedLoadEmptiesThePane)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    Select(*view, "skull");
    SendCommand(kLoadIntoA);
    // Until the load has reported back, nothing that reads or changes the project may start.
    EXPECT_TRUE(view->GetPaneA()->IsLoading());
    for (int id : {kLoadIntoA, kLoadIntoB, kDelete, kRename, kImport, kOpenItem})
        EXPECT_FALSE(IsMenuEnabled(id)) << id;
    WaitForLoads(*view);
    // The tree was rebuilt when the load ended.
    Select(*view, "skull");
    for (int id : {kLoadIntoA, kLoadIntoB, kDelete, kRename, kImport, kOpenItem})
        EXPECT_TRUE(IsMenuEnabled(id)) << id;

    // A model whose mesh cannot be read: the pane ends empty, with no back end of either item.
    LoadInto(*view, "broken", kLoadIntoA);
    CRegistrationDocument& document = *view->GetRegistrationDocument();
    EXPECT_FALSE(document.GetMeshDataA().HasStorage());
    EXPECT_EQ(0, document.GetMeshDataA().GetMesh().GetVertexCount());
    EXPECT_EQ("A", view->GetButton(0)->GetLabel());
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_NE(std::string::npos, m_reporter.Texts().front().find("could not be loaded"));
}

// An item shows in one pane at a time, so that its landmarks have one writer: loaded into B while A shows
// it, it moves to B with A's unsaved edit, and A is emptied.
TEST_F(ProjectWindowGuiTest, ItemLoadedIntoTheOtherPaneMovesThereWithItsEdits)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CRegistrationDocument& document = *view->GetRegistrationDocument();
    LoadInto(*view, "skull", kLoadIntoA);
    CLandmarkPoint point;
    point.position = Toolbox::CPoint<float>(0, 1, 0);
    CLandmarkData& landmarksA = document.GetMeshDataA().GetLandmarks();
    landmarksA.AddSinglePoint(landmarksA.FindOrAddPoint(point, -1));
    LoadInto(*view, "skull", kLoadIntoB);
    EXPECT_EQ("B - skull", view->GetButton(1)->GetLabel());
    EXPECT_EQ(6, document.GetMeshDataB().GetMesh().GetVertexCount());
    EXPECT_EQ(2, document.GetMeshDataB().GetLandmarks().GetNumberOfPoints());
    EXPECT_EQ("A", view->GetButton(0)->GetLabel());
    EXPECT_FALSE(document.GetMeshDataA().HasStorage());
    EXPECT_EQ(0, document.GetMeshDataA().GetMesh().GetVertexCount());
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
}

TEST_F(ProjectWindowGuiTest, ExportDialogWritesTheChosenFormats)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    Select(*view, "skull");
    ASSERT_TRUE(IsMenuEnabled(kExport));
    const std::string out = (m_folder / "out" / "skulls").string();
    std::vector<std::string> offered;
    bool okBefore = true;
    bool okAfter = false;
    // Inside the dialog's modal loop: pick the project copy and PLY, type a folder and confirm.
    m_app->CallAfter(
        [&]()
        {
            CExportDialog* dialog = ModalExportDialog();
            ASSERT_NE(nullptr, dialog);
            auto* formats = static_cast<wxListBox*>(dialog->FindWindow(CExportDialog::kFormatsId));
            for (unsigned i = 0; i < formats->GetCount(); ++i)
                offered.push_back(formats->GetString(i).utf8_string());
            okBefore = dialog->FindWindow(wxID_OK)->IsEnabled();
            formats->SetSelection(0);
            formats->SetSelection(1);
            wxCommandEvent changed(wxEVT_LISTBOX, CExportDialog::kFormatsId);
            changed.SetEventObject(formats);
            dialog->ProcessWindowEvent(changed);
            okAfter = dialog->FindWindow(wxID_OK)->IsEnabled();
            static_cast<wxTextCtrl*>(dialog->FindWindow(CExportDialog::kFolderId))->SetValue(out);
            if (const char* shots = std::getenv("TESSOREL_SCREENSHOT_DIR"))
            {
                dialog->Raise();
                PumpUiEvents([] { return false; }, 300);
                const wxRect rect = dialog->GetScreenRect();
                wxBitmap bitmap(rect.width, rect.height);
                wxMemoryDC memory(bitmap);
                wxScreenDC screen;
                memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
                memory.SelectObject(wxNullBitmap);
                bitmap.SaveFile(wxString::FromUTF8(std::string(shots) + "/export-dialog.png"),
                                wxBITMAP_TYPE_PNG);
            }
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(dialog->FindWindow(wxID_OK));
            dialog->ProcessWindowEvent(ok);
        });
    SendCommand(kExport);
    EXPECT_TRUE(view->IsBusy()) << "busy from the confirmation until the worker reports back";
    EXPECT_FALSE(IsMenuEnabled(kExport));
    PumpUiEvents([&] { return !view->IsBusy(); }, 10000);
    EXPECT_FALSE(view->IsBusy());
    // One message: what the export wrote.
    ASSERT_EQ(1u, m_reporter.Texts().size()) << testing::PrintToString(m_reporter.Texts());
    EXPECT_NE(std::string::npos, m_reporter.Texts()[0].find("written into")) << m_reporter.Texts()[0];

    ASSERT_GE(offered.size(), 3u);
    EXPECT_EQ("(*.tess) Tessorel database", offered[0]);
    EXPECT_EQ("(*.ply)   PLY Models", offered[1]);
    EXPECT_FALSE(okBefore) << "OK waits for a format";
    EXPECT_TRUE(okAfter);
    // The stored mesh as it was imported, and a project copy holding the model.
    std::ifstream ply(out + "/skull.ply", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(ply)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kOctahedron, bytes);
    EXPECT_EQ(1, StoredPointCount(out + "/skulls copy.tess", "skull")) << m_reporter.Texts()[0];
}

TEST_F(ProjectWindowGuiTest, ClosingDuringALoadWaitsForIt)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    Select(*view, "skull");
    SendCommand(kLoadIntoA);
    wxDocument* document = view->GetDocument();
    ASSERT_TRUE(document->Close());
    document->DeleteAllViews();
    PumpUiEvents([] { return false; }, 100);
    EXPECT_EQ(1, StoredPointCount(m_path, "skull"));
    EXPECT_NE(nullptr, Open());
}

TEST_F(ProjectWindowGuiTest, ReadOnlyProjectSaysSoAndStoresNoChanges)
{
    // A project that cannot be written: write-protected, and (also for a user who may write anything) with
    // one more counted item whose room runs past the end of the file, which opens it read-only.
    {
        std::fstream file(m_path, std::ios::binary | std::ios::in | std::ios::out);
        std::uint32_t count = 0;
        file.seekg(108);
        file.read(reinterpret_cast<char*>(&count), sizeof count);
        ++count;
        file.seekp(108);
        file.write(reinterpret_cast<const char*>(&count), sizeof count);
        std::string header(116, '\0');
        const std::uint32_t fields[] = {99, 4};
        std::memcpy(header.data(), fields, sizeof fields);
        header[8] = 'x';
        const std::uint32_t size = 0x7FFFFFF0u;
        std::memcpy(header.data() + 112, &size, sizeof size);
        file.seekp(0, std::ios::end);
        file.write(header.data(), static_cast<std::streamsize>(header.size()));
    }
    std::filesystem::permissions(m_path,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    const std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_FALSE(texts.empty());
    // One message: the damage found, which says the project opened read-only.
    EXPECT_NE(std::string::npos, texts.back().find("opened read-only")) << texts.back();
    EXPECT_EQ(0, std::count(texts.begin(), texts.end(), CRegistrationDocument::kReadOnlyMessage));
    Select(*view, "skull");
    EXPECT_FALSE(IsMenuEnabled(CommandId::FileSave));
    // The edits are offered and say why nothing can be stored.
    EXPECT_TRUE(IsMenuEnabled(kImport));
    m_reporter.Clear();
    SendCommand(kDelete);
    ASSERT_EQ(1u, m_reporter.Texts().size());
    EXPECT_EQ("The items cannot be deleted: the project " + m_path +
                  " is open read-only here because its file cannot be written or was found damaged. Nothing "
                  "is stored "
                  "into it; File > "
                  "Save As makes a copy that can be changed.",
              m_reporter.Texts()[0]);
    EXPECT_NE(0, Tree(*view).GetDatabase()->FindItem("skull", 0, false));
    EXPECT_TRUE(IsMenuEnabled(kLoadIntoA));
    SendCommand(kLoadIntoA);
    WaitForLoads(*view);
    EXPECT_EQ("A - skull", view->GetButton(0)->GetLabel());
    EXPECT_TRUE(view->GetPaneA()->IsReadOnly());
}

TEST_F(ProjectWindowGuiTest, LayoutCommandsAndCaptionButtons)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    SendCommand(CRegistrationView::kViewA);
    EXPECT_TRUE(view->GetPaneA()->IsShown());
    EXPECT_FALSE(view->GetPaneB()->IsShown());
    EXPECT_FALSE(view->GetPaneC()->IsShown());
    const wxSize client = view->GetViewWindow()->GetClientSize();
    EXPECT_EQ(client.GetWidth() - 1, view->GetPaneA()->GetSize().GetWidth());
    SendCommand(CRegistrationView::kViewA);
    EXPECT_TRUE(view->GetPaneB()->IsShown());
    EXPECT_EQ(0, view->GetLayout().GetMode());
    EXPECT_EQ(2, view->GetLayout().GetPane(CPaneLayout::kMain)) << "C large again, as before A only";
    // Button B swaps pane B into the large slot; a second press only gives it the focus.
    wxCommandEvent press(wxEVT_BUTTON, CRegistrationView::kButtonB);
    view->GetButton(1)->GetEventHandler()->ProcessEvent(press);
    EXPECT_EQ(1, view->GetLayout().GetPane(CPaneLayout::kMain));
    EXPECT_EQ(2, view->GetLayout().GetPane(CPaneLayout::kBottomLeft));
    EXPECT_GT(view->GetPaneB()->GetSize().GetWidth(), view->GetPaneA()->GetSize().GetWidth());
}

// A load draws the loaded pane with its specimen before pane C morphs the pair: pane C is still empty at
// that frame, and shows the pair at the slider once the events that follow the load have run.
TEST_F(ProjectWindowGuiTest, LoadedPaneIsDrawnBeforePaneCMorphs)
{
    AddTallOctahedron(m_path);
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    // Pane C's combined surface as each mesh pane's first frame with its new specimen finds it.
    std::map<const wxWindow*, int> combinedAtFrame;
    for (CMeshDataRegistrationWindow* pane : {view->GetPaneA(), view->GetPaneB()})
        pane->Bind(wxEVT_PAINT,
                   [&combinedAtFrame, &paneC, pane](wxPaintEvent& event)
                   {
                       event.Skip();
                       if (!pane->IsLoading() && pane->GetMeshData()->HasStorage() &&
                           combinedAtFrame.count(pane) == 0)
                           combinedAtFrame[pane] = paneC.GetCombinedMesh().GetVertexCount();
                   });
    const struct
    {
        const char* name;
        int command;
        const wxWindow* pane;
        int combined; // after the morph: A alone, then A and B
    } loads[] = {{"skull", kLoadIntoA, view->GetPaneA(), 6}, {"tall", kLoadIntoB, view->GetPaneB(), 12}};
    for (const auto& load : loads)
    {
        SCOPED_TRACE(load.name);
        LoadInto(*view, load.name, load.command);
        PumpUiEvents([&] { return combinedAtFrame.count(load.pane) == 1; });
        ASSERT_EQ(1u, combinedAtFrame.count(load.pane)) << "the pane drew the specimen";
        EXPECT_EQ(0, combinedAtFrame[load.pane]);
        EXPECT_EQ(load.combined, paneC.GetCombinedMesh().GetVertexCount());
        EXPECT_EQ(0u, paneC.GetOverlayText().find(" 50% Red [")) << paneC.GetOverlayText();
    }
    PanePicture(*view->GetPaneA(), "pane-a-after-load");
    PanePicture(paneC, "pane-c-after-both-loads");
}

// The morph slider morphs pane C from A (red) into B (blue): at 0 the red surface is aligned A, at 100
// it passes through B's landmarks and the blue surface is B; too few landmarks are reported.
TEST_F(ProjectWindowGuiTest, MorphSliderMorphsPaneCFromAIntoB)
{
    CRegistrationView* view = OpenSkullAndTall();
    ASSERT_NE(nullptr, view);
    CRegistrationDocument& document = *view->GetRegistrationDocument();
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();

    // The loads showed the pair at the slider's 50 (unpaired: only moved); a refusal keeps that picture.
    ASSERT_EQ(6, paneC.GetRedMesh().GetVertexCount());
    const Toolbox::CPoint<float> topAtLoad = paneC.GetRedMesh().GetVertex(4);
    PairOctahedra(document, 3);
    view->MorphTo(30);
    ASSERT_FALSE(m_reporter.Texts().empty());
    EXPECT_EQ("You need at least four landmarks points", m_reporter.Texts().back());
    EXPECT_EQ(0.0f, Distance(topAtLoad, paneC.GetRedMesh().GetVertex(4)));

    PairOctahedra(document, 6);
    view->MorphTo(0);
    const CMesh& meshB = document.GetMeshDataB().GetMesh();
    ASSERT_EQ(6, paneC.GetRedMesh().GetVertexCount());
    ASSERT_EQ(6, paneC.GetBlueMesh().GetVertexCount());
    EXPECT_EQ(12, paneC.GetCombinedMesh().GetVertexCount());
    EXPECT_EQ(16, paneC.GetCombinedMesh().GetTriangleCount());
    EXPECT_EQ(0u, paneC.GetOverlayText().find("100% Red [")) << paneC.GetOverlayText();
    EXPECT_NE(std::string::npos, paneC.GetOverlayText().find(" +   0% Blue [")) << paneC.GetOverlayText();
    EXPECT_GT(paneC.GetBlueEnergy(), 0.0f);
    const float topAt0 = paneC.GetRedMesh().GetVertex(4).z;
    PanePicture(paneC, "pane-c-morph-0");

    const std::size_t messages = m_reporter.Texts().size();
    view->MorphTo(50);
    PanePicture(paneC, "pane-c-morph-50");
    view->MorphTo(100);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_LT(Distance(paneC.GetRedMesh().GetVertex(i), meshB.GetVertex(i)), 1e-3f) << i;
        EXPECT_LT(Distance(paneC.GetBlueMesh().GetVertex(i), meshB.GetVertex(i)), 1e-3f) << i;
    }
    EXPECT_GT(paneC.GetRedMesh().GetVertex(4).z, topAt0 + 0.1f);
    EXPECT_EQ(100, view->GetMorphSlider()->GetValue());
    EXPECT_EQ(messages, m_reporter.Texts().size());
    PanePicture(paneC, "pane-c-morph-100");

    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> pixels = RenderPane(paneC, width, height);
    ASSERT_GT(width, 20);
    int coloured = 0;
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
        coloured += pixels[i] < 240 || pixels[i + 2] < 240;
    EXPECT_GT(coloured, width * height / 50) << "the morphed surfaces are drawn";

    // File > Export > "Red and Blue Surfaces...": Cancel at the question writes nothing; the pane's
    // operations write the surfaces with the landmarks beside them.
    m_reporter.ScriptAnswer(Platform::MessageAnswer::Cancel);
    SendCommand(CRegistrationView::kExportSurfaces);
    EXPECT_EQ("Put both surfaces in one file?", m_reporter.Texts().back());
    const std::string both = (m_folder / "both.PLY").string();
    EXPECT_TRUE(paneC.SaveBothSurfaces(both));
    EXPECT_TRUE(std::filesystem::exists(both));
    EXPECT_TRUE(std::filesystem::exists(both + ".corr"));
    EXPECT_FALSE(paneC.SaveRedSurface((m_folder / "red.dxf").string()));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "red.dxf"));
}

// A retrodeformation result of pane B shows in pane C as the blue surface turned by the matrix where the
// specimen stands (its centroid kept), with the red surface empty.
TEST_F(ProjectWindowGuiTest, RetrodeformedSpecimenShowsInPaneC)
{
    AddTallOctahedron(m_path);
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, "tall", kLoadIntoB);
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    // A quarter turn about x: (x, y, z) -> (x, -z, y), about the specimen's centroid (0, 0, 1/6), which
    // the result keeps.
    const float values[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    paneC.ShowRetrodeformation(*view->GetPaneB(), MathMatrixBase<float>(3, 3, values));
    EXPECT_EQ(0, paneC.GetRedMesh().GetVertexCount());
    ASSERT_EQ(6, paneC.GetBlueMesh().GetVertexCount());
    EXPECT_EQ(8, paneC.GetBlueMesh().GetTriangleCount());
    EXPECT_EQ(6, paneC.GetCombinedMesh().GetVertexCount());
    const Toolbox::CPoint<float> top = paneC.GetBlueMesh().GetVertex(4); // (0, 0, 2) before
    EXPECT_NEAR(0.0f, top.x, 1e-5f);
    EXPECT_NEAR(-11.0f / 6, top.y, 1e-5f);
    EXPECT_NEAR(1.0f / 6, top.z, 1e-5f);
    ASSERT_EQ(1, paneC.GetLandmarks().GetNumberOfPoints());
    EXPECT_NEAR(1.0f / 6, paneC.GetLandmarks().GetPoint(0).position.y, 1e-5f); // (1, 0, 0) before
    PumpUiEvents([] { return false; }, 300);
    PanePicture(paneC, "pane-c-retrodeformed");
}

// "&Pre-compute TPS data..." stores the pair's morph under "Morphing Data" after its question; later
// slider steps blend the stored first and last steps instead of warping.
TEST_F(ProjectWindowGuiTest, PrecomputedMorphIsStoredAndDrivesTheSlider)
{
    AddTallOctahedron(m_path);
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    EXPECT_FALSE(IsMenuEnabled(CRegistrationView::kPrecomputeTpsData)) << "no specimens yet";
    LoadInto(*view, "skull", kLoadIntoA);
    LoadInto(*view, "tall", kLoadIntoB);
    CRegistrationDocument& document = *view->GetRegistrationDocument();
    CModelDatabase& database = document.GetDatabase();
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    PairOctahedra(document, 6);
    // The computation reads the stored pair back with the atlas's correspondences: B pairs with A too.
    CLandmarkData& landmarksB = document.GetMeshDataB().GetLandmarks();
    landmarksB.SelectCorrespondence("skull");
    for (int i = 0; i < 6; ++i)
        landmarksB.GetActiveCorrespondence()->SetSinglePointPair(i, i);
    ASSERT_TRUE(IsMenuEnabled(CRegistrationView::kPrecomputeTpsData));

    m_reporter.ScriptAnswer(Platform::MessageAnswer::No);
    SendCommand(CRegistrationView::kPrecomputeTpsData);
    ASSERT_FALSE(m_reporter.Texts().empty());
    EXPECT_EQ("This could take a long time. Are you sure you want to continue?", m_reporter.Texts().back());
    EXPECT_EQ(0, database.FindItem("Morphing Data", 0, false));

    const std::size_t before = m_reporter.Texts().size();
    SendCommand(CRegistrationView::kPrecomputeTpsData);
    const std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_EQ(before + 1, texts.size()) << texts.back();
    const int group = database.FindItem("Morphing Data", 0, false);
    ASSERT_NE(0, group);
    EXPECT_NE(0, database.FindItem("skull.tall.blob", group, true));
    EXPECT_FALSE(paneC.HasMorphData()) << "the display stays until the slider moves";

    view->MorphTo(0);
    ASSERT_TRUE(paneC.HasMorphData());
    ASSERT_EQ(6, paneC.GetRedMesh().GetVertexCount());
    ASSERT_EQ(6, paneC.GetBlueMesh().GetVertexCount());
    EXPECT_EQ(12, paneC.GetCombinedMesh().GetVertexCount());
    EXPECT_EQ(0, paneC.GetLandmarks().GetNumberOfPoints());
    // The octahedra have no colours; neither have the blended surfaces (their files would be black).
    EXPECT_FALSE(paneC.GetRedMesh().IsColored());
    EXPECT_FALSE(paneC.GetBlueMesh().IsColored());
    EXPECT_FALSE(paneC.GetCombinedMesh().IsColored());
    const float topAt0 = paneC.GetRedMesh().GetVertex(4).z - paneC.GetRedMesh().GetVertex(5).z;
    PanePicture(paneC, "pane-c-blob-0");
    view->MorphTo(100);
    // At the end the red surface has B's shape: A's top-to-bottom height grows from 2 towards 3.
    const float topAt100 = paneC.GetRedMesh().GetVertex(4).z - paneC.GetRedMesh().GetVertex(5).z;
    EXPECT_GT(topAt100, topAt0 + 0.3f);
    for (int i = 0; i < 6; ++i)
        EXPECT_LT(Distance(paneC.GetRedMesh().GetVertex(i), paneC.GetBlueMesh().GetVertex(i)), 1e-2f) << i;
    PanePicture(paneC, "pane-c-blob-100");
}

// Panes A and B may go before the view does (with the frame's windows): the view forgets them, and its
// commands, update rounds and hints then act on the panes that are left.
TEST_F(ProjectWindowGuiTest, CommandsAndHintsLeaveOutPanesThatAreGone)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    view->GetPaneA()->Destroy();
    view->GetPaneB()->Destroy();
    EXPECT_EQ(nullptr, view->GetPaneA());
    EXPECT_EQ(nullptr, view->GetPaneB());
    const bool friction = view->GetPaneC()->GetTrackball().GetFriction();
    // Curve tool, landmarks and data bounds shown, spinning friction, a display switch, a font size, a
    // layout and a caption button.
    for (int id : {2052, 2041, 2043, 2081, 2022, 2160, static_cast<int>(CRegistrationView::kViewA)})
    {
        SCOPED_TRACE(id);
        UpdatedItem(id);
        SendCommand(id);
    }
    wxCommandEvent press(wxEVT_BUTTON, CRegistrationView::kButtonA);
    view->GetButton(0)->GetEventHandler()->ProcessEvent(press);
    view->OnSetEditMode(2);
    view->OnPrimitivesChanged();
    view->OnLandmarksChanged();
    view->SetOpacity(0.5f);
    EXPECT_EQ(friction, view->GetPaneC()->GetTrackball().GetFriction()) << "friction follows pane A's";
    EXPECT_FALSE(IsMenuEnabled(kLoadIntoA));
    PumpUiEvents([] { return false; }, 100);
}

// Delete on a group asks with what goes with it, since the delete is written at once: No keeps it all,
// Yes deletes the group and the specimen in it.
TEST_F(ProjectWindowGuiTest, DeletingAGroupNamesWhatGoesWithIt)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CModelDatabase& database = *Tree(*view).GetDatabase();
    for (const Platform::MessageAnswer answer : {Platform::MessageAnswer::No, Platform::MessageAnswer::Yes})
    {
        Select(*view, "Casts");
        m_reporter.Clear();
        m_reporter.ScriptAnswer(answer);
        SendCommand(kDelete);
        ASSERT_EQ(1u, m_reporter.Messages().size());
        EXPECT_EQ(
            "Are you sure you want to delete \"Casts\" and the specimen in it, with its landmarks?\r\n\r\n"
            "The delete is written into the project at once and cannot be undone.",
            m_reporter.Messages()[0].text);
        EXPECT_EQ(Platform::MessageButtons::YesNo, m_reporter.Messages()[0].buttons);
        const bool kept = answer == Platform::MessageAnswer::No;
        EXPECT_EQ(kept, database.FindItem("Casts", 0, false) != 0);
        EXPECT_EQ(kept, database.FindItem("cast", 0, false) != 0);
    }
}
