/*
 * Loads small test plug-ins from shared libraries and checks what the loader's record says of
 * them: names, versions, operations and error text. The fixture fills one folder per suite and
 * loads its files once into a shared list. Tests of the listing only read those records, while
 * tests that load again or unload use a record of their own, so the order of tests does not
 * matter. The limit tests need neither folder nor list and load straight from the directory of
 * built test plug-ins. Where an error text is compared in full, the order of its lines and their
 * CR LF ends are checked too.
 */
#include "pluginhost/CPluginLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Shown in place of a name or information text that a loaded plug-in does not supply, and by the
// direct queries once the library is unloaded. A file that failed to load has empty texts instead.
const char kError[] = "(Error with this plugin)";

// Copies the test plug-ins and a file that is no library into a fresh "Plugins" folder and loads every
// "*.so" there, in name order, into a list that keeps each record whatever its outcome.
class CPluginLibraryTest : public testing::Test
{
protected:
    // Runs once, before the first test of the suite. The plug-in folder lies below s_root, so a
    // test can write other files into the root without changing the folder that was listed.
    static void SetUpTestSuite()
    {
        std::string pattern = (fs::temp_directory_path() / "tessorel-plugins-XXXXXX").string();
        // mkdtemp replaces the six X in place, so pattern must be writable and holds the real path
        // only after this call.
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        s_root = pattern;
        s_folder = s_root / "Plugins";
        fs::create_directory(s_folder);
        for (const char* name : {"CompletePlugin.so", "IncompletePlugin.so", "Version2Plugin.so"})
        {
            fs::copy_file(fs::path(TESSOREL_TEST_PLUGIN_DIR) / name, s_folder / name);
        }
        // The temporary stream ends with this statement, which flushes and closes the file before
        // it is loaded below.
        std::ofstream(s_folder / "NotAPlugin.so") << "This file is not a shared library.\n";

        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(s_folder))
        {
            if (entry.path().extension() == ".so")
            {
                files.push_back(entry.path());
            }
        }
        // A directory iterator promises no order. Sorting gives Complete, Incomplete, NotAPlugin,
        // Version2 on every run.
        std::sort(files.begin(), files.end());
        s_plugins = new std::vector<std::unique_ptr<CPluginLibrary>>();
        for (const fs::path& file : files)
        {
            auto plugin = std::make_unique<CPluginLibrary>();
            plugin->Load(file.string(), file.filename().string(), false);
            s_plugins->push_back(std::move(plugin));
        }
    }

    static void TearDownTestSuite()
    {
        delete s_plugins;
        s_plugins = nullptr;
        // With an error code, remove_all reports a folder it cannot delete instead of throwing, so
        // leftovers do not fail the suite.
        std::error_code ignored;
        fs::remove_all(s_root, ignored);
    }

    // The listed record whose file label is name; fails the test when there is none.
    static const CPluginLibrary& Listed(const std::string& name)
    {
        for (const auto& plugin : *s_plugins)
        {
            if (plugin->GetFileLabel() == name)
            {
                return *plugin;
            }
        }
        ADD_FAILURE() << name << " is not in the plug-in list";
        // ADD_FAILURE does not leave the function, so a reference is still owed: this empty record
        // lives until the program ends, and the caller's own checks can go on.
        static const CPluginLibrary kNone;
        return kNone;
    }

    // The file need not exist; a test uses this to build the path of a missing one too.
    static std::string PathOf(const std::string& name) { return (s_folder / name).string(); }

    static fs::path s_root;
    static fs::path s_folder;
    // A pointer, so that TearDownTestSuite can destroy the records before it removes their files,
    // rather than leave them to static destruction at program end.
    static std::vector<std::unique_ptr<CPluginLibrary>>* s_plugins;
};

fs::path CPluginLibraryTest::s_root;
fs::path CPluginLibraryTest::s_folder;
std::vector<std::unique_ptr<CPluginLibrary>>* CPluginLibraryTest::s_plugins = nullptr;

// The tests fill this with brace lists in member order: {"Smooth meshes", 1, 2, 1, 1, 0} means
// minItems 1, maxItems 2, type 1, meshesOnly 1 and allowDuplicates 0.
struct SExpectedOperation
{
    const char* name;
    std::int32_t minItems;
    std::int32_t maxItems;
    std::int32_t type;
    std::uint8_t meshesOnly;
    std::uint8_t allowDuplicates;
};

