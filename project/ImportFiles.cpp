/*
 * Runs an import file by file and words its outcome for the user. ImportFiles hands the questions
 * object a callback to be polled during a file, then reads the object's flags after each file to
 * decide whether the run goes on. The index i outlives the loop: it tells the closing notes how
 * many files were stored whole and which one a stop fell in.
 */
#include "project/ImportFiles.h"

#include "project/CImportQuestions.h"
#include "project/CModelDatabase.h"
#include "project/ListNames.h"
#include "project/SplitPath.h"

#include "toolbox/CProgressManager.h"
#include "toolbox/Windows1252ToUtf8.h"

namespace
{

// Steps of the bar per file, so that it moves through a file's specimens too.
constexpr int kStepsPerFile = 1000;

// The file's name as the user reads it.
std::string ShownName(const std::string& path)
{
    std::string folder, name, extension;
    SplitPath(path, folder, name, extension);
    bool converted = false;
    return Utf8OrWindows1252(name + extension, converted);
}

} // namespace

// Files 0 to whole - 1 are done, so paths[whole] is the one the stop fell in. With 5 paths, whole
// 2 and midFile true, the text names paths[2] and counts 2 files of 5.
std::string DescribeStoppedImport(const std::vector<std::string>& paths, int whole, bool midFile)
{
    const int n = static_cast<int>(paths.size());
    std::string text = "The import was stopped.";
    if (midFile && whole < n)
        text += " Nothing of " + ShownName(paths[static_cast<std::size_t>(whole)]) + " was stored.";
    // A run of a single file gets no count; with whole 0 the last sentence about the project says
    // enough.
    if (n > 1)
    {
        text += whole == 0   ? " None of the files was imported."
                : whole == 1 ? " 1 file of " + std::to_string(n) + " was imported whole."
                             : " " + std::to_string(whole) + " files of " + std::to_string(n) +
                                   " were imported whole.";
    }
    return text + (whole == 0 ? " The project is as it was before the import." : "");
}

std::string DescribeLateCancel(const std::vector<std::string>& paths)
{
    const std::string text = "Cancel came too late to stop the import: ";
    if (paths.size() == 1)
        return text + ShownName(paths.front()) + " was stored whole.";
    return text + "all " + std::to_string(paths.size()) + " files were imported whole.";
}

void ImportFiles(CModelDatabase& database, const std::vector<std::string>& paths, int place,
                 CImportQuestions& questions, const std::string& missingValue,
                 const CProgressManager& progress, const std::function<bool()>& keepGoing)
{
    const int n = static_cast<int>(paths.size());
    // One share more than there are files, as file i begins at (i + 1) shares. For 3 files the
    // total is 4000: the first begins at 1000, the last begins at 3000 and ends at 4000.
    const int total = (n + 1) * kStepsPerFile;
    int i = 0;
    bool stopped = false;
    questions.keepGoing = [&](int done, int count)
    {
        // In the second file (i = 1), 30 done of 120 gives 2000 + 250 = 2250. A count of 0 adds
        // nothing and is kept out of the division.
        const int step = (i + 1) * kStepsPerFile + (count > 0 ? done * kStepsPerFile / count : 0);
        return progress.SetProgress(step, total) && (!keepGoing || keepGoing());
    };
    questions.gatherUnchanged = n > 1;
    for (; i < n; ++i)
    {
        if ((keepGoing && !keepGoing()) || !progress.SetProgress((i + 1) * kStepsPerFile, total))
        {
            stopped = true;
            break;
        }
        int id = 0;
        database.ImportFile(paths[static_cast<std::size_t>(i)], place, questions, id, missingValue);
        // Only a stop sets the local flag. A cancelled question or a failure also ends the run,
        // but without the note of a stopped import.
        if (questions.stopped)
        {
            stopped = true;
            break;
        }
        if (questions.cancelled || questions.failed)
            break;
    }
    // The callback refers to locals of this function, so it must be gone before they are.
    questions.keepGoing = nullptr;
    // A run the user stopped says what it kept: whole files, and nothing of the one it was in. A Cancel
    // that came once the last file was past taking back (written whole) is answered too.
    const bool cancelSeen = !progress.SetProgress(total, total);
    // Asked once more, since the window may have closed during the last file; no note is given
    // then. In the tests below, i == n holds only when the loop ran through, as a break leaves i
    // at the file it was in.
    const bool windowOpen = !keepGoing || keepGoing();
    // A stopped file that could not be taken back was reported as a failure: nothing more is said of it.
    if (stopped && windowOpen && !questions.failed)
        questions.Note(DescribeStoppedImport(paths, i, questions.stopped));
    else if (cancelSeen && windowOpen && i == n && !questions.cancelled && !questions.failed)
        questions.Note(DescribeLateCancel(paths));
    if (const std::string closing = DescribeRunLeftOut(questions.leftOut, questions.unchanged);
        windowOpen && !closing.empty())
        questions.Note(closing);
}

// Builds up to two paragraphs, with a blank line between them only when both are present. Singular
// and plural wording follows the size of each list.
std::string DescribeRunLeftOut(const std::vector<std::string>& leftOut,
                               const std::vector<std::string>& unchanged)
{
    std::string text;
    if (!leftOut.empty())
        text = (leftOut.size() == 1 ? "1 file was" : std::to_string(leftOut.size()) + " files were") +
               " not imported: the project holds models of " +
               (leftOut.size() == 1 ? "its name" : "their names") +
               ", which were kept as they are (No to overwriting): " + ListNames(leftOut, 3) + ".";
    if (!unchanged.empty())
        text += (text.empty() ? "" : "\n\n") + std::string("The merge added nothing from ") +
                (unchanged.size() == 1 ? "1 file" : std::to_string(unchanged.size()) + " files") +
                ": the project already held every landmark of " + (unchanged.size() == 1 ? "its" : "their") +
                " specimens: " + ListNames(unchanged, 3) + ".";
    return text;
}
