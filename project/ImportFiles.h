#pragma once

#include <functional>
#include <string>
#include <vector>

class CImportQuestions;
class CModelDatabase;
class CProgressManager;

// Imports files into the project one after the other (CModelDatabase::ImportFile into the group
// enclosing place), reporting progress i + 1 of n + 1 before file i and n + 1 of n + 1 at the end. The
// run stops after a cancelled question or a file that could not be stored (questions.failed; the user
// was told why), and when keepGoing or the progress answers false (the user cancelled); the files
// imported before stay complete.
void ImportFiles(CModelDatabase& database, const std::vector<std::string>& paths, int place,
                 CImportQuestions& questions, const std::string& missingValue,
                 const CProgressManager& progress, const std::function<bool()>& keepGoing = {});
