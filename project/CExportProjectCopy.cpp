/*
 * Collects copies of project items in a temporary database and puts it in the target's place at
 * the end. The first Add asks about overwriting and creates the database; each Add then records
 * the new id and the old parent, and Finish uses both records to rebuild the tree before it
 * closes, names and renames the file. m_failed makes later Add calls do nothing, while m_missing
 * lets them go on but stops Finish from writing.
 */
#include "project/CExportProjectCopy.h"

#include "project/AskFileOverwrite.h"
#include "project/CImportQuestions.h"
#include "project/CModelDatabaseItems.h"
#include "project/IsPlainFileName.h"
#include "project/ListNames.h"
#include "platform/FollowFileLinks.h"
#include "toolbox/OpenProjectFiles.h"
#include "toolbox/TemporaryFileBeside.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace
{

bool EndsWithTess(const std::string& name)
{
    if (name.size() < 5)
        return false;
    std::string extension = name.substr(name.size() - 5);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".tess";
}

void RemoveFile(const std::string& path)
{
    // The error_code form does not throw on a file system error, which matters because the
    // destructor comes through here.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

std::string CExportProjectCopy::TargetPath(const std::string& folder, const std::string& name)
{
    return folder + (EndsWithTess(name) ? name : name + ".tess");
}

// With "Study.tess" open in the program, the loop tries "Study copy.tess", then "Study copy
// 2.tess"; the number is left out for k = 1. The title is cut before " copy" is added, so the
// extension stays at the end.
std::string CExportProjectCopy::DefaultName(const std::string& folder, const std::string& name)
{
    if (FindOpenProjectFile(TargetPath(folder, name)).empty())
        return name;
    const std::string title = EndsWithTess(name) ? name.substr(0, name.size() - 5) : name;
    for (int k = 1;; ++k)
    {
        const std::string candidate = title + " copy" + (k == 1 ? "" : " " + std::to_string(k)) + ".tess";
        if (FindOpenProjectFile(TargetPath(folder, candidate)).empty())
            return candidate;
    }
}

CExportProjectCopy::~CExportProjectCopy()
{
    // The database goes first: it opened the file by a path that, for an unnamed file, leads
    // through m_temporaryFile's descriptor.
    if (m_copy)
        m_copy->Close();
    DropTemporary();
}

void CExportProjectCopy::DropTemporary()
{
    if (m_temporaryFile != nullptr)
        std::fclose(m_temporaryFile);
    m_temporaryFile = nullptr;
    if (!m_temporaryName.empty())
        RemoveFile(m_temporaryName);
    m_temporaryName.clear();
    m_temporary.clear();
}

bool CExportProjectCopy::CreateTemporary(const std::string& title, bool unnamed)
{
    std::string error;
    // Through a link to its file: the copy replaces the file, and the link stays.
    m_writtenPath = Platform::FollowFileLinks(m_path);
    m_temporaryFile = CreateTemporaryBeside(m_writtenPath, unnamed, true, m_temporaryName, error);
    if (m_temporaryFile == nullptr)
        return false;
    // The database opens the file by a path of its own: an unnamed file through its descriptor's link.
    m_temporary = m_temporaryName.empty() ? "/proc/self/fd/" + std::to_string(fileno(m_temporaryFile))
                                          : m_temporaryName;
    auto copy = std::make_unique<CModelDatabase>();
    std::string message;
    // The header goes into the temporary file itself: it becomes the target only when finished.
    const std::vector<std::uint8_t> header = CModelDatabase::NewFileImage(title);
    // The flush has to come before Open: the database reads the file by path and would not see
    // bytes still in the stdio buffer. A database that opens read-only counts as a failure, as
    // nothing could be copied into it.
    if (header.empty() || std::fwrite(header.data(), header.size(), 1, m_temporaryFile) != 1 ||
        std::fflush(m_temporaryFile) != 0 ||
        !copy->Open(m_temporary, CModelDatabase::kAccessReadWrite, message) || copy->IsReadOnly())
    {
        copy->Close();
        DropTemporary();
        return false;
    }
    m_copy = std::move(copy);
    return true;
}

bool CExportProjectCopy::Create(const std::string& folder, const std::string& name,
                                CImportQuestions& questions)
{
    const std::string fileName = EndsWithTess(name) ? name : name + ".tess";
    m_path = TargetPath(folder, name);
    if (!IsPlainFileName(fileName))
    {
        questions.Report("Could not create database file: " + m_path);
        m_failed = true;
        return false;
    }
    const FileOverwrite answer = AskFileOverwrite(m_path, questions);
    // Only a refusal is a lasting failure. After a No, m_failed stays false and m_copy null, so
    // Add answers true and the next item brings the question again.
    m_failed = answer == FileOverwrite::kRefused;
    if (answer != FileOverwrite::kWrite)
        return false;
    const std::string title = std::filesystem::path(fileName).stem().string();
    // The second try, with a named file, serves where an unnamed one cannot be created or opened
    // through its descriptor.
    if (!CreateTemporary(title, true) && !CreateTemporary(title, false))
    {
        questions.Report("Could not create database file: " + m_path);
        m_failed = true;
        return false;
    }
    return true;
}

bool CExportProjectCopy::Add(CModelDatabase& source, int item, const std::string& folder,
                             const std::string& name, CImportQuestions& questions)
{
    if (m_failed)
        return true; // reported once already
    if (!m_copy && !Create(folder, name, questions))
        return !m_failed;
    int id = 0;
    // An id of 0 is treated as a failure too, because 0 stands for the top level when Finish sets
    // parents.
    if (!m_copy->AddCopy(source.GetItem(item), source, id) || id == 0)
    {
        m_missing.push_back(source.GetItem(item).GetName());
        return false;
    }
    m_newIds[item] = id;
    m_copies.emplace_back(source.GetItem(item).GetParent(), id);
    return true;
}

bool CExportProjectCopy::Finish(CImportQuestions& questions)
{
    if (!m_copy)
        return true;
    // A copy that lacks an item is no copy of the project: it is not written, and the words say what it
    // would have lacked.
    if (!m_missing.empty())
    {
        m_copy->Close();
        m_copy.reset();
        DropTemporary();
        questions.Report("The project copy " + m_path + " was not written: " + ListNames(m_missing, 3) +
                         " could not be copied into it.");
        return false;
    }
    bool ok = true;
    // Parents are set only now because a child may be copied before its parent. If source item 7
    // under item 3 became 2, and item 3 became 5, this calls SetParent(2, 5); had item 3 not been
    // copied, it would be SetParent(2, 0).
    for (const auto& [oldParent, id] : m_copies)
    {
        const auto found = m_newIds.find(oldParent);
        // The call stands left of && ok so that it still runs for the remaining items after one
        // has failed; the next two steps do the same.
        ok = m_copy->SetParent(id, found == m_newIds.end() ? 0 : found->second) && ok;
    }
    ok = m_copy->UpdateFile() && ok;
    ok = m_copy->Close() && ok;
    m_copy.reset();
    ok = std::fflush(m_temporaryFile) == 0 && ok;
    // An unnamed file gets its name only after the database is closed and the stream flushed,
    // since rename needs a path to move.
    if (ok && m_temporaryName.empty())
        ok = NameUnnamedFile(fileno(m_temporaryFile), m_writtenPath, m_temporaryName);
    std::error_code error;
    if (ok)
        std::filesystem::rename(m_temporaryName, m_writtenPath, error);
    if (ok && !error)
        m_temporaryName.clear(); // it is the target now
    DropTemporary();
    if (!ok || error)
    {
        questions.Report("Could not create database file: " + m_path);
        return false;
    }
    m_written = m_path;
    return true;
}
