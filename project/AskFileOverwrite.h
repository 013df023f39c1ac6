#pragma once

#include <string>

class CImportQuestions;

enum class FileOverwrite
{
    kWrite,
    kSkip,
    kCancel,
    kRefused
};

// Whether a file may be written at path: kRefused (reported, CheckNotOpenProject) when path is a project
// file the program has open; kWrite when nothing is there; else the overwrite question
// ("The file", path, "already exists. Do you want to overwrite the file?"), whose "to all" answers are
// kept in questions and answer later calls without asking. Cancel also sets questions.cancelled. Without
// a question function an existing file is kept.
FileOverwrite AskFileOverwrite(const std::string& path, CImportQuestions& questions);
