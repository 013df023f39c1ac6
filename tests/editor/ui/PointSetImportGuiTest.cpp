// A point-set file imported through the project menu's Import: a label-less NTSys file lands in a group
// named after the file with its rows in number order, the user is told which landmarks were kept as
// written, and importing it again asks a merge question that names the specimens and the file; Replace
// over a paired and measured specimen is asked with what it removes, and the note names the specimen.
#include "ProjectWindowFixture.h"

#include "common/ModalDialogActor.h"
#include "common/PairAndMeasure.h"
#include "common/PluginMenuEntry.h"
#include "landmarks/CLandmarkData.h"
#include "project/ui/CMergeOrReplaceDialog.h"
#include "common/EnterName.h"

#include <wx/modalhook.h>
#include <wx/uiaction.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>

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
                mergeTexts.push_back(Unwrapped(text->GetLabel().utf8_string()));
            return showMerge ? wxID_NONE : mergeAnswer;
        }
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

    // The question's words as the program gave them: the dialog wraps its lines to its width.
    static std::string Unwrapped(std::string text)
    {
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        {
            if (text.compare(at, 2, "\n\n") == 0)
                ++at;
            else if (at > 0 && text[at - 1] != '\n')
                text[at] = ' ';
        }
        return text;
    }

    std::vector<std::string> mergeTexts;
    int mergeAnswer = CMergeOrReplaceSettings::kCancel;
    // The merge question is shown (and answered by the test) instead of cancelled.
    bool showMerge = false;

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

// A study imported, its first specimen paired with the atlas and measured; the same file imported again
// and answered Replace with a click: the question counts what Replace removes from that specimen, the note
// names it, and the project holds its new landmarks without the pairing and the dimension.
TEST_F(PointSetImportGuiTest, ReplaceSaysWhatItRemoves)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    const std::string file = (m_folder / "study.dta").string();
    std::ofstream(file, std::ios::binary)
        << "'study\n1 2L 9 0 Dim=3\nF1\nF2\n1 0 0 0 1 0 0 0 1\n2 0 0 0 2 0 0 0 2\n";
    CDatabaseTreeView& tree = Tree(*view);
    CModelDatabase& database = *tree.GetDatabase();
    {
        CImportDialogs dialogs(file);
        ImportThroughTheMenu(*view);
    }
    const int f1 = database.FindItem("F1", 0, false);
    ASSERT_NE(0, f1);
    PairAndMeasure(database, "F1", false);
    m_reporter.Clear();

    std::vector<std::string> mergeTexts;
    {
        CImportDialogs dialogs(file);
        dialogs.showMerge = true;
        CModalDialogActor replace(
            [](wxDialog& dialog)
            {
                PumpUiEvents([&dialog] { return dialog.IsShownOnScreen(); }, 2000);
                PumpUiEvents([] { return false; }, 500);
                wxYield();
                Screenshot(dialog, "merge-question-replace");
                wxWindow* button = dialog.FindWindow(CMergeOrReplaceSettings::kReplace);
                ASSERT_NE(nullptr, button);
                wxCommandEvent click(wxEVT_BUTTON, CMergeOrReplaceSettings::kReplace);
                click.SetEventObject(button);
                button->ProcessWindowEvent(click);
            });
        ImportThroughTheMenu(*view);
        EXPECT_TRUE(replace.HasActed());
        mergeTexts = dialogs.mergeTexts;
    }
    ASSERT_EQ(1u, mergeTexts.size());
    EXPECT_NE(std::string::npos,
              mergeTexts[0].find("The specimens \"F1\" and \"F2\" from study.dta already have "
                                 "landmarks in the project."))
        << mergeTexts[0];
    EXPECT_NE(
        std::string::npos,
        mergeTexts[0].find("Replace also removes what the file does not give: F1: 1 pairing and 1 dimension "
                           "(the calibration with it)\n\nDo you want to merge new points into existing "
                           "correspondences?"))
        << mergeTexts[0];
    const std::vector<std::string> texts = m_reporter.Texts();
    ASSERT_EQ(1u, texts.size()) << testing::PrintToString(texts);
    EXPECT_NE(std::string::npos,
              texts[0].find("The file's landmarks replaced the stored landmarks of 2 specimens: "
                            "\"F1\" and \"F2\".\nThese specimens lost what the file does not "
                            "give:\nF1: 1 pairing and 1 dimension (the calibration with it)"))
        << texts[0];
    EXPECT_EQ(std::string::npos, texts[0].find("F2:")) << texts[0];
    Toolbox::CMemoryFile stored;
    CLandmarkData data;
    bool newer = false;
    ASSERT_TRUE(database.GetFileData(database.GetCorrespondenceItem(f1, false), stored));
    ASSERT_TRUE(data.Read(stored, newer));
    EXPECT_EQ(3, data.GetNumberOfSinglePoints());
    EXPECT_EQ(0, data.GetNumberOfCorrespondences());
    EXPECT_EQ(0, data.GetNumberOfDimensions());
}

