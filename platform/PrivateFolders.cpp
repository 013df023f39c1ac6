#include "platform/PrivateFolders.h"

#include "platform/OnlyTheUsersPath.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>

namespace
{

const char kPrefix[] = "Tessorel-";

// The purposes of the program's private folders: the clean-up at start takes no folder of another word.
const char* const kPurposes[] = {"Plugin", "Average", "Open"};

bool IsPurpose(const std::string& word)
{
    return std::find(std::begin(kPurposes), std::end(kPurposes), word) != std::end(kPurposes);
}

std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// The start time of process pid, in clock ticks after boot (field 22 of /proc/<pid>/stat); "" when no
// such process runs or its file cannot be read.
std::string ProcessStartTime(const std::string& pid)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return {};
    // The command name (field 2) is in parentheses and may hold spaces: the fields after it are counted
    // from its closing parenthesis, field 3 first.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int number = 3; number <= 22 && fields >> field; ++number)
        if (number == 22)
            return field;
    return {};
}

bool IsNumber(const std::string& text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What mkdtemp puts in place of "XXXXXX".
bool IsRandomPart(const std::string& text)
{
    return text.size() == 6 &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// The first line of a file; "" when it cannot be read.
std::string FirstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The 8 hexadecimal digits of a text's hash (FNV-1a, 32 bits).
std::string HashWord(const std::string& text)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char word[9] = {};
    std::snprintf(word, sizeof word, "%08x", hash);
    return word;
}

// The process namespace a process id belongs to ("pid:[4026531836]"); "" when it cannot be read.
std::string PidNamespace(const std::string& pid)
{
    char ns[128] = {};
    return ::readlink(("/proc/" + pid + "/ns/pid").c_str(), ns, sizeof ns - 1) > 0 ? std::string(ns)
                                                                                   : std::string();
}

// The system's first process namespace, the same number on every machine: a program in it sees every
// process of the machine, whatever namespace it runs in.
const char kInitialNamespace[] = "pid:[4026531836]";

// Whether /proc shows this user every process of the machine: not when it is mounted with hidepid (other
// users' processes, or those this user may not examine, are then hidden), unless this user is root.
bool ProcShowsEveryProcess()
{
    if (::geteuid() == 0)
        return true;
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);)
    {
        // "<id> <parent> <dev> <root> <mount point> <options> ... - <type> <source> <super options>"
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (!(fields >> id >> parent >> device >> root >> point) || point != "/proc")
            continue;
        const std::size_t hide = line.find("hidepid=");
        if (hide == std::string::npos)
            return true;
        const std::string value = line.substr(hide + 8, line.find_first_of(", ", hide) - hide - 8);
        return value == "0" || value == "off";
    }
    return true;
}

// The process id pid has in its own (innermost) namespace, from the last field of "NSpid:" in
// /proc/<pid>/status, which every user may read; "" when it cannot be read.
std::string InnermostPid(const std::string& pid)
{
    std::ifstream status("/proc/" + pid + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("NSpid:", 0) == 0)
        {
            std::istringstream ids(line.substr(6));
            std::string id;
            std::string last;
            while (ids >> id)
                last = id;
            return last;
        }
    return {};
}

// The processes of the machine as this start can judge them: the hash words of the namespaces that have a
// process this user may examine, and the ids (each in its own namespace) of the processes of nested
// namespaces this user may not examine (another user's, or one marked non-dumpable, as a set-id start or a
// hardened sandbox makes them): their namespace cannot be told, so a folder of any namespace named with
// that id may be theirs.
struct SLiveProcesses
{
    std::set<std::string> namespaces;
    std::set<std::string> unknownNamespacePids;
};

