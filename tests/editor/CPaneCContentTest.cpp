#include "editor/CPaneCContent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace
{
using Kind = CPaneCContent::EKind;

// The two whole percentages of a morph caption.
void Shares(const std::string& caption, int& red, int& blue)
{
    red = blue = -1;
    float energyA = 0, energyB = 0;
    ASSERT_EQ(4,
              std::sscanf(caption.c_str(), "%d%% Red [%f] + %d%% Blue [%f]", &red, &energyA, &blue, &energyB))
        << caption;
}
} // namespace

// Every slider place gives shares that add up to 100 and the place itself as B's share (float places
// such as 0.29 truncated to 28 + 71 before), places outside 0..1 are clamped, and an energy that rounds
// to zero never shows as -0.00.
TEST(CPaneCContentTest, MorphCaptionSharesAddUpAndZeroHasNoSign)
{
    for (int position = 0; position <= 100; ++position)
    {
        int red = 0, blue = 0;
        Shares(FormatMorphCaption(static_cast<float>(position) / 100.0f, 0.0f, 0.0f), red, blue);
        EXPECT_EQ(100, red + blue) << position;
        EXPECT_EQ(position, blue);
    }
    EXPECT_EQ(" 71% Red [0.00] +  29% Blue [0.00]", FormatMorphCaption(0.29f, -0.0f, -1e-7f));
    EXPECT_EQ("100% Red [0.00] +   0% Blue [0.00]", FormatMorphCaption(-1.0f, -0.004f, 0.0f));
    EXPECT_EQ("  0% Red [1.25] + 100% Blue [-0.50]", FormatMorphCaption(1.5f, 1.25f, -0.5f));
}

// The caption names what is shown: the tree's place while a tree shape is shown, a result's name while a
// result is shown, "Overlay" for the unaligned pair, otherwise the morph at the last place taken.
TEST(CPaneCContentTest, CaptionFollowsWhatIsShown)
{
    CPaneCContent content;
    EXPECT_EQ("100% Red [0.00] +   0% Blue [0.00]", content.GetCaption(false, 0, 0)) << "no place yet";
    content.TakeMorphPlace(0.5f);
    content.ShowMorph();
    EXPECT_EQ(" 50% Red [0.12] +  50% Blue [0.34]", content.GetCaption(false, 0.123f, 0.338f));
    EXPECT_EQ("Overlay", content.GetCaption(true, 0, 0));
    content.ShowTree("");
    EXPECT_EQ("Tree", content.GetCaption(false, 0, 0));
    const std::string place = FormatTreePlace("Root", "skull", 0.25f, 10.0f, 2.0f);
    EXPECT_EQ("Tree: Root to skull, 25% (8.00 Mya)", place);
    content.ShowTree(place);
    EXPECT_EQ(place, content.GetCaption(true, 0.5f, 0.5f)) << "the tree's place, not a morph's shares";
    content.EndTree();
    EXPECT_EQ(Kind::Nothing, content.GetKind());
    EXPECT_EQ(" 50% Red [0.00] +  50% Blue [0.00]", content.GetCaption(false, 0, 0));
    // A result is never captioned as the morph of A and B: by its name, else as a result.
    content.ShowResult("skulls average");
    EXPECT_EQ("skulls average", content.GetCaption(false, 0, 0));
    EXPECT_EQ("skulls average", content.GetCaption(true, 0, 0));
    content.ShowResult();
    EXPECT_EQ("Result", content.GetCaption(false, 0, 0));
}

// When a morph request has to compute: a slider request unless the morph at that place is shown and the
// pair is unchanged; a catch-up request (after a task) only moves a morph shown, never a result or a
// tree shape.
TEST(CPaneCContentTest, MorphIsComputedWhenThePairOrPlaceChangedOrSomethingElseIsShown)
{
    CPaneCContent content;
    EXPECT_TRUE(content.NeedsMorph(0.5f, false)) << "nothing shown yet";
    EXPECT_FALSE(content.NeedsMorph(0.5f, true)) << "a catch-up starts no morph";
    content.TakeMorphPlace(0.5f);
    content.ShowMorph();
    EXPECT_FALSE(content.NeedsMorph(0.5f, false)) << "the same place again";
    EXPECT_TRUE(content.NeedsMorph(0.3f, false));
    EXPECT_TRUE(content.NeedsMorph(0.3f, true)) << "a morph shown catches up with the slider";

    content.MarkPairChanged();
    EXPECT_TRUE(content.NeedsMorph(0.5f, false)) << "paired in the dialog: the same place is computed anew";
    EXPECT_TRUE(content.NeedsMorph(0.5f, true));
    content.TakeMorphPlace(0.5f); // refused, for example: the pair counts as seen and the picture stays
    EXPECT_EQ(Kind::Morph, content.GetKind());
    EXPECT_FALSE(content.NeedsMorph(0.5f, false));

    for (const bool tree : {false, true})
    {
        SCOPED_TRACE(tree ? "tree shape" : "result");
        if (tree)
            content.ShowTree("Tree: a to b, 0% (1.00 Mya)");
        else
            content.ShowResult();
        EXPECT_TRUE(content.NeedsMorph(0.5f, false)) << "a slider request replaces it";
        EXPECT_FALSE(content.NeedsMorph(0.7f, true)) << "a task's end leaves it";
        content.MarkPairChanged();
        EXPECT_TRUE(content.NeedsMorph(0.5f, false));
        EXPECT_FALSE(content.NeedsMorph(0.5f, true));
        content.TakeMorphPlace(0.5f);
        content.ShowMorph();
    }
    content.Clear();
    EXPECT_EQ(Kind::Nothing, content.GetKind());
    EXPECT_EQ(-1.0f, content.GetMorphPlace());
    EXPECT_TRUE(content.NeedsMorph(-1.0f, false));
}

// A result's note (why it draws nothing) is there while the result is shown; a morph, a tree shape, an
// emptied pane or a result that draws take it away.
TEST(CPaneCContentTest, AResultsNoteLastsAsLongAsTheResultIsShown)
{
    const std::string note = "average: the mesh has no vertices, so there is nothing to draw.";
    const struct
    {
        const char* step;
        std::function<void(CPaneCContent&)> then;
    } cases[] = {
        {"a morph", [](CPaneCContent& c) { c.ShowMorph(); }},
        {"a tree shape", [](CPaneCContent& c) { c.ShowTree(""); }},
        {"emptied", [](CPaneCContent& c) { c.Clear(); }},
        {"a result that draws", [](CPaneCContent& c) { c.ShowResult("Reflected skull"); }},
    };
    for (const auto& c : cases)
    {
        CPaneCContent content;
        EXPECT_EQ("", content.GetNote());
        content.ShowResult("average", note);
        EXPECT_EQ(note, content.GetNote());
        content.TakeMorphPlace(0.5f);
        EXPECT_EQ(note, content.GetNote()) << "a place taken leaves the result shown";
        c.then(content);
        EXPECT_EQ("", content.GetNote()) << c.step;
    }
}
