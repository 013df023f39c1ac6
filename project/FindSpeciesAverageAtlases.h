#pragma once

#include "toolbox/CProgressManager.h"

#include <vector>

class CModelDatabase;

// The atlases a species average of the selected models can be aligned through: the models themselves and
// the models outside the selection that they are paired with (FindExportAtlases, as the export and the
// plug-in operations offer them), so that the project's atlas is offered even when it is not averaged.
// In:  database; models - the selected models' ids, in display order; progress - as FindExportAtlases
//      reports it; answering false stops the search.
// Out: offered - the models, then the paired models outside them (point sets left out: an average needs
//      a mesh).
// Returns the index into offered of the atlas FindExportAtlases preselects (the export and plug-in
// dialogs start with the same); when that is a point set, of the model most of the selected models are
// paired with (the first of equals); 0 when none is paired; -1 when stopped (offered then holds the models).
int FindSpeciesAverageAtlases(CModelDatabase& database, const std::vector<int>& models,
                              std::vector<int>& offered,
                              const CProgressManager& progress = CProgressManager());