// The live processes; null when this start cannot see every process of the machine (it runs in a
// namespace of its own, as in a container, or /proc hides processes from it): a namespace it does not see
// may still run.
std::unique_ptr<SLiveProcesses> LiveProcesses()
{
    if (PidNamespace("self") != kInitialNamespace || !ProcShowsEveryProcess())
        return nullptr;
    auto live = std::make_unique<SLiveProcesses>();
    std::error_code code;
    for (std::filesystem::directory_iterator it("/proc", code), end; !code && it != end; it.increment(code))
    {
        const std::string pid = it->path().filename().string();
        if (!IsNumber(pid))
            continue;
        if (const std::string ns = PidNamespace(pid); !ns.empty())
        {
            live->namespaces.insert(HashWord(ns));
            continue;
        }
        // Not examinable (or gone meanwhile): its id in its own namespace, when it is a nested one.
        const std::string inner = InnermostPid(pid);
        if (inner.empty() && ::kill(std::stoi(pid), 0) != 0 && errno == ESRCH)
            continue; // ended meanwhile
        if (inner.empty())
            return nullptr; // a process of which nothing can be told
        if (inner != pid)
            live->unknownNamespacePids.insert(inner);
    }
    return live;
}

// Whether a process of this namespace with that id, started then, is known to be gone: no process has the
// id, or the process of that id started at another time. A process whose start cannot be read is not
// known to be gone.
bool IsKnownGone(const std::string& pid, const std::string& start)
{
    if (::kill(std::stoi(pid), 0) != 0 && errno == ESRCH)
        return true;
    const std::string now = ProcessStartTime(pid);
    return !now.empty() && now != start;
}

// Whether name is a private folder's name ("Tessorel-<purpose>-<machine>-<pid>-<start>-XXXXXX") made on
// this machine by a process known to be gone: in this process namespace, no process of that id started
// then; in another one, no process of that namespace is left and no process whose namespace cannot be told
// has that id, where this start can see every process of the machine (live; null when it cannot). Another
// machine sharing the home folder is left alone.
bool IsAbandoned(const std::string& name, const SLiveProcesses* live)
{
    if (name.rfind(kPrefix, 0) != 0)
        return false;
    std::vector<std::string> parts;
    std::istringstream split(name.substr(sizeof kPrefix - 1));
    for (std::string part; std::getline(split, part, '-');)
        parts.push_back(part);
    if (parts.size() != 5 || !IsPurpose(parts[0]) || !IsNumber(parts[2]) || !IsNumber(parts[3]) ||
        !IsRandomPart(parts[4]) || parts[2].size() > 9 || std::stoi(parts[2]) <= 0)
        return false;
    const std::string ours = Platform::GetPrivateFolderMachine();
    if (parts[1] == ours)
        return IsKnownGone(parts[2], parts[3]);
    // The machine word is the machine's hash, then its namespace's.
    return live != nullptr && parts[1].size() == 16 && parts[1].compare(0, 8, ours, 0, 8) == 0 &&
           live->namespaces.count(parts[1].substr(8)) == 0 && live->unknownNamespacePids.count(parts[2]) == 0;
}

// Removes the abandoned private folders directly in place. Returns how many were removed.
int RemoveAbandonedIn(const std::string& place, const SLiveProcesses* live)
{
    std::error_code code;
    std::filesystem::directory_iterator entries(place, code);
    if (code)
        return 0;
    int removed = 0;
    for (const std::filesystem::directory_entry& entry : entries)
    {
        const std::string path = entry.path().string();
        struct stat status = {};
        // lstat: a link is never followed, and a folder of another user is left to that user; the program
        // makes its folders with mode 0700 and changes it never.
        if (!IsAbandoned(entry.path().filename().string(), live) || ::lstat(path.c_str(), &status) != 0 ||
            !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 07777) != 0700)
            continue;
        if (std::filesystem::remove_all(path, code) > 0 && !code)
            ++removed;
    }
    return removed;
}

