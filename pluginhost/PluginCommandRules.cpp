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

} // namespace PluginCommandRules