// Compares the offered operations by position, then checks that an index equal to the count gives
// an empty name and a null pointer. The count is asserted first, since the loop would otherwise
// ask for operations that are not there. A failed assertion leaves this helper only; the calling
// test goes on.
void ExpectOperations(const CPluginLibrary& plugin, const std::vector<SExpectedOperation>& expected)
{
    ASSERT_EQ(expected.size(), plugin.GetOperationCount());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE("operation " + std::to_string(i));
        const CPluginOperation* operation = plugin.GetOperation(i);
        ASSERT_NE(nullptr, operation);
        // The name can be read in two ways, through the library record and from the operation
        // itself, and both must agree.
        EXPECT_EQ(expected[i].name, plugin.GetOperationName(i));
        EXPECT_STREQ(expected[i].name, operation->name.GetText());
        EXPECT_EQ(expected[i].minItems, operation->minItems);
        EXPECT_EQ(expected[i].maxItems, operation->maxItems);
        EXPECT_EQ(expected[i].type, operation->type);
        EXPECT_EQ(expected[i].meshesOnly, operation->meshesOnly);
        EXPECT_EQ(expected[i].allowDuplicates, operation->allowDuplicates);
    }
    EXPECT_EQ("", plugin.GetOperationName(expected.size()));
    EXPECT_EQ(nullptr, plugin.GetOperation(expected.size()));
}

TEST_F(CPluginLibraryTest, EveryFileOfTheFolderIsListedWhateverItsOutcome)
{
    // Three copied plug-ins and the text file. A plug-in with missing functions still counts as
    // loaded: its gaps go into the error text.
    ASSERT_EQ(4u, s_plugins->size());
    EXPECT_TRUE(Listed("CompletePlugin.so").IsLoaded());
    EXPECT_TRUE(Listed("IncompletePlugin.so").IsLoaded());
    EXPECT_FALSE(Listed("NotAPlugin.so").IsLoaded());
    EXPECT_TRUE(Listed("Version2Plugin.so").IsLoaded());
}

TEST_F(CPluginLibraryTest, CompletePluginIsBoundWithItsNameAndOperations)
{
    const CPluginLibrary& plugin = Listed("CompletePlugin.so");
    EXPECT_EQ("", plugin.GetErrorText());
    EXPECT_EQ("Complete Test Plugin", plugin.GetDisplayName());
    EXPECT_EQ("A plug-in for the loader tests.\r\nIt describes four operations.\r\n",
              plugin.GetInformation());
    // Both versions agree because this plug-in exports its own. Version2Plugin.so exports none,
    // and there the two calls give 256 and 0.
    EXPECT_EQ(258, plugin.GetVersion());
    EXPECT_EQ(258, plugin.GetPluginVersion());
    EXPECT_EQ("Complete Test Plugin", plugin.GetPluginName());
    EXPECT_EQ(4, plugin.GetNumberOfOperations());
    ExpectOperations(plugin, {{"Measure landmarks", 1, -1, 0, 0, 1},
                              {"Smooth meshes", 1, 2, 1, 1, 0},
                              {"Transfer landmarks", 2, -1, 2, 0, 0},
                              {"Project primitives", 1, 1, 3, 1, 1}});
}

TEST_F(CPluginLibraryTest, MissingExportsAndInvalidOperationsAreReportedAndLeftOut)
{
    const CPluginLibrary& plugin = Listed("IncompletePlugin.so");
    // The lines follow the steps of loading: missing exports, then texts the plug-in did not give,
    // then one line for each operation left out. The numbers in brackets are the plug-in's own.
    // Since 0 and 1 are refused, the one operation that remains takes index 0 of the list.
    EXPECT_EQ("Missing CanOpenItem() method\r\n"
              "Missing InvokeOperationType3() method\r\n"
              "GetPluginInformation() answered no information\r\n"
              "Operation (0) uses InvokeOperationType3() interface, but the plug-in library exports no such "
              "function\r\n"
              "Invalid operation type (7) for operation (1) obtained using GetOperationInformation()\r\n",
              plugin.GetErrorText());
    EXPECT_EQ("Incomplete Test Plugin", plugin.GetDisplayName());
    EXPECT_EQ(kError, plugin.GetInformation()) << "a null information text must not be used as text";
    EXPECT_EQ(258, plugin.GetVersion());
    ExpectOperations(plugin, {{"Count landmarks", 1, -1, 0, 0, 0}});
}

