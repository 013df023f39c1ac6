// Importing onto a full disk through the project tree's import worker: the user is told which file
// could not be imported and why, the project file stays as it was and the tree shows no new item.
#include "ProjectWindowFixture.h"

#include "common/ModalDialogActor.h"

#include <wx/generic/msgdlgg.h>

#include <random>

#include <signal.h>
#include <sys/resource.h>

namespace
{
class ImportFullDiskGuiTest : public CProjectWindowFixture
{
};
} // namespace

TEST_F(ImportFullDiskGuiTest, ImportOntoAFullDiskIsReportedAndChangesNothing)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    // A mesh file whose bytes do not compress: 70 KB of vertices (noise, one face) that the project file
    // may not take.
    std::mt19937 random(11);
    std::string mesh = "ply\nformat binary_little_endian 1.0\nelement vertex 5833\nproperty float x\n"
                       "property float y\nproperty float z\nelement face 1\n"
                       "property list uchar int vertex_indices\nend_header\n";
    for (int k = 0; k < 12 * 5833; ++k)
        mesh.push_back(static_cast<char>(random()));
    mesh += std::string("\x03\x00\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00", 13);
    const std::string file = (m_folder / "jaw.ply").string();
    std::ofstream(file, std::ios::binary) << mesh;
    const std::size_t items = tree.GetDatabase()->GetItems().size();
    std::ifstream stream(m_path, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());

    // The project file may grow by 4 KB only (the system refuses more, as on a full disk).
    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(before.size() + 4096);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
    tree.ImportFiles({file});
    PumpUiEvents([&] { return !tree.AreWorkersRunning() && !view->IsBusy(); }, 20000);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    const std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_EQ(1u, texts.size());
    EXPECT_NE(std::string::npos, texts[0].find("The model jaw could not be imported")) << texts[0];
    EXPECT_NE(std::string::npos, texts[0].find("The project is unchanged.")) << texts[0];
    EXPECT_EQ(items, tree.GetDatabase()->GetItems().size());
    EXPECT_EQ(0, tree.GetDatabase()->FindItem("jaw", 0, false));
    std::ifstream after(m_path, std::ios::binary);
    EXPECT_TRUE(before ==
                std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()))
        << "the project file changed";

    if (std::getenv("TESSOREL_SCREENSHOT_DIR"))
    {
        // The generic box, a window of its own that can be pictured, with the text the user was shown.
        wxGenericMessageDialog box(m_app->GetMainFrame(), wxString::FromUTF8(texts[0]), "Tessorel",
                                   wxOK | wxICON_ERROR);
        CModalDialogActor picture(
            [](wxDialog& dialog)
            {
                wxYield();
                Screenshot(dialog, "import-full-disk");
                dialog.EndModal(wxID_OK);
            });
        box.ShowModal();
    }
}
