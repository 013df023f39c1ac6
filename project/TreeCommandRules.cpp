#include "project/TreeCommandRules.h"

#include "project/CModelDatabase.h"

namespace TreeCommandRules
{
namespace
{
bool OneSelected(const CState& state)
{
    return state.selection.size() == 1;
}

bool OneItemOfType(const CState& state, std::initializer_list<int> types)
{
    if (!OneSelected(state) || state.selection.front().id == 0)
        return false;
    for (int type : types)
        if (state.selection.front().type == type)
            return true;
    return false;
}

// The commands that change the project. A read-only project leaves them enabled: each answers with why
// nothing can be stored, rather than doing nothing without a word.
bool CanChange(const CState& state)
{
    return !state.IsBlocked();
}
} // namespace

bool IsEnabled(int command, const CState& state)
{
    switch (command)
    {
    case kNewTree:
        // Always: a read-only project answers with a message when the tree cannot be added.
        return true;
    case kIntoProject:
    case kImport:
        return CanChange(state);
    case kDelete:
        return CanChange(state) && !state.selection.empty();
    case kGroup:
        return CanChange(state) && state.selection.size() >= 2;
    case kUngroup:
        return CanChange(state) && OneItemOfType(state, {CModelDatabase::kTypeGroup});
    case kRename:
        return CanChange(state) &&
               OneItemOfType(state, {CModelDatabase::kTypeModel, CModelDatabase::kTypePoints,
                                     CModelDatabase::kTypeGroup, CModelDatabase::kTypeTree});
    case kExport:
        return !state.IsBlocked() && !state.selection.empty();
    case kLoadIntoA:
    case kLoadIntoB:
    case kPrimitiveGrouping:
        return !state.IsBlocked() &&
               OneItemOfType(state, {CModelDatabase::kTypeModel, CModelDatabase::kTypePoints});
    case kOpenItem:
        return !state.IsBlocked() &&
               OneItemOfType(state, {CModelDatabase::kTypeModel, CModelDatabase::kTypeDocument,
                                     CModelDatabase::kTypeTree});
    case kImportBlueSurface:
        return CanChange(state) && state.blueVertices > 0;
    case kImportRedSurface:
        return CanChange(state) && state.redVertices > 0;
    case kImportBothAsOne:
        return CanChange(state) && state.blueVertices > 0 && state.redVertices > 0;
    case kInterpolatedTreeSurface:
        return CanChange(state) && state.currentVertices > 0;
    case kSpeciesAverage:
        // Whatever the selection: the command says what to select when the selection cannot be averaged.
        return !state.IsBlocked();
    case kAppendMeshColorToA:
        return !state.IsBlocked() && state.verticesA > 0 && state.blueVertices == state.verticesA;
    case kAppendMeshColorToB:
        return !state.IsBlocked() && state.verticesB > 0 && state.blueVertices == state.verticesB;
    case kRetrodeform:
        return !state.IsBlocked() && (state.sourceA || state.sourceB);
    case kRetrodeformItem:
        // Loaded into pane A first when no pane holds it.
        return !state.IsBlocked() &&
               OneItemOfType(state, {CModelDatabase::kTypeModel, CModelDatabase::kTypePoints});
    case kReflectA:
        return !state.IsBlocked() && state.sourceA;
    case kReflectB:
        return !state.IsBlocked() && state.sourceB;
    default:
        return false;
    }
}
} // namespace TreeCommandRules