TEST_F(CPluginLibraryTest, PluginWithoutVersionIsBoundThroughTheVersion2Forms)
{
    const CPluginLibrary& plugin = Listed("Version2Plugin.so");
    EXPECT_EQ("Missing GetPluginVersion() method\r\n"
              "Missing InvokeOperationType3() method\r\n"
              "Missing InvokeOperationType4() method\r\n"
              "GetPluginName() answered no name\r\n"
              "Operation (1) uses InvokeOperationType4() interface, but the plug-in library exports no such "
              "function\r\n",
              plugin.GetErrorText());
    // Without an exported version the plug-in is treated as version 256, while GetPluginVersion,
    // which has no function to ask, answers 0.
    EXPECT_EQ(256, plugin.GetVersion());
    EXPECT_EQ(0, plugin.GetPluginVersion());
    EXPECT_EQ(kError, plugin.GetDisplayName()) << "a null name must not be used as text";
    EXPECT_EQ("An old plug-in.\r\n", plugin.GetInformation());
    ExpectOperations(plugin, {{"Old smoothing", 2, 5, 1, 1, 0}});

    // A query that fails must leave the caller's record alone: type is set to 2 beforehand and is
    // still 2 afterwards, and the name stays empty.
    CPluginOperation untouched;
    untouched.type = 2;
    EXPECT_FALSE(plugin.GetOperationInformation(5, &untouched));
    EXPECT_EQ(2, untouched.type);
    EXPECT_EQ(0, untouched.name.count);
}

// The first line names the file, the second gives the system loader's own reason.
TEST_F(CPluginLibraryTest, PathsThatAreNoLibraryFailCleanlyWithTheLoadersReason)
{
    std::ofstream(s_root / "Empty.so").close();
    // 200 bytes are enough for the loader to read a whole ELF header and reject its content. The
    // single line in NotAPlugin.so is shorter than such a header, hence the different reason.
    std::ofstream(s_root / "Text.so") << std::string(200, 'x');
    // The reasons are the wording of the system's dynamic loader and C library, so they hold only
    // for a platform that uses the same texts.
    const struct
    {
        std::string path;
        const char* reason;
    } cases[] = {
        {PathOf("NotAPlugin.so"), "file too short"}, // a line of text
        {(s_root / "Text.so").string(), "invalid ELF header"},
        {PathOf("Missing.so"), "No such file or directory"},
        {s_folder.string(), "Is a directory"},
        {(s_root / "Empty.so").string(), "file too short"},
    };
    for (const auto& [path, reason] : cases)
    {
        SCOPED_TRACE(path);
        CPluginLibrary plugin;
        EXPECT_FALSE(plugin.Load(path, "label", false));
        const std::string& errors = plugin.GetErrorText();
        EXPECT_EQ(0u, errors.find("The plug-in file " + path + " was not loaded:\r\n")) << errors;
        EXPECT_NE(std::string::npos, errors.find(reason, 1)) << errors;
        EXPECT_EQ(2, std::count(errors.begin(), errors.end(), '\n')) << errors;
        EXPECT_FALSE(plugin.IsLoaded());
        // Only the label and the error text survive a failed load, which is enough for a list to
        // show the file and say why; the rest has its empty values.
        EXPECT_EQ("label", plugin.GetFileLabel());
        EXPECT_EQ("", plugin.GetDisplayName());
        EXPECT_EQ("", plugin.GetInformation());
        EXPECT_EQ(0, plugin.GetVersion());
        EXPECT_EQ(0u, plugin.GetOperationCount());
    }
}

TEST_F(CPluginLibraryTest, DebugPluginNamesItselfAsDebug)
{
    CPluginLibrary plugin;
    std::string path = PathOf("CompletePlugin.so");
    // The last argument adds " (debug)" to the display name. The label is kept exactly as passed,
    // so the caller puts its own mark there.
    ASSERT_TRUE(plugin.Load(path, path + " (Debugging)", true));
    EXPECT_EQ("Complete Test Plugin (debug)", plugin.GetDisplayName());
    EXPECT_EQ(path + " (Debugging)", plugin.GetFileLabel());
}

