#pragma once

#include "project/FindExportAtlases.h"

#include <functional>

class wxString;
class wxWindow;

// Runs an atlas search on a worker thread, so that a study of thousands of specimens keeps the window
// answering: when it takes more than a moment, a progress box owned by parent, captioned title, says
// "Finding the atlases the <specimens> specimens are paired with...", moves with the progress the search
// reports and offers Cancel, which the search sees through that progress (within a step).
// Returns whether the user pressed Cancel.
bool RunAtlasSearchShowingProgress(wxWindow* parent, const wxString& title, std::size_t specimens,
                                   const std::function<void(const CProgressManager& progress)>& search);

// FindExportAtlases on a worker thread, so that a study of thousands of specimens keeps the window
// answering: when the search takes more than a moment, a progress box owned by parent shows how far it
// is and offers Cancel.
// In:  parent, title - the owner and caption of the progress box;
//      database, specimens as for FindExportAtlases.
// Out: candidates, unreadable as FindExportAtlases gives them (empty after Cancel); cancelled - whether
//      the user pressed Cancel.
// Returns FindExportAtlases's preselected index; -1 after Cancel.
int FindAtlasesShowingProgress(wxWindow* parent, const wxString& title, CModelDatabase& database,
                               const std::vector<int>& specimens,
                               std::vector<CExportAtlasCandidate>& candidates, std::vector<int>& unreadable,
                               bool& cancelled);
