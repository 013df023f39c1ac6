#include "pluginhost/PluginCommandRules.h"

#include "pluginhost/CPluginLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using TreeCommandRules::CState;

std::vector<std::unique_ptr<CPluginLibrary>> LoadComplete()
{
    std::vector<std::unique_ptr<CPluginLibrary>> plugins;
    plugins.push_back(std::make_unique<CPluginLibrary>());
    const std::string path = (std::filesystem::path(TESSOREL_TEST_PLUGIN_DIR) / "CompletePlugin.so").string();
    EXPECT_TRUE(plugins.back()->Load(path, "CompletePlugin.so", false));
    return plugins;
}

CState Selection(std::vector<TreeCommandRules::CSelectedItem> items)
{
    CState state;
    state.selection = std::move(items);
    return state;
}

TEST(PluginCommandRulesTest, OperationsFollowTheirItemLimitsAndNothingRunsWhileBusy)
{
    // CompletePlugin: operation 0 "Measure landmarks" 1..-1 any items, 1 "Smooth meshes" 1..2 meshes only,
    // 2 "Transfer landmarks" 2..-1.
    const auto plugins = LoadComplete();
    const struct
    {
        int id;
        std::vector<TreeCommandRules::CSelectedItem> selection;
        bool enabled;
    } cases[] = {
        {20000, {}, true},                        // information, whatever is selected
        {20001, {}, false},                       // below the minimum
        {20001, {{4, 2}}, true},                  // a point set counts
        {20002, {{4, 2}}, false},                 // not for a meshes-only operation
        {20002, {{3, 1}, {4, 1}}, true},          // two models within 1..2
        {20002, {{3, 1}, {4, 1}, {5, 1}}, false}, // above the maximum
        {20003, {{3, 1}}, false},                 // minimum 2, no maximum
        {20003, {{3, 1}, {4, 2}}, true},          // point set counts
        {20003, {{3, 1}, {0, 1}, {6, 4}}, false}, // the project and groups never count
        {20005, {{3, 1}}, false},                 // no such operation
        {20100, {}, false},                       // no such plug-in
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.enabled, PluginCommandRules::IsEnabled(c.id, Selection(c.selection), plugins)) << c.id;

    CState busy = Selection({{3, 1}, {4, 1}});
    busy.busy = true;
    EXPECT_FALSE(PluginCommandRules::IsEnabled(20000, busy, plugins));
    busy.busy = false;
    busy.loadingB = true;
    EXPECT_FALSE(PluginCommandRules::IsEnabled(20003, busy, plugins));
}

// An operation carrying its template onto the other inputs is refused when the template is all it would
// run on; one that has a target, or that takes no template, runs.
TEST(PluginCommandRulesTest, ATemplateThatIsTheOnlyItemHasNoTargetToCarryOnto)
{
    const struct
    {
        int typeCode;
        std::vector<int> items;
        int templateId;
        bool refused;
    } cases[] = {
        {3, {7}, 7, true},     // the template selected alone
        {2, {7}, 7, true},     // meshes and landmark sets alike
        {3, {7, 8}, 7, false}, // the template and a target
        {3, {8}, 7, false},    // a template outside the selection: the item is the target
        {0, {7}, 7, false},    // landmark sets only: the atlas is no template carried onto others
        {1, {7}, 0, false},    // meshes only, no atlas
    };
    for (const auto& c : cases)
    {
        const std::string refusal =
            PluginCommandRules::RefuseTemplateWithoutTargets(c.typeCode, c.items, c.templateId, "lapin");
        EXPECT_EQ(c.refused, !refusal.empty()) << c.typeCode << " " << testing::PrintToString(c.items);
        if (c.refused)
        {
            EXPECT_NE(std::string::npos, refusal.find("\"lapin\" is the template and the only model"));
            EXPECT_NE(std::string::npos, refusal.find("Choose another template"));
        }
    }
}

