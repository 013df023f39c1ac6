#include "project/ImportFiles.h"

#include "project/CImportQuestions.h"
#include "project/CModelDatabase.h"

#include "toolbox/CProgressManager.h"

void ImportFiles(CModelDatabase& database, const std::vector<std::string>& paths, int place,
                 CImportQuestions& questions, const std::string& missingValue,
                 const CProgressManager& progress, const std::function<bool()>& keepGoing)
{
    const int n = static_cast<int>(paths.size());
    for (int i = 0; i < n && (!keepGoing || keepGoing()); ++i)
    {
        if (!progress.SetProgress(i + 1, n + 1))
            break;
        int id = 0;
        database.ImportFile(paths[static_cast<std::size_t>(i)], place, questions, id, missingValue);
        if (questions.cancelled || questions.failed)
            break;
    }
    progress.SetProgress(n + 1, n + 1);
}
