#pragma once

#include <functional>
#include <string>
#include <vector>

class CImportQuestions;
class CModelDatabase;
class CProgressManager;

// Imports files into the project one after the other (CModelDatabase::ImportFile into the group
// enclosing place), moving the progress through the files and through each file's specimens. The run
// stops after a cancelled question or a file that could not be stored (questions.failed; the user was
// told why), and when keepGoing or the progress answers false (the user cancelled): the files imported
// before stay whole, nothing of the file it was in stays, and a note says so (DescribeStoppedImport;
// none when keepGoing answers false, the window being gone). A Cancel seen only at the end, once every
// file was stored whole, is said too (DescribeLateCancel).
// The note of an import the user stopped: "The import was stopped. Nothing of big.dta was stored. 2
// files of 5 were imported whole." In: whole - the files imported before the stop; midFile - the stop
// came within file whole, which was taken back.
std::string DescribeStoppedImport(const std::vector<std::string>& paths, int whole, bool midFile);

// The note of a Cancel that came after the last file was written whole (nothing was taken back): "Cancel
// came too late to stop the import: big.ply was stored whole."
std::string DescribeLateCancel(const std::vector<std::string>& paths);

// The closing words of an import run on what it did not take: the mesh files left out by No to
// overwriting a model of their name, and the point-set files whose merge added nothing (three named
// each). Empty when both lists are.
std::string DescribeRunLeftOut(const std::vector<std::string>& leftOut,
                               const std::vector<std::string>& unchanged);

void ImportFiles(CModelDatabase& database, const std::vector<std::string>& paths, int place,
                 CImportQuestions& questions, const std::string& missingValue,
                 const CProgressManager& progress, const std::function<bool()>& keepGoing = {});
