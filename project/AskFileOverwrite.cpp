/*
 * Decides whether a file may be written at a path, going from the open-project refusal through the
 * remembered answers to a question for the user.
 */
#include "project/AskFileOverwrite.h"

#include "project/CImportQuestions.h"
#include "toolbox/OpenProjectFiles.h"

#include <filesystem>

FileOverwrite AskFileOverwrite(const std::string& path, CImportQuestions& questions)
{
    // Comes before the stored answers, so an earlier yes to all does not apply to an open project.
    if (const std::string refusal = CheckNotOpenProject(path); !refusal.empty())
    {
        questions.Report(refusal);
        return FileOverwrite::kRefused;
    }
    // With an error_code, exists does not throw on a file system error.
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored))
        return FileOverwrite::kWrite;
    if (questions.overwriteAnswer == CImportQuestions::kOverwriteYesToAll)
        return FileOverwrite::kWrite;
    if (questions.overwriteAnswer == CImportQuestions::kOverwriteNoToAll || !questions.overwriteQuestion)
        return FileOverwrite::kSkip;
    bool yesToAll = false;
    bool noToAll = false;
    bool cancel = false;
    const bool yes = questions.overwriteQuestion(
        "The file", path, "already exists. Do you want to overwrite the file?", &yesToAll, &noToAll, &cancel);
    // Stored before cancel is handled; if both flags are set, no to all wins.
    if (yesToAll)
        questions.overwriteAnswer = CImportQuestions::kOverwriteYesToAll;
    if (noToAll)
        questions.overwriteAnswer = CImportQuestions::kOverwriteNoToAll;
    if (cancel)
    {
        questions.cancelled = true;
        return FileOverwrite::kCancel;
    }
    return yes ? FileOverwrite::kWrite : FileOverwrite::kSkip;
}
