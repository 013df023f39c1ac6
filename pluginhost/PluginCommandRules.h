#pragma once

#include "project/FindExportAtlases.h"
#include "project/TreeCommandRules.h"

#include <memory>
#include <string>
#include <vector>

class CPluginLibrary;
struct CPluginOperation;

// The project tree's plug-in commands: command id 20000 + 100 p + k names plug-in p's information entry
// (k = 0) or its operation k - 1.
namespace PluginCommandRules
{

struct CCommand
{
    int plugin = -1;    // position in the plug-in list
    int operation = -1; // -1: the information entry
};

// Splits a command id of the range 20000..29999; plugin -1 outside it.
CCommand Decode(int id);

// The selected items an operation runs on, in display order: models, and point sets unless the operation
// is meshes-only (items with id 0 never count).
std::vector<int> CountingItems(const TreeCommandRules::CState& state, const CPluginOperation& operation);

// Whether the command is enabled: never while the project is busy or a pane loads, nor for a plug-in or
// operation that does not exist; the information entry always otherwise; an operation when the counting
// items lie within its minimum and maximum (a negative limit is no limit).
bool IsEnabled(int id, const TreeCommandRules::CState& state,
               const std::vector<std::unique_ptr<CPluginLibrary>>& plugins);

// Why an operation that carries its template onto the other inputs (type codes 2 and 3) cannot run on
// items with the template templateId (named templateName) chosen: no item but the template is left to
// receive anything, so the run would only carry the template onto itself.
// Returns the message saying so and what to do; empty when the operation can run (always for the other
// type codes, and whenever an item other than the template is among items).
std::string RefuseTemplateWithoutTargets(int typeCode, const std::vector<int>& items, int templateId,
                                         const std::string& templateName);

// The template an operation that carries its template onto the other inputs (type codes 2 and 3) offers
// first, so that OK never carries from a specimen the user did not set up to carry from (the real atlas
// then becoming a target): the atlas the dialog's search preselects (best) where its pairings alone chose
// it (not only the order of the list) and it is selected or, outside the selection, paired with every
// selected item; else the selected specimen shown in pane A; else none, and the user chooses.
// In:  typeCode; candidates - as the dialog lists them; items - the selected items; shownInA - the item
//      shown in pane A (0: none); best - the index the search preselects (-1: none).
// Returns the index into candidates to preselect, -1 for none; best unchanged for the other type codes.
int DefaultTemplate(int typeCode, const std::vector<CExportAtlasCandidate>& candidates,
                    const std::vector<int>& items, int shownInA, int best);

// Why a template operation (type codes 2 and 3) cannot start with no template chosen; empty when it can.
std::string RefuseMissingTemplate(int typeCode, int templateId);

} // namespace PluginCommandRules
