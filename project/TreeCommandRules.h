#pragma once

#include <vector>

// When the commands of the project tree are enabled: a rule per command over a record of the selection,
// the project view's busy and loading flags and what the panes hold. The tree view fills the record; the
// rules have no other input, so menu bar, context menu and tests agree.
namespace TreeCommandRules
{
// Command ids of the project tree.
enum Command
{
    kIntoProject = 2099,
    kDelete = 2100,
    kGroup = 2101,
    kUngroup = 2102,
    kRename = 2103,
    kImport = 2104,
    kExport = 2105,
    kLoadIntoA = 2106,
    kLoadIntoB = 2107,
    kRetrodeform = 2108,
    kOpenItem = 2109,
    kPrimitiveGrouping = 2112,
    kImportBlueSurface = 2114,
    kImportRedSurface = 2115,
    kImportBothAsOne = 2116,
    kSpeciesAverage = 2117,
    kAppendMeshColorToB = 2147,
    kAppendMeshColorToA = 2148,
    kNewTree = 2166,
    kReflectA = 2176,
    kReflectB = 2177,
    kInterpolatedTreeSurface = 2185,
    // The context menu's Retrodeform on the one specimen selected (kRetrodeform acts on the panes).
    kRetrodeformItem = 2186
};

struct CSelectedItem
{
    int id = 0;   // 0: the project itself
    int type = 0; // 1 model, 2 point set, 3 document, 4 group, 5 evolutionary tree
};

struct CState
{
    std::vector<CSelectedItem> selection; // visible selected items in display order
    bool busy = false;                    // the project view runs a project task
    bool loadingA = false;                // a load into pane A or B runs
    bool loadingB = false;
    bool readOnly = false; // the project file cannot be written
    bool sourceA = false;  // mesh data A / B stands for a project item
    bool sourceB = false;
    int verticesA = 0; // vertex counts of mesh A and B and of pane C's meshes
    int verticesB = 0;
    int blueVertices = 0;
    int redVertices = 0;
    int currentVertices = 0;

    bool IsBlocked() const { return busy || loadingA || loadingB; }
};

// True when the command is enabled in this state. The species average is enabled whatever is selected
// (it says what to select when the selection holds too few models).
// Commands that later work builds (new trees) and unknown ids answer false. Commands that change the
// project are also disabled while blocked (a running load or import may hold the ids they would delete)
// and in a read-only project.
bool IsEnabled(int command, const CState& state);
} // namespace TreeCommandRules
