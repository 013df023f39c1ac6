// A point-set file imported through the project menu's Import: a label-less NTSys file lands in a group
// named after the file with its rows in number order, the user is told which landmarks were kept as
// written, and importing it again asks a merge question that names the specimens and the file.
#include "ProjectWindowFixture.h"

#include "project/ui/CMergeOrReplaceDialog.h"

#include <wx/modalhook.h>
#include <wx/stattext.h>

namespace
{

// Answers the file chooser with a path and the merge question with Cancel, keeping the question's text.
class CImportDialogs : public wxModalDialogHook
{
public:
    explicit CImportDialogs(std::string path) : m_path(std::move(path)) { Register(); }
    ~CImportDialogs() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        if (auto* chooser = wxDynamicCast(dialog, wxFileDialog))
        {
            chooser->SetPath(wxString::FromUTF8(m_path));
            // The system's chooser selects the file in its own time.
            PumpUiEvents(
                [chooser]
                {
                    wxArrayString paths;
                    chooser->GetPaths(paths);
                    return !paths.empty();
                },
                3000);
            return wxID_OK;
        }
        if (dynamic_cast<CMergeOrReplaceDialog*>(dialog) != nullptr)
        {
            if (auto* text = dynamic_cast<wxStaticText*>(dialog->FindWindow(1061)))
                mergeTexts.push_back(text->GetLabel().utf8_string());
            return mergeAnswer;
        }
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

    std::vector<std::string> mergeTexts;
    int mergeAnswer = CMergeOrReplaceSettings::kCancel;

private:
    std::string m_path;
};

class PointSetImportGuiTest : public CProjectWindowFixture
{
protected:
    // Project > Import (the dialogs answered by a CImportDialogs), and the wait for the import worker.
    void ImportThroughTheMenu(CRegistrationView& view)
    {
        CDatabaseTreeView& tree = Tree(view);
        tree.UnselectAll();
        ASSERT_TRUE(IsMenuEnabled(kImport));
        SendCommand(kImport);
        PumpUiEvents([&] { return !tree.AreWorkersRunning() && !view.IsBusy(); }, 20000);
    }
};

} // namespace

TEST_F(PointSetImportGuiTest, ALabellessFileIsToldAndListedByRowNumber)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    // Eleven rows of two landmarks; row 3 holds its two landmarks at one position.
    std::string text = "1 11 6 0 Dim=3\n";
    for (int row = 1; row <= 11; ++row)
        text += row == 3 ? "3 3 3 3 3 3\n" : std::to_string(row) + " 0 0 0 " + std::to_string(row) + " 0\n";
    const std::string file = (m_folder / "crania.dta").string();
    std::ofstream(file, std::ios::binary) << text;

    std::vector<std::string> mergeTexts;
    std::vector<std::string> texts;
    {
        CImportDialogs dialogs(file);
        ImportThroughTheMenu(*view);
        texts = m_reporter.Texts();
        ASSERT_EQ(1u, texts.size());
        // A note on what was imported comes as information, captioned for the import, not as an error.
        EXPECT_EQ(Platform::MessageIcon::Information, m_reporter.Messages().at(0).icon);
        EXPECT_EQ("Import", m_reporter.Messages().at(0).caption);
        EXPECT_NE(std::string::npos, texts[0].find("crania.dta")) << texts[0];
        EXPECT_NE(std::string::npos, texts[0].find("crania 3: landmarks 1 and 2 lie at one position"))
            << texts[0];

        CDatabaseTreeView& tree = Tree(*view);
        const wxTreeItemId group = tree.FindTreeItem(tree.GetDatabase()->FindItem("crania", 0, false));
        ASSERT_TRUE(group.IsOk());
        ASSERT_NE(tree.GetRootItem(), group);
        tree.Expand(group);
        std::vector<std::string> rows;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree.GetFirstChild(group, cookie); child.IsOk();
             child = tree.GetNextChild(group, cookie))
            rows.push_back(tree.GetItemText(child).utf8_string());
        std::vector<std::string> expected;
        for (int row = 1; row <= 11; ++row)
            expected.push_back("crania " + std::to_string(row));
        EXPECT_EQ(expected, rows);
        Screenshot("point-set-import-rows");

        // The same file again: the merge question names the specimens and the file; Cancel stores nothing.
        const std::size_t items = tree.GetDatabase()->GetItems().size();
        ImportThroughTheMenu(*view);
        mergeTexts = dialogs.mergeTexts;
        EXPECT_EQ(items, tree.GetDatabase()->GetItems().size());
    }
    ASSERT_EQ(1u, mergeTexts.size());
    EXPECT_NE(std::string::npos,
              mergeTexts[0].find("\"crania 1\", \"crania 2\", \"crania 3\" and 8 more from crania.dta"))
        << mergeTexts[0];
}

// Landmarks given to the octahedron "skull" (one unit across) at coordinates in the hundreds are noted
// with how far they lie, and a file whose labels stand in double quotes is refused with that reason, both
// through the import worker's messages.
TEST_F(PointSetImportGuiTest, FarLandmarksAndQuotedLabelsAreToldAsTheyAre)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    const std::string far = (m_folder / "measured.dta").string();
    std::ofstream(far, std::ios::binary) << "1 1L 9 0 Dim=3\nskull\n45 45 45\n137 0 0\n0 0 101\n";
    {
        CImportDialogs dialogs(far);
        dialogs.mergeAnswer = CMergeOrReplaceSettings::kReplace;
        ImportThroughTheMenu(*view);
    }
    std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_EQ(1u, texts.size()) << testing::PrintToString(texts);
    EXPECT_EQ("Import", m_reporter.Messages().at(0).caption);
    EXPECT_NE(std::string::npos, texts[0].find("\tskull: 3 points lie 77.4 to 136 from the surface"))
        << texts[0];

    m_reporter.Clear();
    const std::string quoted = (m_folder / "quoted.dta").string();
    std::ofstream(quoted, std::ios::binary) << "1 2L 3 0 Dim=3\n\"Homo sapiens\"\n\"Pan\"\n1 2 3\n4 5 6\n";
    {
        CImportDialogs dialogs(quoted);
        ImportThroughTheMenu(*view);
    }
    texts = m_reporter.Texts();
    ASSERT_EQ(1u, texts.size()) << testing::PrintToString(texts);
    EXPECT_EQ(Platform::MessageIcon::Error, m_reporter.Messages().at(0).icon);
    EXPECT_NE(std::string::npos,
              texts[0].find("labels in double quotes are read as comments: write the labels "
                            "without quotes"))
        << texts[0];
}
