// A child process saves into a project without pause and is killed at a random moment; the project must
// then open, and every item the child reported saved must hold what it reported. Only the operation
// that was running when the child died may have left its items (each item of a delete of several) in the
// old or the new state, both readable: no store, however it is cut short, leaves a payload that cannot be
// read.

#include "ProjectTestSupport.h"

#include <algorithm>
#include <map>
#include <random>
#include <sstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ProjectTest;

namespace
{

// The content stored with a version: 20 to 6000 bytes, partly compressible, different for every version.
std::string Content(long version)
{
    std::uint32_t state = static_cast<std::uint32_t>(version) * 2654435761u + 12345u;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    const std::size_t length = 20 + next() % 6000;
    std::string text = "v" + std::to_string(version) + ":";
    while (text.size() < length)
    {
        const std::uint32_t r = next();
        text.push_back(r % 3 == 0 ? 'a' : static_cast<char>(r >> 24));
    }
    return text;
}

void Send(int fd, const std::string& line)
{
    const std::string text = line + "\n";
    if (write(fd, text.data(), text.size()) < 0)
        _exit(3);
}

std::vector<int> Documents(const CModelDatabase& database)
{
    std::vector<int> ids;
    for (const auto& item : database.GetItems())
    {
        if (item->GetType() == CModelDatabase::kTypeDocument)
            ids.push_back(item->GetId());
    }
    return ids;
}

// Saves until killed: stores new versions into documents, adds and deletes documents, adds groups and
// groups documents. Reports "B ..." before and "D ..." after each operation that succeeded.
[[noreturn]] void RunChild(const std::string& path, int fd, int round)
{
    CModelDatabase database;
    if (!database.Open(path) || database.IsReadOnly())
        _exit(2);
    std::mt19937 random(static_cast<unsigned>(round) * 7919u + 17u);
    for (long step = 0; step < 1000000; ++step)
    {
        const long version = static_cast<long>(round) * 1000000 + step;
        const std::vector<int> documents = Documents(database);
        const int choice = static_cast<int>(random() % 100);
        const int target = documents.empty() ? 0 : documents[random() % documents.size()];
        if (choice < 45 && target != 0)
        {
            Send(fd, "B S " + std::to_string(target) + " " + std::to_string(version));
            Toolbox::CMemoryFile source;
            FillStream(source, Content(version));
            if (!database.SetFileData(target, source))
                _exit(4);
            Send(fd, "D S " + std::to_string(target) + " " + std::to_string(version));
        }
        else if (choice < 75 || target == 0 || (choice < 85 && documents.size() < 5))
        {
            // One operation makes the document with its data (a name and extension of its own: no other
            // item has its name and no document of the top level has its extension).
            Send(fd, "B N 0 " + std::to_string(version));
            Toolbox::CMemoryFile source;
            FillStream(source, Content(version));
            CImportQuestions questions;
            int id = 0;
            if (!database.ImportDocument(source, "doc" + std::to_string(version),
                                         ".v" + std::to_string(version), 0, questions, id))
                _exit(5);
            Send(fd, "D N " + std::to_string(id) + " " + std::to_string(version));
        }
        else if (choice < 90 || documents.size() > 40)
        {
            // One document alone, or a few at once as the tree's Delete deletes a selection.
            std::vector<int> doomed{target};
            for (int more = static_cast<int>(random() % 4); more > 0; --more)
                doomed.push_back(documents[random() % documents.size()]);
            std::string list;
            for (const int id : doomed)
                list += (list.empty() ? "" : ",") + std::to_string(id);
            Send(fd, "B X " + list + " 0");
            int done = 0;
            if (doomed.size() == 1 ? !database.DeleteItem(target) : !database.DeleteItems(doomed, {}, done))
                _exit(6);
            Send(fd, "D X " + list + " 0");
        }
        else
        {
            int group = 0;
            Send(fd, "B G 0 0");
            if (!database.GroupItems({target}, group))
                _exit(7);
            Send(fd, "D G " + std::to_string(group) + " 0");
        }
    }
    _exit(0);
}

struct Running
{
    char kind = 0;
    std::vector<int> ids;
    long version = 0;
    bool Touches(int id) const { return kind != 0 && std::find(ids.begin(), ids.end(), id) != ids.end(); }
};

// Applies the child's report to the expected contents; answers the operation it did not finish.
Running ApplyReport(const std::string& report, std::map<int, std::string>& expected)
{
    std::istringstream lines(report);
    std::string line;
    Running running;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        char phase = 0;
        Running op;
        std::string ids;
        words >> phase >> op.kind >> ids >> op.version;
        if (!words)
            continue; // a line cut short by the kill
        std::istringstream list(ids);
        for (std::string id; std::getline(list, id, ',');)
            op.ids.push_back(std::stoi(id));
        if (phase == 'B')
        {
            running = op;
            continue;
        }
        running = Running{};
        if (op.kind == 'S' || op.kind == 'N')
            expected[op.ids.front()] = Content(op.version);
        else if (op.kind == 'X')
            for (const int id : op.ids)
                expected.erase(id);
    }
    return running;
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

// Checks the project against the expected contents, allowing the unfinished operation either outcome;
// then makes the project's actual contents the expected ones.
void Verify(const std::string& path, std::map<int, std::string>& expected, const Running& running)
{
    CModelDatabase database;
    std::string message;
    ASSERT_TRUE(database.Open(path, Toolbox::CGenericFile::kAccessReadWrite, message)) << message;
    ASSERT_FALSE(database.IsReadOnly()) << message;
    std::map<int, std::string> actual;
    for (int id : Documents(database))
        actual[id] = ReadPayload(database, id);
    for (const auto& [id, content] : expected)
    {
        SCOPED_TRACE("item " + std::to_string(id));
        const bool touched = running.Touches(id);
        if (touched && running.kind == 'X' && !actual.count(id))
            continue;
        ASSERT_TRUE(actual.count(id)) << "a saved item is lost";
        if (actual[id] == content)
            continue;
        ASSERT_TRUE(touched && running.kind == 'S') << "a saved item changed";
        EXPECT_EQ(Content(running.version), actual[id]);
    }
    for (const auto& [id, content] : actual)
    {
        if (!expected.count(id))
        {
            EXPECT_EQ('N', running.kind) << "item " << id << " appeared";
            EXPECT_EQ(Content(running.version), content);
        }
    }
    expected = actual;
    for (auto it = expected.begin(); it != expected.end();)
        it = it->second == "<unreadable>" ? expected.erase(it) : std::next(it);
    for (const auto& [id, content] : actual)
    {
        if (content == "<unreadable>")
        {
            ASSERT_TRUE(database.DeleteItem(id));
        }
    }
}

} // namespace

TEST(CModelDatabaseCrashTest, KilledWhileSavingLosesNothingReported)
{
    TempFolder folder;
    const std::string path = folder.File("crash.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("crash", path));
    std::map<int, std::string> expected;
    std::mt19937 random(2024);
    int operations = 0;
    for (int round = 0; round < 16; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(0, pipe(fds));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(fds[0]);
            RunChild(path, fds[1], round);
        }
        close(fds[1]);
        usleep(static_cast<useconds_t>(2000 + random() % 40000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string report = ReadAll(fds[0]);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
        operations += static_cast<int>(std::count(report.begin(), report.end(), 'D'));
        const Running running = ApplyReport(report, expected);
        Verify(path, expected, running);
    }
    RecordProperty("operations", operations);
    EXPECT_GT(operations, 0);
}
