// The logic of the project dialogs, without a display: the new-project name and folder, the overwrite
// and merge-or-replace answers, and the folder creation.

#include "ProjectTestSupport.h"

#include "project/CMergeOrReplaceSettings.h"
#include "project/CNewProjectSettings.h"
#include "project/COverwriteSettings.h"
#include "project/CreateFolderPath.h"

#include "platform/Reporter.h"

#include <filesystem>

using namespace ProjectTest;

// Both directions of Initialize are covered: blank fields take the default name and the folder
// passed in, while fields filled beforehand keep their values.
TEST(CNewProjectSettingsTest, EmptyFieldsShowTheDefaults)
{
    CNewProjectSettings settings;
    settings.Initialize("/home/user/Documents");
    EXPECT_EQ("project.tess", settings.name);
    EXPECT_EQ("/home/user/Documents", settings.folder);
    CNewProjectSettings given;
    given.name = "mine";
    given.folder = "/data";
    given.Initialize("/home/user/Documents");
    EXPECT_EQ("mine", given.name);
    EXPECT_EQ("/data", given.folder);
}

TEST(CNewProjectSettingsTest, NameGetsTheExtensionAndFoldersAreMade)
{
    TempFolder folder;
    struct Case
    {
        const char* name;
        const char* expected;
    };
    // The extension is matched without regard to case and only at the end of the name, so
    // "Study.TESS" stays as it is while "a.tess.bak" gains a second ".tess". A dot is needed too:
    // "tess" counts as a bare name and becomes "tess.tess".
    for (const Case& c :
         {Case{"study", "study.tess"}, Case{"Study.TESS", "Study.TESS"}, Case{"tess", "tess.tess"},
          Case{".tes", ".tes.tess"}, Case{"a.tess.bak", "a.tess.bak.tess"}})
    {
        SCOPED_TRACE(c.name);
        CNewProjectSettings settings;
        settings.name = c.name;
        // The temporary folder outlives the loop, so the first case makes both levels and the
        // other four find them there. Validate has to succeed either way.
        settings.folder = folder.File("nested/deeper");
        ASSERT_TRUE(settings.Validate());
        EXPECT_EQ(c.expected, settings.name);
        // Validate leaves the folder ending in a slash, which lets GetPath be checked below as
        // plain folder plus name.
        EXPECT_EQ(folder.File("nested/deeper") + "/", settings.folder);
        EXPECT_TRUE(std::filesystem::is_directory(settings.folder));
        EXPECT_EQ(settings.folder + c.expected, settings.GetPath());
    }
    CNewProjectSettings settings;
    // No Validate runs here: the database name comes straight from the name field, with the
    // extension taken off and the space kept.
    settings.name = "Ape Skulls.tess";
    EXPECT_EQ("Ape Skulls", settings.GetDatabaseName());
}

TEST(CNewProjectSettingsTest, ANameThatCannotNameAProjectFileIsRefusedAndNothingIsWritten)
{
    TempFolder folder;
    struct Case
    {
        std::string name;
        const char* reason; // words of the refusal
    };
    const std::string longest(250, 'a'); // 255 bytes with ".tess"
    // The cases go by kind of refusal: blank names, names with only dots and spaces before the
    // extension (" . .TESS" leaves " . "), both kinds of slash, control characters, and length.
    // The last one has 251 letters, and the five of ".tess" bring it to 256 bytes, one more than
    // the longest name accepted below.
    for (const Case& c : {Case{"", "Enter a project name"}, Case{"   ", "Enter a project name"},
                          Case{".tess", "names no project"}, Case{".", "names no project"},
                          Case{"..", "names no project"}, Case{" . .TESS", "names no project"},
                          Case{"sub/skulls", "separate folders"}, Case{"../skulls", "separate folders"},
                          Case{"sub\\skulls", "separate folders"}, Case{"ape\nskulls", "control character"},
                          Case{"ape\tskulls", "control character"}, Case{longest + "b", "256 bytes long"}})
    {
        SCOPED_TRACE(c.name);
        // A fresh reporter for each name keeps the count of one message below tied to that name
        // alone.
        Platform::CRecordingReporter reporter;
        Platform::CScopedReporter scope(&reporter);
        CNewProjectSettings settings;
        settings.name = c.name;
        settings.folder = folder.File("made");
        EXPECT_FALSE(settings.Validate());
        // A refused name stays as it was typed, without an added extension.
        EXPECT_EQ(c.name, settings.name);
        const std::vector<Platform::CMessage> messages = reporter.Messages();
        // The count is asserted, not just expected, because the next lines index the first
        // message.
        ASSERT_EQ(1u, messages.size());
        EXPECT_NE(std::string::npos, messages[0].text.find(c.reason)) << messages[0].text;
        EXPECT_EQ(Platform::MessageIcon::Error, messages[0].icon);
        // The refusal has to come before folder creation. All cases share this folder, so one that
        // made it would fail the cases after it as well.
        EXPECT_FALSE(std::filesystem::exists(folder.File("made")));
    }
    // Names at the edge are still project names.
    for (const std::string& name : {longest, std::string("..skulls"), std::string("ape skulls 2.v1")})
    {
        SCOPED_TRACE(name);
        Platform::CRecordingReporter reporter;
        Platform::CScopedReporter scope(&reporter);
        CNewProjectSettings settings;
        settings.name = name;
        settings.folder = folder.File("");
        EXPECT_TRUE(settings.Validate());
        // An accepted name with no file behind it raises neither an error nor the overwrite
        // question.
        EXPECT_TRUE(reporter.Messages().empty());
    }
}

