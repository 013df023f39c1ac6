#include "pluginhost/PluginCommandRules.h"

#include "pluginhost/CPluginLibrary.h"
#include "project/CModelDatabase.h"

#include <algorithm>

namespace PluginCommandRules
{
namespace
{
constexpr int kFirst = 20000;
constexpr int kLast = 29999;
constexpr int kStride = 100;
} // namespace

CCommand Decode(int id)
{
    if (id < kFirst || id > kLast)
        return {};
    return {(id - kFirst) / kStride, (id - kFirst) % kStride - 1};
}

std::vector<int> CountingItems(const TreeCommandRules::CState& state, const CPluginOperation& operation)
{
    std::vector<int> items;
    for (const TreeCommandRules::CSelectedItem& item : state.selection)
    {
        const bool counts = item.type == CModelDatabase::kTypeModel ||
                            (item.type == CModelDatabase::kTypePoints && operation.meshesOnly == 0);
        if (item.id != 0 && counts)
            items.push_back(item.id);
    }
    return items;
}

bool IsEnabled(int id, const TreeCommandRules::CState& state,
               const std::vector<std::unique_ptr<CPluginLibrary>>& plugins)
{
    const CCommand command = Decode(id);
    if (state.IsBlocked() || command.plugin < 0 || command.plugin >= static_cast<int>(plugins.size()))
        return false;
    if (command.operation < 0)
        return true;
    const CPluginOperation* operation = plugins[command.plugin]->GetOperation(command.operation);
    if (operation == nullptr)
        return false;
    const int count = static_cast<int>(CountingItems(state, *operation).size());
    return (operation->minItems < 0 || count >= operation->minItems) &&
           (operation->maxItems < 0 || count <= operation->maxItems);
}

std::string RefuseTemplateWithoutTargets(int typeCode, const std::vector<int>& items, int templateId,
                                         const std::string& templateName)
{
    if (typeCode != 2 && typeCode != 3)
        return {};
    if (std::any_of(items.begin(), items.end(), [&](int id) { return id != templateId; }))
        return {};
    return "\"" + templateName +
           "\" is the template and the only model selected: there is no other model to carry its landmarks "
           "onto, so the operation would only run it onto itself.\n\nChoose another template in the list, or "
           "select the models to receive the template's landmarks together with it.";
}

int DefaultTemplate(int typeCode, const std::vector<CExportAtlasCandidate>& candidates,
                    const std::vector<int>& items, int shownInA, int best)
{
    if (typeCode != 2 && typeCode != 3)
        return best;
    const auto selected = [&](int id)
    { return id != 0 && std::find(items.begin(), items.end(), id) != items.end(); };
    if (best >= 0 && best < static_cast<int>(candidates.size()))
    {
        const CExportAtlasCandidate& atlas = candidates[static_cast<std::size_t>(best)];
        if (!atlas.tied && (selected(atlas.id) || atlas.paired >= static_cast<int>(items.size())))
            return best;
    }
    if (selected(shownInA))
        for (std::size_t k = 0; k < candidates.size(); ++k)
            if (candidates[k].id == shownInA)
                return static_cast<int>(k);
    return -1;
}

std::string RefuseMissingTemplate(int typeCode, int templateId)
{
    if ((typeCode != 2 && typeCode != 3) || templateId != 0)
        return {};
    return "No template is chosen. Choose in the list \"Template (atlas)\" the specimen whose landmarks the "
           "operation carries onto the other selected models (the one you show in pane A, for example).";
}

} // namespace PluginCommandRules
