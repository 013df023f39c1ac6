/*
 * Runs the panes' store functions against the open project and turns what failed into message
 * texts. Run comes first: it fills either the list of failures or the reason the file is gone, not
 * both, and the describing methods only read them. Describe gives the paragraphs that the longer
 * messages extend with a consequence or a question, while the status line is built from the pane
 * names alone.
 */
#include "editor/CPaneStoreReport.h"

#include "project/CModelDatabase.h"
#include "toolbox/ListedInWords.h"

namespace
{

const char* const kParagraph = "\r\n\r\n";

std::string WithStop(std::string text)
{
    if (!text.empty() && text.back() != '.')
        text += '.';
    return text;
}

// "pane A", "panes A and B".
std::string NamePanes(const std::vector<CPaneStoreReport::CFailure>& failures)
{
    std::vector<std::string> panes;
    // A headers failure has an empty pane and is left out, so the result is empty when only the
    // headers failed.
    for (const auto& failure : failures)
        if (!failure.pane.empty())
            panes.push_back(failure.pane);
    if (panes.empty())
        return {};
    return (panes.size() == 1 ? "pane " : "panes ") + ListedInWords(panes);
}

// "The export" -> "the export".
std::string LowerFirst(std::string text)
{
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

} // namespace

void CPaneStoreReport::Run(CModelDatabase& database, const std::vector<CPaneStore>& panes, bool withHeaders)
{
    // Cleared before the early returns, so that a run that stores nothing does not leave the
    // failures of the run before.
    m_failures.clear();
    m_fileGone.clear();
    if (!database.IsOpenForUpdate())
        return;
    std::string why;
    if (!database.IsFileInPlace(why))
    {
        m_fileGone = why;
        return;
    }
    // The reason is fetched right after each failing store, before the next store can replace it.
    // One failure does not keep the remaining panes from being stored.
    for (const CPaneStore& pane : panes)
        if (!pane.store())
            m_failures.push_back({pane.pane, database.GetLastError()});
    std::string error;
    // Tried even when a pane failed, so the list can hold both kinds of failure, with the headers
    // last.
    if (withHeaders && !database.UpdateFile(error))
        m_failures.push_back({{}, error});
}

std::string CPaneStoreReport::Describe() const
{
    if (IsFileGone())
        return m_fileGone;
    std::string text;
    for (const CFailure& failure : m_failures)
    {
        if (!text.empty())
            text += kParagraph;
        text += failure.pane.empty() ? std::string("The project file's headers could not be written.")
                                     : "The landmarks of pane " + failure.pane +
                                           " could not be written into the project.";
        if (!failure.reason.empty())
            text += kParagraph + WithStop(failure.reason);
    }
    return text;
}

std::string CPaneStoreReport::DescribeTaskStopped(const std::string& task) const
{
    return Describe() + kParagraph + task + " did not run. The panes keep their edits.";
}

std::string CPaneStoreReport::DescribeTaskStatus(const std::string& task) const
{
    if (IsFileGone())
        return task + " did not run: the project file is no longer there.";
    // When pane A and the headers both failed, this line names only pane A; the file itself is
    // blamed when no pane is in the list.
    const std::string panes = NamePanes(m_failures);
    return task + " did not run: " +
           (panes.empty() ? std::string("the project file could not be written.")
                          : "the landmarks of " + panes + " could not be written.");
}

std::string CPaneStoreReport::DescribeCloseQuestion() const
{
    const std::string panes = NamePanes(m_failures);
    return Describe() + kParagraph + "Close the project anyway and discard " +
           (panes.empty() ? std::string("the changes") : "the unsaved landmarks of " + panes) +
           "?\r\n\r\nNo keeps the project open, so that you can make room and save again.";
}

std::string CPaneStoreReport::DescribeSaveAsOffer(const std::string& task) const
{
    std::string text = Describe() + kParagraph + "Save the project under another name now?";
    // The task name arrives written for the start of a sentence, so it is lowered here, where it
    // follows "Otherwise".
    if (!task.empty())
        text += " Otherwise " + LowerFirst(task) + " does not run; the panes keep their edits.";
    return text;
}

std::string CPaneStoreReport::DescribeCloseSaveAsQuestion() const
{
    return Describe() + kParagraph +
           "Save the project under another name before it closes?\r\n\r\nYes: choose a file and save it there. "
           "No: close it without saving it anywhere. Cancel: keep it open.";
}