// Makes the missing folders of path, each with mode 0700 whatever the process's umask (which may let the
// group write a folder made with the usual 0777): the program's own folders are its user's alone.
void MakeOwnFolders(const std::string& path)
{
    std::string made;
    for (std::size_t start = 0; start < path.size();)
    {
        std::size_t end = path.find('/', start + 1);
        if (end == std::string::npos)
            end = path.size();
        made = path.substr(0, end);
        start = end;
        if (made.empty() || made.back() == '/')
            continue;
        if (::mkdir(made.c_str(), 0700) == 0)
            ::chmod(made.c_str(), 0700);
    }
}

} // namespace

namespace Platform
{

std::string GetPrivateFolderMachine()
{
    // The machine's own identity where it has one (the host name may be shared by copies of a system) and
    // the host name, hashed, then the process namespace that process ids belong to, hashed: a start can
    // tell a folder of another namespace of its machine.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return HashWord(FirstLine("/etc/machine-id") + "|" + host) + HashWord(PidNamespace("self"));
}

std::string GetCacheFolder()
{
    std::string cache = EnvironmentValue("XDG_CACHE_HOME");
    if (cache.empty())
    {
        const std::string home = EnvironmentValue("HOME");
        if (home.empty())
            return {};
        cache = home + "/.cache";
    }
    return cache + "/Tessorel";
}

std::vector<std::string> GetPrivateFolderPlaces(PrivateUse use)
{
    std::vector<std::string> candidates;
    const std::string cache = GetCacheFolder();
    if (use == PrivateUse::Program)
        candidates.push_back(cache);
    candidates.push_back(EnvironmentValue("TMPDIR"));
    candidates.push_back("/tmp");
    if (use == PrivateUse::Working)
        candidates.push_back(cache);
    std::vector<std::string> places;
    for (const std::string& place : candidates)
        if (!place.empty() && std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(place);
    return places;
}

std::string MakePrivateFolderIn(const std::string& place, const std::string& purpose, std::string& error)
{
    if (place == GetCacheFolder())
        MakeOwnFolders(place);
    if (!IsPurpose(purpose))
    {
        error = place + ": \"" + purpose + "\" is not a purpose of the program's private folders";
        return {};
    }
    // Working files and code alike go only where no one else can swap them while the program uses them.
    // (A place that cannot be examined is left to mkdtemp, which says why.)
    std::string reason;
    struct stat status = {};
    if (::stat(place.c_str(), &status) == 0 && !IsOnlyTheUsersPath(place, reason))
    {
        error = place + ": " + reason;
        return {};
    }
    std::string pattern = place + "/" + kPrefix + purpose + "-" + GetPrivateFolderMachine() + "-" +
                          std::to_string(::getpid()) + "-" + ProcessStartTime(std::to_string(::getpid())) +
                          "-XXXXXX";
    // mkdtemp makes a new folder that only this user may enter, so no one else can put a file in it.
    if (::mkdtemp(pattern.data()) == nullptr)
    {
        error = place + ": " + std::strerror(errno);
        return {};
    }
    return pattern;
}

std::string MakePrivateFolder(PrivateUse use, const std::string& purpose, std::string& error)
{
    std::string reasons;
    for (const std::string& place : GetPrivateFolderPlaces(use))
    {
        std::string reason;
        const std::string folder = MakePrivateFolderIn(place, purpose, reason);
        if (!folder.empty())
            return folder;
        reasons += (reasons.empty() ? "" : "; ") + reason;
    }
    error = reasons;
    return {};
}

int RemoveAbandonedPrivateFolders()
{
    std::vector<std::string> places = GetPrivateFolderPlaces(PrivateUse::Working);
    for (const std::string& place : GetPrivateFolderPlaces(PrivateUse::Program))
        if (std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(place);
    const std::unique_ptr<SLiveProcesses> live = LiveProcesses();
    int removed = 0;
    for (const std::string& place : places)
        removed += RemoveAbandonedIn(place, live.get());
    return removed;
}

} // namespace Platform
