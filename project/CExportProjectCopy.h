#pragma once

#include "project/CModelDatabase.h"

#include <map>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CImportQuestions;

// The project copy of an export: a new project file that receives copies of chosen items. It is built in a
// temporary file beside the target (TemporaryFileBeside: without a name where the file system allows it, so
// that an export killed meanwhile leaves nothing behind) and renamed over the target only once every
// header is written, so a failed or cut-short copy never leaves a half-written project under the target's
// name.
class CExportProjectCopy
{
public:
    // The copy's file: folder + name, with ".tess" appended unless the name ends in it (any letter case).
    static std::string TargetPath(const std::string& folder, const std::string& name);
    // The name to offer for a copy into folder: name itself, unless the copy would then be a project file
    // the program has open; then the first of "<title> copy.tess", "<title> copy 2.tess", ... that is not.
    static std::string DefaultName(const std::string& folder, const std::string& name);

    // Removes the temporary file when Finish was not reached.
    ~CExportProjectCopy();

    // Copies item of source into the copy, creating the copy on the first call: the path is folder + name,
    // with ".tess" appended unless the name ends in it (any letter case). A target that is a project file
    // the program has open is refused (reported, nothing is copied). An existing target is replaced
    // only after the overwrite question (No: this item is not copied, a later call asks again; Cancel
    // sets questions.cancelled). Creation failures are reported once ("Could not create database file: %s",
    // "Could not open database file: %s") and later calls do nothing.
    // Returns false when something failed (reported, or for an item that could not be copied, said by
    // Finish); true when the item was copied or the user kept the existing file.
    bool Add(CModelDatabase& source, int item, const std::string& folder, const std::string& name,
             CImportQuestions& questions);

    // Gives every copied item the copy of its parent as parent (the top level when the parent was not
    // copied), writes the headers and renames the file into place. Nothing to do without a copy. A copy
    // that lacks an item Add could not copy is not written: reported, naming the items, nothing left.
    // Returns false (reported "Could not create database file: %s", nothing left) on failure.
    bool Finish(CImportQuestions& questions);

    // The copy's file once Finish wrote it; else empty.
    const std::string& GetWrittenPath() const { return m_written; }

private:
    // False with m_copy still null when the user kept the existing file (not a failure) or on failure
    // (m_failed set).
    bool Create(const std::string& folder, const std::string& name, CImportQuestions& questions);
    // Makes the empty project in a temporary file (unnamed when asked and possible) and opens it.
    bool CreateTemporary(const std::string& title, bool unnamed);
    // Closes and forgets the temporary file, removing it when it has a name.
    void DropTemporary();

    std::unique_ptr<CModelDatabase> m_copy;
    bool m_failed = false;
    std::string m_path;
    std::string m_writtenPath; // m_path, or the file its link leads to
    // The temporary file, kept open so that an unnamed one lives until it is named; the path the copy
    // opened it by; its name on disk (empty while it has none).
    std::FILE* m_temporaryFile = nullptr;
    std::string m_temporary;
    std::string m_temporaryName;
    std::string m_written;
    std::map<int, int> m_newIds;
    // The names of the items Add could not copy.
    std::vector<std::string> m_missing;
    // (source parent, copy id) in copy order.
    std::vector<std::pair<int, int>> m_copies;
};