TEST_F(CPluginLibraryTest, RepeatedLoadStartsFromAnEmptyRecord)
{
    CPluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(PathOf("CompletePlugin.so"), "CompletePlugin.so", false));
    ASSERT_TRUE(plugin.Load(PathOf("CompletePlugin.so"), "CompletePlugin.so", false));
    EXPECT_EQ(4u, plugin.GetOperationCount()) << "a second load must not append the operations again";

    // Going from four operations to one shows that the old list is cleared and not merely
    // overwritten from the front.
    ASSERT_TRUE(plugin.Load(PathOf("IncompletePlugin.so"), "IncompletePlugin.so", false));
    EXPECT_EQ("Incomplete Test Plugin", plugin.GetDisplayName());
    EXPECT_EQ(0u, plugin.GetErrorText().find("Missing CanOpenItem() method\r\n"));
    ExpectOperations(plugin, {{"Count landmarks", 1, -1, 0, 0, 0}});

    // A load that fails clears the record as well: nothing of IncompletePlugin.so may remain,
    // although it was loaded just before.
    EXPECT_FALSE(plugin.Load(PathOf("NotAPlugin.so"), "NotAPlugin.so", false));
    EXPECT_EQ("", plugin.GetDisplayName());
    EXPECT_EQ(0, plugin.GetVersion());
    EXPECT_EQ(0u, plugin.GetOperationCount());
}

TEST_F(CPluginLibraryTest, UnloadForgetsTheExportsButKeepsTheListing)
{
    CPluginLibrary plugin;
    ASSERT_TRUE(plugin.Load(PathOf("CompletePlugin.so"), "CompletePlugin.so", false));
    // Unload splits the record in two. Calls that need the library's functions fall back to 0,
    // false or the error text, because the code behind them may no longer be mapped. The display
    // name and operations gathered by Load stay, so the list can still show them.
    plugin.Unload();
    EXPECT_FALSE(plugin.IsLoaded());
    EXPECT_EQ(0, plugin.GetPluginVersion());
    EXPECT_EQ(kError, plugin.GetPluginName());
    EXPECT_EQ(kError, plugin.GetPluginInformation());
    EXPECT_EQ(0, plugin.GetNumberOfOperations());
    CPluginOperation operation;
    EXPECT_FALSE(plugin.GetOperationInformation(0, &operation));
    EXPECT_EQ(0, operation.name.count);

    EXPECT_EQ("Complete Test Plugin", plugin.GetDisplayName());
    EXPECT_EQ(4u, plugin.GetOperationCount());
    EXPECT_EQ("Project primitives", plugin.GetOperationName(3));
}

TEST(CPluginLibraryLimitsTest, AnUnknownInterfaceVersionIsSaidOnceAndOffersNothing)
{
    CPluginLibrary plugin;
    // An unsupported version is not a failed load: Load answers true and the plug-in's name is
    // still read, but the error text holds this one line and no operation is offered.
    ASSERT_TRUE(
        plugin.Load((fs::path(TESSOREL_TEST_PLUGIN_DIR) / "Version999Plugin.so").string(), "v", false));
    EXPECT_EQ(
        "The plug-in reports interface version 999; this program supports versions 256, 257 and 258.\r\n",
        plugin.GetErrorText());
    EXPECT_EQ(999, plugin.GetVersion());
    EXPECT_EQ("Future Plugin", plugin.GetDisplayName());
    EXPECT_EQ(0u, plugin.GetOperationCount());
}

// 150 operations: the first 99 are offered under their own numbers, the rest are said in one line, so
// that no operation takes the next plug-in's menu ids.
TEST(CPluginLibraryLimitsTest, OperationsBeyondTheMenusRoomAreListedWithTheReason)
{
    CPluginLibrary plugin;
    ASSERT_TRUE(plugin.Load((fs::path(TESSOREL_TEST_PLUGIN_DIR) / "ManyOperationsPlugin.so").string(), "many",
                            false));
    // Operation numbers start at 0, so the 99 offered ones are 0 to 98 and the 51 others are 99 to
    // 149, which makes 150 in all.
    ASSERT_EQ(CPluginLibrary::kMaxOperations, plugin.GetOperationCount());
    EXPECT_EQ(99u, CPluginLibrary::kMaxOperations);
    EXPECT_EQ("Op 98", plugin.GetOperationName(98));
    EXPECT_EQ(98, plugin.GetOperationNumber(98));
    EXPECT_EQ(
        "Operations (99) to (149) are not offered: the menu holds at most 99 operations of one plug-in\r\n",
        plugin.GetErrorText());
}

} // namespace
