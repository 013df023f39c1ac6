#pragma once

#include "project/CImportQuestions.h"

#include "toolbox/CProgressManager.h"

#include <string>
#include <utility>
#include <vector>

class CModelDatabase;

// One export run: which items go out in which format, where to, and how to ask and report. Filled by the
// export's starter; RunExport reads it.
struct CExportParameters
{
    // Format codes of the job list.
    static constexpr int kPly = 1;
    static constexpr int kStl = 2;
    static constexpr int kObj = 3;
    static constexpr int kCorrespondences = 4;
    static constexpr int kNtsys = 5;
    static constexpr int kPoints = 6;
    static constexpr int kDataFile = 7;
    static constexpr int kProjectCopy = 8;
    static constexpr int kDimensions = 9;

    // The project, borrowed.
    CModelDatabase* database = nullptr;
    CProgressManager progress;
    // The output folder, ending with the path separator.
    std::string folder;
    // The name of the project copy's file (".tess" is appended when missing).
    std::string projectFileName;
    // Pairs (format code, item id) in the dialog's order.
    std::vector<std::pair<int, int>> jobs;
    // The overwrite question ("to all" answers carry over within the run) and the reporter.
    CImportQuestions questions;
};
