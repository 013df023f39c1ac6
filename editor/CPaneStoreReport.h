#pragma once

#include <functional>
#include <string>
#include <vector>

class CModelDatabase;

// Stores the mesh panes' landmark edits into the project and says what could not be stored: before a
// project task, which then does not run, and before the project closes, which the user may then refuse.
// Nothing is stored when the project file is no longer the file at its path: the edits stay in the panes
// until the project is saved under another name.
class CPaneStoreReport
{
public:
    // One pane that may hold unsaved landmark edits: its name ("A", "B") and the store that writes them
    // into the project (true when they were stored, or there was nothing to store).
    struct CPaneStore
    {
        std::string pane;
        std::function<bool()> store;
    };
    // What could not be written: a pane's landmarks, or with an empty pane the project file's headers.
    struct CFailure
    {
        std::string pane;
        std::string reason;
    };

    // Checks that the open project file is still at its path (when not, stores nothing), then runs each
    // store in order, keeping the database's reason for each that fails; withHeaders: then writes the file
    // header and changed item headers (UpdateFile). A database that is not open for update stores nothing
    // and reports nothing.
    void Run(CModelDatabase& database, const std::vector<CPaneStore>& panes, bool withHeaders);

    // True when everything was written.
    bool IsComplete() const { return m_failures.empty() && m_fileGone.empty(); }
    // True when the project file is no longer at its path (nothing was stored).
    bool IsFileGone() const { return !m_fileGone.empty(); }
    const std::vector<CFailure>& GetFailures() const { return m_failures; }

    // Which panes could not be written and why, one paragraph each; or why nothing can be written into the
    // project file any more.
    std::string Describe() const;
    // A task that needed the stores: Describe, then that task ("The export") did not run and the panes
    // keep their edits.
    std::string DescribeTaskStopped(const std::string& task) const;
    // The status line of that task: "The export did not run: the landmarks of pane A could not be written."
    std::string DescribeTaskStatus(const std::string& task) const;
    // Before closing with failed stores: Describe, then the question whether to close the project anyway
    // and discard those edits (No, the default, keeps it open).
    std::string DescribeCloseQuestion() const;
    // When the file is gone: Describe, then the offer to save the project under another name; unless,
    // task ("The export", empty for none) does not run.
    std::string DescribeSaveAsOffer(const std::string& task) const;
    // Before closing when the file is gone: Describe, then Yes saves under another name, No closes and
    // discards the changes, Cancel keeps the project open.
    std::string DescribeCloseSaveAsQuestion() const;

private:
    std::vector<CFailure> m_failures;
    std::string m_fileGone;
};
