/*
 * Keeps each message of an import run before passing it to the caller's function, if set.
 */
#include "project/CImportQuestions.h"

void CImportQuestions::Report(const std::string& text)
{
    messages.push_back(text);
    if (report)
        report(text);
}

void CImportQuestions::Note(const std::string& text)
{
    messages.push_back(text);
    if (note)
        note(text);
    else if (report)
        report(text);
}
