#include "project/CImportQuestions.h"

void CImportQuestions::Report(const std::string& text)
{
    messages.push_back(text);
    if (report)
        report(text);
}
