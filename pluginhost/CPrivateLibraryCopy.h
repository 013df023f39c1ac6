#pragma once

#include <string>

// A private copy of a plug-in library file, made so that the program runs code no one else writes to:
// the system loader maps a library's file, and a rebuilt library copied over the loaded one (cp writes
// into the same file) would change the code under the running program and end it. The copy lies in a
// folder of its own, readable only by the user (made under $TMPDIR, else /tmp), and is removed with its
// folder when this object goes. Not copyable.
class CPrivateLibraryCopy
{
public:
    CPrivateLibraryCopy() = default;
    ~CPrivateLibraryCopy() { Remove(); }

    CPrivateLibraryCopy(const CPrivateLibraryCopy&) = delete;
    CPrivateLibraryCopy& operator=(const CPrivateLibraryCopy&) = delete;

    // Copies the file at path into a new private folder, under the file's own name; a copy held before is
    // removed first. Out: error - why no copy was made (the file cannot be read, no folder or file could
    // be written). Returns false then, and GetPath() is empty.
    bool Make(const std::string& path, std::string& error);

    // Removes the copy and its folder; nothing when none is held.
    void Remove();

    // The copy's path; empty when none is held.
    const std::string& GetPath() const { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
};
