#pragma once

#include "project/CTracedSample.h"

#include "platform/Reporter.h"

#include "toolbox/CPoint.h"

#include <functional>
#include <string>
#include <vector>

class CMesh;

// A mesh an import holds for a model item, read from the file it stored as that model's mesh: a check of
// that model's landmarks uses it and loads nothing. item 0: none.
struct CImportedMesh
{
    int item = 0;
    const CMesh* mesh = nullptr;
};

// The answers of one import run and the functions that ask the user. The caller (the import worker)
// fills in the functions and hands the same record to every import of the run, so that an answer "to
// all" carries over from file to file and from specimen to specimen. The project database calls the
// functions only while it holds no lock.
class CImportQuestions
{
public:
    // Merge answers.
    static constexpr int kMergeAsk = 0;
    static constexpr int kMerge = 1;
    static constexpr int kReplace = 2;
    static constexpr int kMergeCancel = 3;
    // Overwrite answers.
    static constexpr int kOverwriteAsk = 0;
    static constexpr int kOverwriteYesToAll = 4;
    static constexpr int kOverwriteNoToAll = 5;

    // Shows text and stores kMerge, kReplace or kMergeCancel in *answer.
    using MergeQuestion = std::function<void(const std::string& text, int* answer)>;
    // Shows the three texts; answers true for yes. Sets *yesToAll, *noToAll or *cancel (handed in cleared)
    // for the buttons "Yes to &All", "No &to All" and Cancel.
    using OverwriteQuestion =
        std::function<bool(const std::string& first, const std::string& middle, const std::string& last,
                           bool* yesToAll, bool* noToAll, bool* cancel)>;
    // Shows a message with an OK button.
    using Reporter = std::function<void(const std::string& text)>;

    // Set when the user cancelled a question: the caller stops importing.
    bool cancelled = false;
    // Set when something could not be stored (the user was told why): the caller stops importing.
    bool failed = false;
    // Set when keepGoing answered false during a file: that file was taken back whole; the caller stops
    // importing and says so.
    bool stopped = false;
    int mergeAnswer = kMergeAsk;
    int overwriteAnswer = kOverwriteAsk;
    MergeQuestion mergeQuestion;
    OverwriteQuestion overwriteQuestion;
    // Shows a Yes/No/Cancel question whose text says what each answer does, and answers the button chosen.
    // Unset: such a question is not asked, and what it would decide is refused.
    std::function<Platform::MessageAnswer(const std::string& text)> choose;
    // Shows a failure: what could not be done, and why.
    Reporter report;
    // Shows a note: what was done that the user should know (a name given way, values left over), not a
    // failure.
    Reporter note;
    // Describes the landmarks of the given models (item ids) that lie off their surface, as a paragraph of
    // the import's note; empty when none, or when the user cancelled the check (what was imported stays).
    // held: a mesh the import holds for one of the items. Set by the import worker; unset: not looked for.
    std::function<std::string(const std::vector<int>& items, const CImportedMesh& held)> describeOffSurface;
    // The samples of curves and patches an export traces on the surface of the model item (present ones,
    // named as the export names their rows; empty when none can be traced). Asked without the project's
    // lock, only for a merge and only for specimens it restates that hold curves or patches: of a file
    // with row names when it has rows named as samples (a row off its traced sample is said), of a file
    // without them when the merge would otherwise add rows (the rows that lie on these samples are left
    // out). Set by the import worker; unset: rows named as samples are left out unchecked, and rows of a
    // file without names are added as landmarks.
    std::function<CTracedSamples(int item)> traceSamples;
    // Asked before the question whether to overwrite the mesh of a model item: a paragraph the question
    // adds on what overwriting it would drop elsewhere (shapes computed from the old mesh), empty when
    // nothing. Asked without the project's lock. Set by the import worker; unset: the question says
    // nothing of it.
    std::function<std::string(int item)> describeOverwrite;
    // Told of a model item whose mesh a mesh file's import just overwrote in place (the item and its
    // landmarks stay): drops what was computed elsewhere from the old mesh and answers a paragraph for the
    // file's note saying so, empty when nothing was. Asked without the project's lock. Set by the import
    // worker; unset: nothing else changes.
    std::function<std::string(int item)> meshOverwritten;
    // Asked while a file's specimens are stored and while a mesh file is read and compressed, with how
    // many of how many are done, and once all of the file is written (done == total), the last moment;
    // false (the user cancelled) takes back all of that file. Unset: the import goes on.
    std::function<bool(int done, int total)> keepGoing;
    // Every message reported or noted during the run, in order.
    std::vector<std::string> messages;
    // The mesh files of the run imported not at all: the project holds a model of the name and the user
    // answered No (or No to All) to overwriting it. Said once by the run's closing words.
    std::vector<std::string> leftOut;
    // Set by a run of several files: a point-set file whose merge changed nothing, and had nothing else to
    // tell, is kept in unchanged for the run's closing words instead of a note of its own.
    bool gatherUnchanged = false;
    std::vector<std::string> unchanged;

    // Keeps text in messages and shows it through report when there is one.
    void Report(const std::string& text);
    // Keeps text in messages and shows it through note (through report when there is no note function).
    void Note(const std::string& text);
};
