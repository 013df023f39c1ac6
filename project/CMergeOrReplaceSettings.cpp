/*
 * Translates a dialog result into the import's own answer codes: 1060 gives 2, 2 gives 3.
 */
#include "project/CMergeOrReplaceSettings.h"

#include "project/CImportQuestions.h"

int CMergeOrReplaceSettings::ToMergeAnswer(int result)
{
    if (result == kMerge)
        return CImportQuestions::kMerge;
    if (result == kReplace)
        return CImportQuestions::kReplace;
    return CImportQuestions::kMergeCancel;
}
