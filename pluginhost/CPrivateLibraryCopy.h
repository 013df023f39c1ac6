#pragma once

#include <functional>
#include <string>

// Loads a plug-in library from a private copy of its file, so that the program runs code no one else
// writes to: the system loader maps a library's file, and a rebuilt library copied over the loaded one
// (cp writes into the same file) would change the code under the running program and end it. The copy
// lies in a private folder of the user's own (Platform::MakePrivateFolder for programs: the cache folder
// first, as a temporary folder may forbid running programs), else in memory; it is removed with its folder
// by Remove() or when this object goes, or by a SIGTERM (Platform::RemoveOnTerminate). A place is used only
// where no one but the user and the system can change it (Platform::IsOnlyTheUsersPath); one that fails is
// passed over with its reason, as one that forbids programs is. Not copyable.
class CPrivateLibraryCopy
{
public:
    // Opens a library file with the system's loader: answers its handle, or null with reason set to the
    // loader's own text.
    using Opener = std::function<void*(const std::string& path, std::string& reason)>;

    CPrivateLibraryCopy() = default;
    ~CPrivateLibraryCopy() { Remove(); }

    CPrivateLibraryCopy(const CPrivateLibraryCopy&) = delete;
    CPrivateLibraryCopy& operator=(const CPrivateLibraryCopy&) = delete;

    // Loads the library at path through open from a private copy: a copy in a new private folder of each
    // place for programs in turn, then a copy in memory, and only when none of them loads, path itself. A
    // copy held before is removed first; a copy that did not load is removed at once. Nothing is loaded
    // when path fails the rule for code (Platform::IsOnlyTheUsersCode: the user's or the system's, no one
    // else may write it or a folder up its path, on a file system that runs programs).
    // Out: warning - when path itself was loaded, why no copy was (each attempt and the system's reason);
    //      else empty. reason - why nothing loaded: the rule's, or the loader's for path itself.
    // Returns the handle; null when nothing was loaded.
    void* Load(const std::string& path, const Opener& open, std::string& warning, std::string& reason);

    // Removes the copy and its folder; nothing when none is held. A loaded library stays mapped.
    void Remove();

    // The loaded copy's path; empty when none is held.
    const std::string& GetPath() const { return m_path; }

private:
    // Copies the file open as source into a new private folder in place. Returns false with the reason.
    bool MakeIn(int source, const std::string& place, const std::string& name, std::string& error);
    // Copies the file open as source into a new memory file. Returns false with the reason.
    bool MakeInMemory(int source, const std::string& name, std::string& error);

    std::string m_folder;
    std::string m_path;
    int m_memory = -1;
    int m_onTerminate = -1; // the copy's entry among those a SIGTERM removes
};
