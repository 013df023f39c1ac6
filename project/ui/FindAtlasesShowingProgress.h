#pragma once

#include "project/FindExportAtlases.h"

class wxString;
class wxWindow;

// FindExportAtlases on a worker thread, so that a study of thousands of specimens keeps the window
// answering: when the search takes more than a moment, a progress box owned by parent shows how far it
// is and offers Cancel.
// In:  parent, title - the owner and caption of the progress box;
//      database, specimens as for FindExportAtlases.
// Out: candidates, unreadable as FindExportAtlases gives them (empty after Cancel); cancelled - whether
//      the user pressed Cancel.
// Returns FindExportAtlases's preselected index; -1 after Cancel.
int FindAtlasesShowingProgress(wxWindow* parent, const wxString& title, CModelDatabase& database,
                               const std::vector<int>& specimens, std::vector<CExportAtlasCandidate>& candidates,
                               std::vector<int>& unreadable, bool& cancelled);
