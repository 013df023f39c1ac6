// The way back from a mirror image in the real program: a scan mirrored beside its atlas (x to -x, its
// pairings with the atlas kept), loaded into A with the atlas shown in B, reflected with Project > Reflect >
// A and kept with Project > Import from C > Blue surface. The new model is paired with the atlas both ways
// as the scan is, the status line says so, and the project saved, closed and opened again keeps it.
#include "ProjectWindowFixture.h"

#include "common/CorrespondencePairs.h"
#include "common/MirrorScan.h"
#include "project/ReflectLandmarkData.h"

namespace
{

const std::string kAtlas = "lapin_atlas_été";
const std::string kMirrored = "lapin_déplacé";

class ReflectedCopyPairingGuiTest : public CProjectWindowFixture
{
protected:
    // The project of the atlas scan and the moved scan mirrored, both imported from files with their
    // pairings.
    void MakeProject() override
    {
        m_path = (m_folder / "study.tess").string();
        const std::string scans = TESSOREL_TEST_DATA_DIR "/average-peg/";
        const std::string mirrored = (m_folder / "mirrored").string() + "/";
        std::filesystem::create_directories(mirrored);
        CopyScanMirrored(scans, kMirrored + ".ply", mirrored);
        if (HasFatalFailure())
            return;

        ASSERT_TRUE(CModelDatabase::CreateNewFile("study", m_path));
        CModelDatabase database;
        ASSERT_TRUE(database.Open(m_path));
        CImportQuestions questions;
        int id = 0;
        ASSERT_TRUE(database.ImportModelFile(scans + kAtlas + ".ply", 0, questions, id));
        ASSERT_TRUE(database.ImportModelFile(mirrored + kMirrored + ".ply", 0, questions, id));
        ASSERT_TRUE(database.UpdateFile());
    }

    // Expects the copy paired with the atlas both ways as the mirrored scan is, in the stored sets of the
    // project open in view.
    void ExpectPairedLikeTheScan(CRegistrationView& view, const std::string& copy)
    {
        CModelDatabase& database = *Tree(view).GetDatabase();
        const CLandmarkData atlas = ReadStoredLandmarks(database, database.FindItem(kAtlas, 0, false));
        const CLandmarkData scan = ReadStoredLandmarks(database, database.FindItem(kMirrored, 0, false));
        const CLandmarkData stored = ReadStoredLandmarks(database, database.FindItem(copy, 0, false));
        ASSERT_NE("none", CorrespondencePairs(atlas, kMirrored));
        EXPECT_EQ(CorrespondencePairs(atlas, kMirrored), CorrespondencePairs(atlas, copy));
        ASSERT_NE("none", CorrespondencePairs(scan, kAtlas));
        EXPECT_EQ(CorrespondencePairs(scan, kAtlas), CorrespondencePairs(stored, kAtlas));
    }
};

} // namespace

TEST_F(ReflectedCopyPairingGuiTest, TheReflectedCopyKeptFromPaneCIsPairedWithTheAtlasAsTheScanIs)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    LoadInto(*view, kMirrored, kLoadIntoA);
    LoadInto(*view, kAtlas, kLoadIntoB);
    Select(*view, kMirrored);
    m_reporter.Clear();

    ASSERT_TRUE(IsMenuEnabled(kReflectA));
    SendCommand(kReflectA);
    CPointSetRegistrationWindow& paneC = *view->GetPaneC();
    PumpUiEvents([&] { return paneC.GetLandmarks().GetNumberOfPoints() > 0; }, 5000);
    ASSERT_EQ(view->GetPaneA()->GetMeshData()->GetLandmarks().GetNumberOfPoints(),
              paneC.GetLandmarks().GetNumberOfPoints());
    // A mirror image of the atlas it is paired with: mirrored under its own labels, and said so.
    EXPECT_EQ(ReflectMirrorImageNote(kMirrored, kAtlas), view->GetStatusText());
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();

    CModelDatabase& database = *Tree(*view).GetDatabase();
    const std::size_t items = database.GetItems().size();
    ASSERT_TRUE(IsMenuEnabled(kImportBlueSurface));
    SendCommand(kImportBlueSurface);
    PumpUiEvents([&] { return database.GetItems().size() > items; }, 5000);
    ASSERT_NE(0, database.FindItem("Model1", 0, false));
    EXPECT_EQ("\"Model1\" is paired with \"" + kAtlas + "\" as \"" + kMirrored + "\" is.",
              view->GetStatusText());
    EXPECT_TRUE(m_reporter.Texts().empty()) << m_reporter.Texts().front();
    ExpectPairedLikeTheScan(*view, "Model1");
    // The atlas shown in B holds the new pairing too, so that saving its view keeps it.
    EXPECT_EQ(CorrespondencePairs(view->GetPaneB()->GetMeshData()->GetLandmarks(), kMirrored),
              CorrespondencePairs(view->GetPaneB()->GetMeshData()->GetLandmarks(), "Model1"));

    SendCommand(CommandId::FileSave);
    CRegistrationDocument& document = *view->GetRegistrationDocument();
    EXPECT_TRUE(document.Close());
    document.DeleteAllViews();
    PumpUiEvents([this] { return OpenDocuments() == 0; }, 3000);
    CRegistrationView* again = Open();
    ASSERT_NE(nullptr, again);
    ExpectPairedLikeTheScan(*again, "Model1");
}