TEST(CNewProjectSettingsTest, ExistingFileIsOverwrittenOnlyAfterYes)
{
    TempFolder folder;
    const std::string path = folder.File("old.tess");
    // One byte is enough, since what matters here is that the file exists, not that it holds a
    // project.
    WriteRawFile(path, Bytes{1});
    Platform::CRecordingReporter reporter;
    Platform::CScopedReporter scope(&reporter);
    CNewProjectSettings settings;
    // The name is given without its extension, so the question about "old.tess" appears only if
    // Validate completes the name before looking for the file.
    settings.name = "old";
    settings.folder = folder.File("");
    reporter.ScriptAnswer(Platform::MessageAnswer::No);
    EXPECT_FALSE(settings.Validate());
    // The earlier No is not remembered: the second Validate asks again, which makes two messages
    // in all.
    reporter.ScriptAnswer(Platform::MessageAnswer::Yes);
    EXPECT_TRUE(settings.Validate());
    const std::vector<Platform::CMessage> messages = reporter.Messages();
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ("Overwrite existing file?\r\n\r\n" + path, messages[0].text);
    EXPECT_EQ("File Exists", messages[0].caption);
    EXPECT_EQ(Platform::MessageButtons::YesNo, messages[0].buttons);
    EXPECT_EQ(Platform::MessageIcon::Question, messages[0].icon);
    // With no "new.tess" in the folder nothing is asked, so no answer is scripted and the count
    // stays at two.
    settings.name = "new";
    EXPECT_TRUE(settings.Validate());
    EXPECT_EQ(2u, reporter.Messages().size());
}

TEST(ProjectDialogAnswersTest, OverwriteAndMergeResults)
{
    struct Case
    {
        int result;
        bool yes;
        bool yesToAll;
        bool noToAll;
        bool cancel;
    };
    // The return value answers for the file at hand and the flags carry what goes beyond it. 1052
    // returns true and sets yesToAll, 1054 returns false and sets noToAll, and 2 returns false
    // with cancel as its only flag.
    for (const Case& c : {Case{6, true, false, false, false}, Case{1052, true, true, false, false},
                          Case{7, false, false, false, false}, Case{1054, false, false, true, false},
                          Case{2, false, false, false, true}})
    {
        SCOPED_TRACE(c.result);
        // The flags start false for each case, so a true one afterwards was set by Interpret for
        // this result.
        bool yesToAll = false;
        bool noToAll = false;
        bool cancel = false;
        EXPECT_EQ(c.yes, COverwriteSettings::Interpret(c.result, yesToAll, noToAll, cancel));
        EXPECT_EQ(c.yesToAll, yesToAll);
        EXPECT_EQ(c.noToAll, noToAll);
        EXPECT_EQ(c.cancel, cancel);
    }
    const COverwriteSettings defaults;
    EXPECT_EQ("The file", defaults.firstText);
    EXPECT_EQ("already exists. Do you want to overwrite the file?", defaults.lastText);
    EXPECT_EQ(CImportQuestions::kMerge, CMergeOrReplaceSettings::ToMergeAnswer(1035));
    EXPECT_EQ(CImportQuestions::kReplace, CMergeOrReplaceSettings::ToMergeAnswer(1060));
    EXPECT_EQ(CImportQuestions::kMergeCancel, CMergeOrReplaceSettings::ToMergeAnswer(2));
}

TEST(CreateFolderPathTest, CreatesEveryFolderOfThePath)
{
    TempFolder folder;
    const std::string file = folder.File("a/b/c/file.txt");
    // With true the last part is taken as a file name: a, b and c are made, but file.txt is not.
    EXPECT_TRUE(CreateFolderPath(file, true));
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("a/b/c")));
    EXPECT_FALSE(std::filesystem::exists(file));
    // With false the last part is a folder as well, so y is made along with x.
    EXPECT_TRUE(CreateFolderPath(folder.File("x/y"), false));
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("x/y")));
    WriteRawFile(folder.File("plain"), Bytes{1});
    // A plain file stands where a folder is needed, so the path can't be made and the call has to
    // return false.
    EXPECT_FALSE(CreateFolderPath(folder.File("plain/inside/f.txt"), true));
}
