// Project > Export... of a study of 2,000 specimens x 30 landmarks, all paired with the first, in all five
// formats it offers, chosen and confirmed by clicks; the strip's Cancel clicked as the user clicks it while
// the strip names a given phase, and as a phase ends. The closing words say only that the export stopped and
// what was written, the folder holds exactly those files, and the project file is as it was.
#include "ExportDialogSteps.h"

#include "common/MakeStudyProject.h"

#include "project/CSpecimenSet.h"
#include "trees/ui/ShowStatusWord.h"

#include <wx/gauge.h>
#include <wx/uiaction.h>

#include <iostream>
#include <set>

namespace
{
constexpr int kSpecimens = 2000;
// The phases the strip names, in turn.
const std::string kPhases[] = {"Checking the specimens...",    "Writing files...",
                               "Reading landmarks...",         "Checking landmark correspondences...",
                               "Computing landmark points...", "Writing landmark point files..."};

class ExportCancelGuiTest : public CProjectWindowFixture
{
protected:
    void MakeProject() override { MakeStudyProject(m_folder, m_path, kSpecimens, 30, true); }

    std::string ProjectBytes() const
    {
        std::ifstream stream(m_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }
};

// The names of the files in folder.
std::set<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The files the closing words name ("N files were written into folder:", then a line per format,
// "Format (.ext): a, b (k specimens)"), and their count as said; rows - the specimens said of the NTSys file.
struct CSaidFiles
{
    std::set<std::string> names;
    std::size_t count = 0;
    int rows = 0;
};

CSaidFiles ReadSaidFiles(const std::string& words)
{
    CSaidFiles said;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at != std::string::npos;)
    {
        const std::size_t end = words.find("\r\n", at);
        lines.push_back(words.substr(at, end == std::string::npos ? end : end - at));
        at = end == std::string::npos ? end : end + 2;
    }
    if (lines.front().find("No file was written.") != std::string::npos)
        return said;
    const std::size_t stopped = lines.front().find("stopped. ");
    said.count = std::stoul(lines.front().substr(stopped == std::string::npos ? 0 : stopped + 9));
    for (std::size_t k = 1; k < lines.size(); ++k)
    {
        std::string list = lines[k].substr(lines[k].find(": ") + 2);
        if (const std::size_t rows = list.find(" ("); rows != std::string::npos)
        {
            said.rows = std::stoi(list.substr(rows + 2));
            list.erase(rows);
        }
        for (std::size_t at = 0; at != std::string::npos;)
        {
            const std::size_t end = list.find(", ", at);
            said.names.insert(list.substr(at, end == std::string::npos ? end : end - at));
            at = end == std::string::npos ? end : end + 2;
        }
    }
    return said;
}

std::size_t CountEnding(const std::set<std::string>& names, const std::string& ending)
{
    return static_cast<std::size_t>(std::count_if(
        names.begin(), names.end(), [&](const std::string& name) { return name.ends_with(ending); }));
}
} // namespace

// For each phase: Export... on the project's root, the five formats clicked in the list, OK clicked; the
// bar and a live Cancel show at once; Cancel is clicked once the strip names the phase (or, for a phase's
// end, once its bar is at the phase's last steps). A Cancel clicked in the checks leaves no file at all, one
// clicked before the point files none of them, and one clicked among them not all of them.
TEST_F(ExportCancelGuiTest, CancelInEachPhaseStopsTheExportAndSaysWhatWasWritten)
{
    // The phase the strip names, and the bar's position (per mille) from which the click is made: 0 at
    // once, 990 and up at the phase's end (999 in "Writing files..." is the project copy being finished).
    struct CRow
    {
        const char* phase;
        int clickAt;
    };
    const CRow rows[] = {{"Checking the specimens...", 0},
                         {"Checking the specimens...", 990},
                         {"Writing files...", 0},
                         {"Writing files...", 999},
                         {"Reading landmarks...", 0},
                         {"Checking landmark correspondences...", 0},
                         {"Computing landmark points...", 0},
                         {"Computing landmark points...", 990},
                         {"Writing landmark point files...", 0},
                         {"Writing landmark point files...", 250}};
    CRegistrationView* view = Open();
    ASSERT_NE(nullptr, view);
    CDatabaseTreeView& tree = Tree(*view);
    auto* cancel =
        dynamic_cast<wxButton*>(view->GetViewPanel()->FindWindow(CQuorlCommonView::kCancelButtonId));
    wxWindow* bar = view->GetViewPanel()->FindWindow(CQuorlCommonView::kProgressBarId);
    ASSERT_NE(nullptr, cancel);
    ASSERT_NE(nullptr, bar);
    const std::string project = ProjectBytes();
    wxUIActionSimulator mouse;
    int run = 0;
    // The strip as the closing words show.
    CProgressStripState::CDisplay underWords;
    m_reporter.whileShown = [&] { underWords = view->GetProgressDisplay(); };
    for (const CRow& row : rows)
    {
        SCOPED_TRACE(std::string("Cancel in \"") + row.phase + "\"" +
                     (row.clickAt >= 990 ? " as it ends"
                      : row.clickAt > 0  ? " part-way"
                                         : ""));
        const std::filesystem::path out = m_folder / ("out" + std::to_string(++run));
        m_reporter.Clear();
        underWords = {-1, "unread", true};
        tree.UnselectAll();
        tree.SelectItem(tree.GetRootItem(), true);
        bool okMissed = false;
        CExportDialogActor choose(
            [&](CExportDialog* dialog)
            {
                auto* formats = static_cast<wxListBox*>(dialog->FindWindow(CExportDialog::kFormatsId));
                // The rows can be clicked once the dialog is on the screen with its list laid out.
                PumpUiEvents(
                    [&] {
                        return dialog->IsShownOnScreen() &&
                               formats->HitTest(wxPoint(formats->GetClientSize().x / 2, 2)) == 0;
                    },
                    10000);
                for (const char* entry : {"(*.tess) Tessorel database", "(*.corr) Correspondences",
                                          "(*.dta)  NTsys landmark points", "(*.pts)  Raw landmark points",
                                          "(*.dims) Dimension points"})
                {
                    const int index = formats->FindString(entry);
                    EXPECT_NE(wxNOT_FOUND, index) << entry;
                    mouse.MouseMove(RowOnScreen(*formats, index));
                    mouse.MouseClick();
                    PumpUiEvents([&] { return formats->IsSelected(index); }, 5000);
                    EXPECT_TRUE(formats->IsSelected(index)) << entry;
                }
                static_cast<wxTextCtrl*>(dialog->FindWindow(CExportDialog::kFolderId))
                    ->SetValue(wxString::FromUTF8(out.string()));
                wxWindow* ok = dialog->FindWindow(wxID_OK);
                mouse.MouseMove(ok->GetScreenRect().GetPosition() + ok->GetSize() / 2);
                mouse.MouseClick();
                PumpUiEvents([&] { return !dialog->IsModal(); }, 10000);
                // A click that missed fails the test rather than leaving the dialog open.
                okMissed = dialog->IsModal();
                if (okMissed)
                    dialog->EndModal(wxID_CANCEL);
            });
        SendCommand(kExport);
        ASSERT_FALSE(okMissed) << "OK was not taken";
        // The bar and its Cancel are there right after OK, before the worker reports.
        ASSERT_TRUE(view->IsBusy());
        EXPECT_TRUE(bar->IsShown());
        EXPECT_TRUE(cancel->IsEnabled());
        m_app->GetMainFrame()->Raise();
        mouse.MouseMove(cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2);
        const std::string phase = row.phase;
        // A phase's last steps can pass between two looks on a busy machine: a click meant for them is then
        // made as the next phase begins (the strip names every phase in turn).
        const auto rank = [&](const std::string& text)
        { return std::find(std::begin(kPhases), std::end(kPhases), text) - std::begin(kPhases); };
        PumpUiEventsUntilSeen(
            [&]
            {
                const auto shown = rank(view->GetStatusText());
                return !view->IsBusy() ||
                       (cancel->IsEnabled() && shown < std::ssize(kPhases) &&
                        ((shown == rank(phase) && view->GetProgressDisplay().position >= row.clickAt) ||
                         (row.clickAt >= 990 && shown > rank(phase))));
            },
            120000);
        ASSERT_TRUE(view->IsBusy()) << "the export ended before the phase was seen";
        EXPECT_EQ(view->GetStatusText(), GetStatusWord())
            << "the main window's status bar names the phase too";
        if (run == 1)
            Screenshot("export-cancel-first-phase");
        mouse.MouseClick();
        PumpUiEvents([&] { return !view->IsBusy() && !m_reporter.Texts().empty(); }, 60000);
        ASSERT_FALSE(view->IsBusy());

        const std::vector<std::string> texts = m_reporter.Texts();
        ASSERT_EQ(1u, texts.size()) << testing::PrintToString(texts);
        const std::string& words = texts.front();
        std::cout << row.phase << " at " << row.clickAt << ": " << words.substr(0, words.find("\r\n"))
                  << "\n";
        EXPECT_EQ(0u, words.find("The export was stopped. ")) << words;
        for (const char* fault : {"rror", "ould not", "Left out", "incompatible"})
            EXPECT_EQ(std::string::npos, words.find(fault)) << words;
        const std::set<std::string> files =
            std::filesystem::exists(out) ? FilesIn(out) : std::set<std::string>{};
        const CSaidFiles said = ReadSaidFiles(words);
        EXPECT_EQ(said.names, files) << "the folder holds the files the words name";
        EXPECT_EQ(said.count, files.size());
        if (said.rows > 0)
        {
            CSpecimenSet written;
            std::string error;
            ASSERT_TRUE(written.ReadFile((out / "skulls.dta").string(), "9999", error)) << error;
            EXPECT_EQ(said.rows, written.GetSpecimenCount());
        }
        // Nothing is written after the phase the Cancel was clicked in (or the next, clicked as it ended):
        // no file in the checks, no point file before their phase, and not every point file in it.
        if (phase == "Checking the specimens..." && row.clickAt == 0)
        {
            EXPECT_TRUE(files.empty()) << files.size() << " files";
        }
        const bool pointFilesBegun = phase == "Writing landmark point files..." ||
                                     (phase == "Computing landmark points..." && row.clickAt > 0);
        if (!pointFilesBegun)
        {
            EXPECT_EQ(0u, CountEnding(files, ".pts"));
            EXPECT_EQ(0u, files.count("skulls.dta"));
        }
        else
        {
            EXPECT_GT(static_cast<std::size_t>(kSpecimens), CountEnding(files, ".pts"));
        }
        // A project copy that was finished is a whole project.
        if (files.count("skulls copy.tess") != 0)
        {
            CModelDatabase copy;
            std::string message;
            ASSERT_TRUE(
                copy.Open((out / "skulls copy.tess").string(), Toolbox::CGenericFile::kAccessRead, message))
                << message;
            EXPECT_EQ(static_cast<std::size_t>(kSpecimens),
                      static_cast<std::size_t>(
                          std::count_if(copy.GetItems().begin(), copy.GetItems().end(),
                                        [](const auto& item)
                                        { return item && item->GetType() == CModelDatabase::kTypePoints; })));
        }
        EXPECT_EQ("", view->GetStatusText()) << "the strip names no phase once the export ended";
        // The strip rests under the closing words: no bar, no time left, no live Cancel.
        EXPECT_EQ(0, underWords.position);
        EXPECT_EQ("", underWords.text);
        EXPECT_FALSE(underWords.cancelEnabled);
        EXPECT_EQ(project, ProjectBytes()) << "the project file changed";
    }
    m_reporter.whileShown = nullptr;
}
