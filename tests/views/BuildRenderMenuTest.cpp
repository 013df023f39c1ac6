/*
 * Follows a rendering option from its text to menu entries and from a command id back to the
 * entry. The text is split into a name and items; a build then gives the option at index i the
 * base id 10000 + 100 * (i + 1) and puts its entry at the top of the View menu, the third one in
 * the bar. The decoding test takes the same ids apart, so the numbering has to change on both
 * sides together.
 */
#include "views/BuildRenderMenu.h"

#include "views/CQuorlCommonView.h"
#include "views/ParseRenderOptionText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

TEST(ParseRenderOptionTextTest, FieldsAreReadInEitherOrder)
{
    // The text covers the fallbacks: Points has no fields, so it is off and takes 3, its one-based
    // place in the list, and Edges has a value but stays off. A line with an empty label still
    // counts as an item.
    const CRenderOptionText option =
        ParseRenderOptionText("Mesh\nSurface|on|3\nWire|1|OFF\nPoints\n|on|7\nEdges|5");
    EXPECT_EQ("Mesh", option.name);
    ASSERT_EQ(5u, option.items.size());
    struct CExpected
    {
        const char* label;
        bool on;
        int value;
    };
    const CExpected expected[] = {
        {"Surface", true, 3}, {"Wire", false, 1}, {"Points", false, 3}, {"", true, 7}, {"Edges", false, 5}};
    for (std::size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].label, option.items[i].label);
        EXPECT_EQ(expected[i].on, option.items[i].on);
        EXPECT_EQ(expected[i].value, option.items[i].value);
    }
    EXPECT_TRUE(ParseRenderOptionText("").name.empty());
}

// No frame takes the bar, so the unique_ptr owns it, and the bar deletes the menus appended to it.
// File and Edit are there so that View lands at index 2.
std::unique_ptr<wxMenuBar> MakeMenuBar()
{
    auto bar = std::make_unique<wxMenuBar>();
    bar->Append(new wxMenu, "&File");
    bar->Append(new wxMenu, "&Edit");
    auto* view = new wxMenu;
    view->Append(RenderCommand::kPlaceholder, "RENDERING METHODS PLACEHOLDER");
    view->AppendSeparator();
    view->Append(2081, "Spinning Friction");
    bar->Append(view, "&View");
    return bar;
}

TEST(BuildRenderMenuTest, OptionsBecomeEntriesAboveTheSeparator)
{
    std::vector<CRenderOption> options(3);
    options[0].text = "Mesh\nSurface|on|3\nWire|off|1";
    // An option without text gets no entry but still uses up its base id, so Grid has 10300 and
    // not 10200.
    options[1].text = "";
    options[2].text = "&Grid";
    std::unique_ptr<wxMenuBar> bar = MakeMenuBar();
    BuildRenderMenu(options, bar.get());
    wxMenu* view = bar->GetMenu(2);
    ASSERT_EQ(4u, view->GetMenuItemCount()) << "Mesh, Grid, separator, Spinning Friction";
    EXPECT_EQ("Mesh", view->FindItemByPosition(0)->GetItemLabelText());
    EXPECT_EQ("Grid", view->FindItemByPosition(1)->GetItemLabelText());
    EXPECT_TRUE(view->FindItemByPosition(2)->IsSeparator());
    EXPECT_EQ(nullptr, view->FindItem(RenderCommand::kPlaceholder));
    EXPECT_EQ(10100, options[0].baseId);
    EXPECT_EQ(10200, options[1].baseId);
    EXPECT_EQ(10300, options[2].baseId);
    wxMenu* mesh = view->FindItemByPosition(0)->GetSubMenu();
    ASSERT_NE(nullptr, mesh);
    // The base id itself is the Show entry and the items follow from base id + 1: Surface is 10101
    // and Wire 10102.
    EXPECT_EQ("Show", mesh->FindItem(10100)->GetItemLabelText());
    EXPECT_EQ("Toggles the selected rendering method", mesh->FindItem(10100)->GetHelp())
        << "the status bar text of every rendering item";
    EXPECT_EQ("Wire", mesh->FindItem(10102)->GetItemLabelText());
    EXPECT_EQ((std::vector<int>{3, 1}), options[0].itemValues);
    EXPECT_EQ((std::set<int>{3}), options[0].selectedValues);

    // A second build replaces the entries and keeps the selection the user made.
    options[0].selectedValues = {1};
    // The text still says that Surface is on; its words must not overwrite the user's selection
    // after the first build.
    BuildRenderMenu(options, bar.get());
    EXPECT_EQ(4u, view->GetMenuItemCount());
    EXPECT_EQ((std::vector<int>{3, 1}), options[0].itemValues);
    EXPECT_EQ((std::set<int>{1}), options[0].selectedValues);
}

// The View menu's own items (Toolbar, Status Bar) survive every build, also one for a view without options.
TEST(BuildRenderMenuTest, MenuOwnItemsStayAcrossBuilds)
{
    auto bar = std::make_unique<wxMenuBar>();
    bar->Append(new wxMenu, "&File");
    bar->Append(new wxMenu, "&Edit");
    auto* view = new wxMenu;
    // This menu has neither placeholder nor separator, so the build has to insert at the top and
    // bring its own separator.
    view->AppendCheckItem(wxID_HIGHEST + 2, "&Toolbar");
    view->AppendCheckItem(wxID_HIGHEST + 3, "&Status Bar");
    bar->Append(view, "&View");
    auto labels = [view]()
    {
        std::vector<std::string> result;
        for (wxMenuItem* item : view->GetMenuItems())
            result.push_back(item->IsSeparator() ? "-" : item->GetItemLabelText().utf8_string());
        return result;
    };
    std::vector<CRenderOption> options(2);
    options[0].text = "Bounding box\nView oriented|on|100";
    options[1].text = "Axes";
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        BuildRenderMenu(options, bar.get());
        EXPECT_EQ((std::vector<std::string>{"Bounding box", "Axes", "-", "Toolbar", "Status Bar"}), labels());
    }
    // Without options the separator goes too, as nothing would stand above it.
    std::vector<CRenderOption> none;
    BuildRenderMenu(none, bar.get());
    EXPECT_EQ((std::vector<std::string>{"Toolbar", "Status Bar"}), labels()) << "no view: no options";
    BuildRenderMenu(options, bar.get());
    EXPECT_EQ((std::vector<std::string>{"Bounding box", "Axes", "-", "Toolbar", "Status Bar"}), labels());
}

TEST(BuildRenderMenuTest, CommandsDecodeToOptionAndItem)
{
    struct CCase
    {
        int id;
        bool ok;
        int option;
        int item;
    };
    // 10301 is 10000 + 3 * 100 + 1, thus option 2 and item 1; item 0 stands for Show. With three
    // options the last block starts at 10300, so 10450 would need a fourth, and 10000 lies below
    // the first block.
    const CCase cases[] = {{10100, true, 0, 0},  {10102, true, 0, 2},  {10301, true, 2, 1},
                           {10000, false, 0, 0}, {10450, false, 0, 0}, {20001, false, 0, 0}};
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.id);
        int option = -1;
        int item = -1;
        EXPECT_EQ(c.ok, DecodeRenderCommand(c.id, 3, option, item));
        if (c.ok)
        {
            EXPECT_EQ(c.option, option);
            EXPECT_EQ(c.item, item);
        }
    }
    EXPECT_EQ("Toggles the selected rendering method",
              CQuorlCommonView::GetRenderMessageString(10101).value_or(""));
    EXPECT_FALSE(CQuorlCommonView::GetRenderMessageString(20000).has_value());
}

} // namespace