// The template a template operation starts with: the searched atlas where its pairings chose it and it is
// selected or paired with every selected item, else the selected specimen pane A shows, else none (never a
// model outside the selection that the real atlas, selected, is paired with: the atlas would become a
// target; never the first of two alike only because it comes first).
TEST(PluginCommandRulesTest, ATemplateOperationStartsWithWhatTheUserSetUp)
{
    // Ids: 7 the atlas, 8 and 9 specimens, 5 a model outside the selection.
    std::vector<CExportAtlasCandidate> candidates = {{"atlas", 7, 2}, {"s8", 8, 2}, {"model1", 5, 1}};
    std::vector<CExportAtlasCandidate> tied = candidates;
    tied[0].tied = true;
    const struct
    {
        const char* what;
        const std::vector<CExportAtlasCandidate>& listed;
        int typeCode;
        std::vector<int> items;
        int shownInA;
        int best;
        int expected;
    } cases[] = {
        {"the searched atlas, selected, whatever pane A shows", candidates, 3, {7, 8}, 8, 0, 0},
        {"two alike: pane A shows the second", tied, 3, {7, 8}, 8, 0, 1},
        {"two alike: pane A shows the first", tied, 2, {7, 8}, 7, 0, 0},
        {"two alike, pane A showing neither", tied, 3, {7, 8}, 9, 0, -1},
        {"a model outside paired with one of two", candidates, 3, {7, 9}, 0, 2, -1},
        {"the same, pane A showing the atlas", candidates, 3, {7, 9}, 7, 2, 0},
        {"an atlas outside paired with both selected", candidates, 3, {8, 9}, 0, 0, 0},
        {"no candidate searched", candidates, 3, {7, 8}, 0, -1, -1},
        {"landmark sets keep the search's", candidates, 0, {7, 9}, 8, 2, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected,
                  PluginCommandRules::DefaultTemplate(c.typeCode, c.listed, c.items, c.shownInA, c.best))
            << c.what;
    EXPECT_NE(std::string::npos,
              PluginCommandRules::RefuseMissingTemplate(3, 0).find("No template is chosen"));
    EXPECT_EQ("", PluginCommandRules::RefuseMissingTemplate(3, 7));
    EXPECT_EQ("", PluginCommandRules::RefuseMissingTemplate(0, 0));
}

TEST(PluginCommandRulesTest, CommandIdsNamePluginAndOperation)
{
    EXPECT_EQ(1, PluginCommandRules::Decode(20103).plugin);
    EXPECT_EQ(2, PluginCommandRules::Decode(20103).operation);
    EXPECT_EQ(-1, PluginCommandRules::Decode(20100).operation);
    EXPECT_EQ(-1, PluginCommandRules::Decode(19999).plugin);
    EXPECT_EQ(-1, PluginCommandRules::Decode(30000).plugin);
}

} // namespace

#include "pluginhost/PluginManagerTexts.h"

namespace
{
TEST(PluginManagerTextsTest, ListLinesInformationAndTargetFolder)
{
    const auto plugins = LoadComplete();
    EXPECT_EQ("Complete Test Plugin (CompletePlugin.so)", PluginManagerTexts::ListLine(*plugins[0]));
    EXPECT_EQ("Plugin Version: 0x102\r\nPlugin Name: Complete Test Plugin\r\nPlugin information:\r\n"
              "A plug-in for the loader tests.\r\nIt describes four operations.\r\n\r\n\r\n\r\n",
              PluginManagerTexts::Information(*plugins[0]));

    CPluginLibrary broken;
    EXPECT_FALSE(broken.Load("/nonexistent/broken.so", "broken.so", false));
    // Not loaded, it is listed as not loaded, with its reason and no version or name it never gave.
    EXPECT_EQ("broken.so (not loaded)", PluginManagerTexts::ListLine(broken));
    EXPECT_EQ("Plugin file: broken.so\r\nNot loaded, so Custom Plugins offers nothing of it:\r\n"
              "The plug-in file /nonexistent/broken.so was not loaded:\r\n"
              "/nonexistent/broken.so: cannot open shared object file: No such file or directory\r\n",
              PluginManagerTexts::Information(broken));
    // Its "Information..." entry says why it has no information.
    EXPECT_EQ("The plug-in file /nonexistent/broken.so was not loaded:\r\n"
              "/nonexistent/broken.so: cannot open shared object file: No such file or directory\r\n",
              PluginManagerTexts::InformationEntry(broken));
    EXPECT_EQ(plugins[0]->GetInformation(), PluginManagerTexts::InformationEntry(*plugins[0]));
    // One loaded but refused for its interface version says why it offers nothing.
    CPluginLibrary future;
    ASSERT_TRUE(
        future.Load((std::filesystem::path(TESSOREL_TEST_PLUGIN_DIR) / "Version999Plugin.so").string(),
                    "Version999Plugin.so", false));
    EXPECT_EQ("Written for a later program.\r\n\r\nIt offers no operations:\r\nThe plug-in reports interface "
              "version 999; this program supports versions 256, 257 and 258.\r\n",
              PluginManagerTexts::InformationEntry(future));

    EXPECT_EQ("/p/Abc/", PluginManagerTexts::TargetFolder("/p", "Abc"));
    EXPECT_EQ("/p/", PluginManagerTexts::TargetFolder("/p/", ""));
    EXPECT_EQ("/p/MyPlugin2/", PluginManagerTexts::TargetFolder("/p", "My Plugin-2"));
    EXPECT_EQ("/p/etcx/", PluginManagerTexts::TargetFolder("/p", "../../etc/x"))
        << "never outside the folder";
}
} // namespace
