// The plug-in project bundle: packing a folder, reading a bundle back, and unpacking it into a new project
// with renamed files, new GUIDs and every hostile or damaged bundle refused before anything is written.
#include "pluginhost/PluginBundle.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace fs = std::filesystem;

namespace
{

// Fixture that gives each test a folder of its own in the system's temporary directory. Tests put
// a bundle at m_bundle, through WriteBundle or, for damaged bytes, WriteBytes, and unpack it into
// the projects folder beside it. Listing then shows what was left on disk, which is how a refusal
// is proved to have written nothing.
class PluginBundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name together keep test processes that run at the same time
        // out of each other's folders.
        m_folder =
            fs::temp_directory_path() / ("PluginBundleTest-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids recur, so a folder left by a run that died before TearDown is cleared first.
        // Otherwise its files would turn up in Listing.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "projects");
        m_bundle = (m_folder / "pluginproject.bundle").string();
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // A failed ASSERT here leaves only this helper. The test body goes on with the bundle
    // unwritten, though the failure is recorded.
    void WriteBundle(const std::vector<CPluginBundleEntry>& entries)
    {
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(EncodePluginBundle(entries, bytes, error)) << error;
        WriteBytes(bytes);
    }
    void WriteBytes(const std::vector<std::uint8_t>& bytes)
    {
        // The stream is a temporary, so it is flushed and closed at the end of the statement,
        // before a test reads the bundle back. Opening it also truncates, so a shorter bundle
        // keeps no tail of a longer one.
        std::ofstream(m_bundle, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // Every path under the test folder, the bundle itself apart.
    std::vector<std::string> Listing() const
    {
        // Folders are listed as well as files, so even an empty folder left behind counts as a
        // trace. Directory iteration has no fixed order, hence the sort before lists are compared.
        std::vector<std::string> paths;
        for (const auto& entry : fs::recursive_directory_iterator(m_folder))
            if (entry.path() != m_bundle)
                paths.push_back(fs::relative(entry.path(), m_folder).string());
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    fs::path m_folder;
    std::string m_bundle;
};

// Reads the bytes unchanged. A file that is missing gives an empty string, so comparing with
// non-empty text also proves that the file exists.
std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Entries are relative folder, file name and contents, with the folder written the bundle's way,
// with a backslash. Project type 0 writes all four files. Type 2 writes only the .h and the .cpp,
// drops the stdafx.h include and comments out AFX_MANAGE_STATE, which is why the contents hold
// both.
const std::vector<CPluginBundleEntry> kTemplate = {
    {"", "TessorelPlugin.h", "#include \"stdafx.h\"\nclass CTessorelPluginApp; // MyPlugin\n"},
    {"", "TessorelPlugin.cpp",
     "#include \"TessorelPlugin.h\"\nvoid f() { AFX_MANAGE_STATE(x); }\n"
     "GUID {2F796B8A-3725-4CDB-AAF5-D6AE7E7553B5} {67DA6AB6-F800-4c08-8B7A-83BB121AAD01}\n"},
    {"", "CMakeLists.txt", "add_library(\"TessorelPlugin\" MODULE TessorelPlugin.cpp)\n"},
    {"res\\", "TessorelPlugin.rc2", "rc"},
};

} // namespace

TEST(PluginBundleText, ReplacementsGuidsAndSafeNames)
{
    // The search goes on behind a match: the first two letters become xb and the single a that
    // remains is copied, giving xba.
    EXPECT_EQ("xba", ReplaceAllOccurrences("aaa", "aa", "xb")) << "occurrences do not overlap";
    EXPECT_EQ("aXaX", ReplaceAllOccurrences("aa", "a", "aX")) << "inserted text is not searched";
    // An empty search text would match at every position, so the input has to come back as it is.
    EXPECT_EQ("abc", ReplaceAllOccurrences("abc", "", "z"));
    EXPECT_EQ("MyPlugin2", SafePluginProjectName("My Plugin-2"));
    // Nothing usable remains of dots and slashes. The empty result is what makes unpacking refuse
    // such a name.
    EXPECT_EQ("", SafePluginProjectName("../../"));

    Platform::CGuid guid;
    // The text follows the byte array from front to back, so bytes 0 to 3 read 00010203. Byte 8 is
    // 0x0A instead of 8, which makes the fourth group 0A09 and checks a hex letter behind a
    // leading zero.
    for (int i = 0; i < 16; ++i)
        guid.bytes[i] = static_cast<std::uint8_t>(i == 8 ? 0x0A : i);
    EXPECT_EQ("{00010203-0405-0607-0A09-0A0B0C0D0E0F}", GuidToString(guid))
        << "fixed widths keep leading zeros";
}

TEST_F(PluginBundleTest, PackedFolderRoundTripsAndUnpacksUnderTheSafeName)
{
    const fs::path source = m_folder / "template";
    fs::create_directories(source / "res");
    std::ofstream(source / "TessorelPlugin.h") << "class CTessorelPluginApp; // MyPlugin";
    // The explicit length of 11 covers six characters, the NUL and the four of tail. Inserting the
    // literal with << would stop at the NUL and leave nothing to test.
    std::ofstream(source / "TessorelPlugin.cpp").write("int x;\0tail", 11);
    std::ofstream(source / "CMakeLists.txt") << "project(\"TessorelPlugin\")";
    std::ofstream(source / "notes.txt") << "not packed";
    std::ofstream(source / "res" / "TessorelPlugin.rc2") << "rc2";
    std::string error;
    ASSERT_TRUE(PackPluginBundle(source.string() + "/", m_bundle, error)) << error;

    std::ifstream file(m_bundle, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    std::vector<CPluginBundleEntry> entries;
    ASSERT_TRUE(DecodePluginBundle(bytes, entries, error)) << error;
    // Five files were laid out, and notes.txt is the one left behind.
    ASSERT_EQ(4u, entries.size());
    EXPECT_EQ("TessorelPlugin.h", entries[0].fileName);
    EXPECT_EQ("int x;", entries[1].contents) << "contents end at the first NUL";
    EXPECT_EQ("CMakeLists.txt", entries[2].fileName);
    EXPECT_EQ("res\\", entries[3].relativeFolder);

    ASSERT_TRUE(UnpackPluginBundle(m_bundle, (m_folder / "projects").string(), "My Plugin-2", 0, error))
        << error;
    const fs::path project = m_folder / "projects" / "MyPlugin2";
    // Two placeholders are replaced by two names: TessorelPlugin by the safe name, MyPlugin by the
    // name as typed. The order matters, because replacing TessorelPlugin first would yield
    // CMyPlugin2App, whose MyPlugin would then be replaced too, giving CMy Plugin-22App.
    EXPECT_EQ("class CMyPlugin2App; // My Plugin-2", ReadText(project / "MyPlugin2.h"));
    EXPECT_EQ("project(\"MyPlugin2\")", ReadText(project / "CMakeLists.txt"));
    EXPECT_EQ("rc2", ReadText(project / "res" / "MyPlugin2.rc2"));
    EXPECT_TRUE(fs::exists(project / "MyPlugin2.cpp"));
}

TEST_F(PluginBundleTest, FailedPackKeepsTheOldBundle)
{
    std::ofstream(m_bundle) << "old";
    std::string error;
    // The projects folder is still empty here, so there is nothing to pack.
    EXPECT_FALSE(PackPluginBundle((m_folder / "projects").string(), m_bundle, error));
    EXPECT_NE(std::string::npos, error.find("no plugin project files"));
    const fs::path unreadable = m_folder / "bad";
    fs::create_directories(unreadable / "dir.h");
    EXPECT_FALSE(PackPluginBundle(unreadable.string(), m_bundle, error))
        << "a folder named like a source is not a file";
    EXPECT_EQ("old", ReadText(m_bundle));
}

TEST_F(PluginBundleTest, ProjectTypesWriteTheirFilesWithNewGuids)
{
    WriteBundle(kTemplate);
    std::string error;
    ASSERT_TRUE(UnpackPluginBundle(m_bundle, (m_folder / "projects").string(), "Alpha", 0, error)) << error;
    const std::string cpp = ReadText(m_folder / "projects/Alpha/Alpha.cpp");
    EXPECT_EQ(std::string::npos, cpp.find("2F796B8A")) << "template GUIDs are replaced";
    // Matches one whole GUID in upper case and the first group of the next. The template's own
    // text would match as well, so only together with the check above does this prove that new
    // GUIDs were written.
    const std::regex guid(
        R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\} \{[0-9A-F]{8}-)");
    EXPECT_TRUE(std::regex_search(cpp, guid)) << cpp;
    EXPECT_NE(std::string::npos, cpp.find("#include \"Alpha.h\"\nvoid f() { AFX_MANAGE_STATE"));

    ASSERT_TRUE(UnpackPluginBundle(m_bundle, (m_folder / "projects").string(), "Beta", 2, error)) << error;
    // Beta has neither CMakeLists.txt nor a res folder, and Alpha beside it is untouched.
    EXPECT_EQ((std::vector<std::string>{"projects", "projects/Alpha", "projects/Alpha/Alpha.cpp",
                                        "projects/Alpha/Alpha.h", "projects/Alpha/CMakeLists.txt",
                                        "projects/Alpha/res", "projects/Alpha/res/Alpha.rc2", "projects/Beta",
                                        "projects/Beta/Beta.cpp", "projects/Beta/Beta.h"}),
              Listing());
    // Only the include directive goes and its line break stays, so the header starts with an empty
    // line.
    EXPECT_EQ("\nclass CBetaApp; // Beta\n", ReadText(m_folder / "projects/Beta/Beta.h"));
    EXPECT_NE(std::string::npos, ReadText(m_folder / "projects/Beta/Beta.cpp").find("//AFX_MANAGE_STATE"));
}

// Creating a project again over one the author has edited (or over any file of its names) writes
// nothing: the reason names the files that would be replaced. A folder without such files takes it.
TEST_F(PluginBundleTest, CreateNeverWritesOverAnExistingProject)
{
    WriteBundle(kTemplate);
    std::string error;
    const std::string projects = (m_folder / "projects").string();
    ASSERT_TRUE(UnpackPluginBundle(m_bundle, projects, "My Tool", 0, error)) << error;
    const fs::path project = m_folder / "projects" / "MyTool";
    std::ofstream(project / "MyTool.cpp") << "// my edits";
    // Listing compares paths only, so the edited contents are checked separately in the loop.
    const std::vector<std::string> before = Listing();
    // Type 2 would write fewer files than the project of type 0 already there, yet its two names
    // collide all the same.
    for (const int type : {0, 2})
    {
        SCOPED_TRACE(type);
        error.clear();
        EXPECT_FALSE(UnpackPluginBundle(m_bundle, projects, "My Tool", type, error));
        EXPECT_EQ("// my edits", ReadText(project / "MyTool.cpp"));
        EXPECT_EQ(before, Listing());
        // The text searched for ends without a closing parenthesis, so that more names may follow
        // in the list.
        EXPECT_NE(std::string::npos,
                  error.find("already holds files of a plugin project (MyTool.h, MyTool.cpp"))
            << error;
        EXPECT_NE(std::string::npos, error.find("Nothing was written")) << error;
    }
    EXPECT_NE(std::string::npos, error.find(project.string())) << error;

    // Only one file of the new project's names in the folder is enough to refuse.
    fs::create_directories(m_folder / "projects" / "Other" / "res");
    std::ofstream(m_folder / "projects" / "Other" / "res" / "Other.rc2") << "mine";
    EXPECT_FALSE(UnpackPluginBundle(m_bundle, projects, "Other", 0, error));
    // The reason shows the path with a forward slash, although the bundle stores the folder as res
    // with a backslash.
    EXPECT_NE(std::string::npos, error.find("(res/Other.rc2)")) << error;
    EXPECT_EQ("mine", ReadText(m_folder / "projects" / "Other" / "res" / "Other.rc2"));
    // The colliding file is the last entry of the bundle, so all names must be checked before the
    // first file is written.
    EXPECT_FALSE(fs::exists(m_folder / "projects" / "Other" / "Other.cpp"));

    // An existing folder without the project's files is used.
    fs::create_directories(m_folder / "projects" / "Third");
    std::ofstream(m_folder / "projects" / "Third" / "notes.txt") << "notes";
    EXPECT_TRUE(UnpackPluginBundle(m_bundle, projects, "Third", 0, error)) << error;
    EXPECT_TRUE(fs::exists(m_folder / "projects" / "Third" / "Third.cpp"));
}

// A disk that fills while the project is written (files may grow only to 16 KiB here, as on a full disk):
// Create fails with the reason and leaves no half-made project, in a new folder or in one the user had.
TEST_F(PluginBundleTest, ADiskThatFillsLeavesNoHalfMadeProject)
{
    std::vector<CPluginBundleEntry> entries = kTemplate;
    // At four times the limit set below, this is the file that cannot be written, while the
    // template's files are far smaller than the limit.
    entries.push_back({"res\\", "large.rc2", std::string(64 * 1024, 'x')});
    // The bundle itself is larger than 16 KiB, so it has to be on disk before the limit is
    // lowered.
    WriteBundle(entries);
    const std::string projects = (m_folder / "projects").string();
    fs::create_directories(m_folder / "projects" / "Mine");
    std::ofstream(m_folder / "projects" / "Mine" / "notes.txt") << "notes";
    const std::vector<std::string> before = Listing();
    rlimit limit = {};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &limit));
    // Only the soft limit is lowered. Lowering the hard limit too would stop an unprivileged
    // process from raising it again afterwards.
    const rlimit full = {16 * 1024, limit.rlim_max};
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that the
    // unpacking code can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &full));
    // Results are kept and checked only after the limit is restored, because the limit holds for
    // every file this process writes, a test log included.
    std::string errors[2];
    const bool made[2] = {UnpackPluginBundle(m_bundle, projects, "New", 0, errors[0]),
                          UnpackPluginBundle(m_bundle, projects, "Mine", 0, errors[1])};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Restored after the limit, so that the default action is never in force while files are still
    // limited.
    std::signal(SIGXFSZ, previous);
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_FALSE(made[k]);
        EXPECT_NE(std::string::npos, errors[k].find("large.rc2")) << errors[k];
    }
    EXPECT_EQ(before, Listing());
}

TEST_F(PluginBundleTest, EmptyBundleCreatesTheFolders)
{
    // A bundle without entries is valid, and type 0 makes the res folder even when no file goes
    // into it.
    WriteBundle({});
    std::string error;
    ASSERT_TRUE(UnpackPluginBundle(m_bundle, (m_folder / "projects").string(), "Empty", 0, error)) << error;
    EXPECT_EQ((std::vector<std::string>{"projects", "projects/Empty", "projects/Empty/res"}), Listing());
}

TEST_F(PluginBundleTest, HostileBundlesWriteNothing)
{
    struct Case
    {
        const char* label;
        std::vector<CPluginBundleEntry> entries;
        const char* projectName;
    };
    // The folders accepted elsewhere are the empty one and res with a backslash, so res/ is
    // refused too. The two typed-name cases have harmless entry names that turn bad only once
    // MyPlugin is replaced, so the check must see the final name. The case of a good entry before
    // a bad one shows that every entry is checked before anything is written.
    const std::vector<Case> cases = {
        {"parent folder", {{"..\\", "x.h", ""}}, "P"},
        {"absolute folder", {{"/tmp/", "x.h", ""}}, "P"},
        {"forward res", {{"res/", "x.h", ""}}, "P"},
        {"dot-dot name", {{"", "..", ""}}, "P"},
        {"separator", {{"", "a/b.h", ""}}, "P"},
        {"backslash", {{"", "a\\b.h", ""}}, "P"},
        {"absolute name", {{"", "/etc/passwd", ""}}, "P"},
        {"NUL", {{"", std::string("a\0b", 3), ""}}, "P"},
        {"empty name", {{"", "", ""}}, "P"},
        {"typed name escapes", {{"", "MyPlugin.h", ""}}, "a/../../x"},
        {"typed name is dot-dot", {{"", "MyPlugin", ""}}, ".."},
        {"no safe name", {{"", "x.h", ""}}, "../.."},
        {"good then bad", {{"", "ok.h", "ok"}, {"", "../bad.h", ""}}, "P"},
        {"file in the way of res", {{"", "ok.h", "ok"}, {"", "res", ""}}, "P"},
    };
    for (const Case& c : cases)
    {
        // The encoder accepts all of these entries, so the refusal has to come from the reading
        // side.
        WriteBundle(c.entries);
        std::string error;
        EXPECT_FALSE(UnpackPluginBundle(m_bundle, (m_folder / "projects").string(), c.projectName, 0, error))
            << c.label;
        EXPECT_FALSE(error.empty()) << c.label;
        // Not even the new project's folder may remain.
        EXPECT_EQ(std::vector<std::string>{"projects"}, Listing()) << c.label;
    }
}

TEST_F(PluginBundleTest, SymbolicLinksInTheWayAreRefused)
{
    fs::create_directories(m_folder / "outside");
    WriteBundle(kTemplate);
    std::string error;
    // Three places for a link are tried in turn: the project folder itself, its res folder, and a
    // file to be written.
    fs::create_directory_symlink(m_folder / "outside", m_folder / "projects" / "Linked");
    EXPECT_FALSE(UnpackPluginBundle(m_bundle, (m_folder / "projects").string(), "Linked", 0, error));
    fs::create_directories(m_folder / "projects" / "Res");
    fs::create_directory_symlink(m_folder / "outside", m_folder / "projects" / "Res" / "res");
    EXPECT_FALSE(UnpackPluginBundle(m_bundle, (m_folder / "projects").string(), "Res", 0, error));
    fs::create_directories(m_folder / "projects" / "File");
    // The link dangles, as outside/f does not exist. A test that follows links would report no
    // file in the way, and a write through the link would then create one outside the project.
    fs::create_symlink(m_folder / "outside" / "f", m_folder / "projects" / "File" / "File.h");
    EXPECT_FALSE(UnpackPluginBundle(m_bundle, (m_folder / "projects").string(), "File", 0, error));
    EXPECT_TRUE(fs::is_empty(m_folder / "outside"));
    EXPECT_FALSE(fs::exists(m_folder / "projects" / "File" / "File.cpp"));
}

TEST_F(PluginBundleTest, EveryTruncationAndBadCountIsRefused)
{
    std::vector<std::uint8_t> whole;
    std::string error;
    ASSERT_TRUE(EncodePluginBundle(kTemplate, whole, error));
    // Cuts the bundle at every length from 0 to one byte short of whole, so each field is broken
    // off at each of its bytes.
    for (std::size_t size = 0; size < whole.size(); ++size)
    {
        WriteBytes({whole.begin(), whole.begin() + size});
        EXPECT_FALSE(UnpackPluginBundle(m_bundle, (m_folder / "projects").string(), "T", 0, error)) << size;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(std::vector<std::string>{"projects"}, Listing());

    // The count fills the first four bytes. The template has 4 entries, so even 5, just one too
    // many, must fail when the data runs out.
    for (std::uint32_t count : {0xFFFFFFFFu, 0x80000000u, 4097u, 5u})
    {
        std::vector<std::uint8_t> bytes = whole;
        std::memcpy(bytes.data(), &count, 4);
        std::vector<CPluginBundleEntry> entries;
        EXPECT_FALSE(DecodePluginBundle(bytes, entries, error)) << count;
        // Four sound entries come before the failure, but no partial list may be handed back.
        EXPECT_TRUE(entries.empty());
    }
    // One entry whose length claims far more than the few bytes that follow, so a length has to be
    // compared with what is left before it is used.
    std::vector<std::uint8_t> hugeLength = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<CPluginBundleEntry> entries;
    EXPECT_FALSE(DecodePluginBundle(hugeLength, entries, error));

    EXPECT_FALSE(UnpackPluginBundle((m_folder / "missing.bundle").string(), (m_folder / "projects").string(),
                                    "T", 0, error));
    EXPECT_NE(std::string::npos, error.find("Could not open plugin bundle files:\r\n\r\n"));
}