// A landmark file of another program (a .tps, a .csv as R's write.csv writes it), imported by a click
// on Project > Import...: the import says at once that the file was stored as a document and holds no
// specimens, and which formats landmarks are read from.
TEST_F(PointSetImportGuiTest, AFileNotReadAsLandmarksIsSaidAtOnce)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    const struct
    {
        const char* name;
        const char* text;
    } files[] = {
        {"crania.tps", "LM=3\n1.0 2.0\n3.0 4.0\n5.0 6.0\nID=skull1\n"},
        {"crania.csv", "\"\",\"x1\",\"y1\",\"z1\"\n\"1\",1.5,2.5,3.5\n\"2\",1.6,2.4,NA\n"},
    };
    for (const auto& f : files)
    {
        SCOPED_TRACE(f.name);
        const std::string file = (m_folder / f.name).string();
        std::ofstream(file, std::ios::binary) << f.text;
        m_reporter.Clear();
        CImportDialogs dialogs(file);
        tree.UnselectAll();
        wxMenuItem* entry = PluginMenuEntry::OpenMenu(*m_app, "&Project").FindItem(kImport);
        ASSERT_NE(nullptr, entry);
        ASSERT_TRUE(entry->IsEnabled());
        PluginMenuEntry::Click(*entry);
        PumpUiEvents([&] { return !m_reporter.Texts().empty() && !tree.AreWorkersRunning() && !view->IsBusy(); },
                     20000);
        const std::vector<std::string> texts = m_reporter.Texts();
        ASSERT_EQ(1u, texts.size()) << testing::PrintToString(texts);
        EXPECT_EQ(Platform::MessageIcon::Information, m_reporter.Messages().at(0).icon);
        EXPECT_NE(std::string::npos, texts[0].find(std::string(f.name) +
                                                   " was stored in the project as a document: it was not read as "
                                                   "landmarks, so it added no specimens."))
            << texts[0];
        EXPECT_NE(std::string::npos, texts[0].find("Landmarks are imported from \".pts\" files")) << texts[0];
        EXPECT_NE(0, tree.GetDatabase()->FindItem("crania", 0, false));
    }
}

// A specimen renamed through Project > Rename is written by the next update of the file, whichever it is
// (an import, a merge, the Delete key): a program killed after it leaves a file that holds the new name
// (read here by a second reader of the file).
TEST_F(PointSetImportGuiTest, ARenameIsWrittenByTheNextUpdate)
{
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    const std::string study = (m_folder / "study.dta").string();
    std::ofstream(study, std::ios::binary) << "1 4L 3 0 Dim=3\nF1\nF2\nF3\nF4\n1 0 0\n2 0 0\n3 0 0\n4 0 0\n";
    {
        CImportDialogs dialogs(study);
        ImportThroughTheMenu(*view);
    }
    CDatabaseTreeView& tree = Tree(*view);
    const std::string more = (m_folder / "more.dta").string();
    std::ofstream(more, std::ios::binary) << "1 1L 3 0 Dim=3\nF5\n5 0 0\n";
    struct CUpdate
    {
        const char* renamed;
        std::function<void()> run;
    };
    const CUpdate updates[] = {
        {"F1",
         [&]
         {
             CImportDialogs dialogs(more);
             ImportThroughTheMenu(*view);
         }},
        {"F2",
         [&]
         {
             CImportDialogs dialogs(study);
             dialogs.mergeAnswer = CMergeOrReplaceSettings::kMerge;
             ImportThroughTheMenu(*view);
         }},
        {"F3",
         [&]
         {
             // The Delete key on another specimen, its question answered Yes.
             tree.SelectOnly(tree.FindTreeItem(tree.GetDatabase()->FindItem("F4", 0, false)));
             tree.SetFocus();
             m_reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
             wxUIActionSimulator().Char(WXK_DELETE);
             PumpUiEvents([&] { return tree.GetDatabase()->FindItem("F4", 0, false) == 0; }, 5000);
             ASSERT_EQ(0, tree.GetDatabase()->FindItem("F4", 0, false));
         }},
    };
    for (const CUpdate& update : updates)
    {
        SCOPED_TRACE(update.renamed);
        const int item = tree.GetDatabase()->FindItem(update.renamed, 0, false);
        ASSERT_NE(0, item);
        const std::string name = std::string(update.renamed) + " renamed";
        tree.SelectOnly(tree.FindTreeItem(item));
        m_reporter.Clear();
        CModalDialogActor actor([&](wxDialog& dialog) { EnterName(dialog, name); });
        SendCommand(kRename);
        ASSERT_TRUE(actor.HasActed());
        ASSERT_EQ(name, tree.GetDatabase()->GetItem(item).GetName());
        // The specimens are paired with none: the rename asks nothing about correspondences.
        EXPECT_TRUE(m_reporter.Messages().empty());
        update.run();
        CModelDatabase reader;
        std::string message;
        ASSERT_TRUE(reader.Open(tree.GetDatabase()->GetPath(), Toolbox::CGenericFile::kAccessRead, message))
            << message;
        EXPECT_EQ(name, reader.GetItem(item).GetName());
    }
}
