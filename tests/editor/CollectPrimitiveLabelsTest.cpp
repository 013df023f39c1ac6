// Which primitives the panes label, with which numbers and names, and how far the arrows stand off.
#include "editor/CollectPrimitiveLabels.h"
#include "editor/DisplayFlags.h"
#include "landmarks/CLandmarkData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Points 0..8 on a 3 x 3 grid in the plane z = 0 with normal +z (length 2, labels normalise it); point
// 9 apart. Single points on 0 (named "tip") and 9; curves 0-1-2 (empty slot after deletion), 3-4-5 and
// 6-7-8; a patch and a flexible patch on the grid.
CLandmarkData LabelledSet()
{
    CLandmarkData data;
    for (int i = 0; i < 10; ++i)
    {
        CLandmarkPoint point;
        point.position = {float(i % 3), float(i / 3), 0.0f};
        point.normal = {0.0f, 0.0f, 2.0f};
        data.FindOrAddPoint(point, -1.0f);
    }
    data.SetSinglePointName(data.AddSinglePoint(0), "tip");
    data.AddSinglePoint(9);
    data.AddCurve(0, 1, 2);
    data.AddCurve(3, 4, 5);
    data.AddCurve(6, 7, 8);
    data.AddPatch({0, 1, 2, 3, 4, 5, 6, 7, 8});
    data.AddFlexiblePatch({0, 1, 2, 3, 4, 5, 6, 7, 8});
    data.DeleteCurve(0);
    return data;
}

std::vector<std::string> Texts(const std::vector<CLabelledVector>& labels)
{
    std::vector<std::string> texts;
    for (const CLabelledVector& label : labels)
        texts.push_back(label.label);
    return texts;
}

// Makes point 9 missing (single point s2), and point 5 missing (curve c2, the patch and the flexible patch).
void MakeMissing(CLandmarkData& data, bool selected)
{
    for (const int p : {9, 5})
    {
        CLandmarkPoint record = data.GetPoint(p);
        record.missing = true;
        record.selected = selected;
        data.SetPointRecord(p, record);
    }
}
} // namespace

TEST(CollectPrimitiveLabelsTest, NumbersBySlotNamesAndArrowLengthsPerPane)
{
    CLandmarkData data = LabelledSet();
    for (const bool meshPane : {true, false})
    {
        SCOPED_TRACE(meshPane ? "mesh pane" : "pane C");
        const float g = 2.0f;
        const CPrimitiveLabelRule rule =
            meshPane ? CPrimitiveLabelRule::ForMeshPane(0, g) : CPrimitiveLabelRule::ForPaneC(g);
        std::vector<CLabelledVector> shortLabels;
        std::vector<CLabelledVector> named(1); // a dimension label already in the shared list stays
        CPrimitiveLabelAnchors anchors;
        CollectPrimitiveLabels(data, rule, shortLabels, named, &anchors);
        // The deleted first curve leaves no label and the others keep their numbers.
        EXPECT_EQ(Texts(shortLabels), (std::vector<std::string>{"s1", "s2", "c2", "c3", "p1", "f1"}));
        ASSERT_EQ(Texts(named), (std::vector<std::string>{"", "tip"}));
        // A short arrow ends k x unit off its point along the unit normal: k is 3 in a mesh pane and 5 in
        // pane C for a single point, the unit 2g/10 and g/10.
        const float offSingle = meshPane ? 3.0f * 2 * g / 10 : 5.0f * g / 10;
        EXPECT_FLOAT_EQ(shortLabels[0].position.z, 10 * offSingle);
        EXPECT_FLOAT_EQ(shortLabels[0].position.z + shortLabels[0].direction.z, offSingle);
        // Curve c2's anchor is its middle point 4 at (1, 1); its k is 7.5 in a mesh pane.
        EXPECT_FLOAT_EQ(shortLabels[2].position.x, 1.0f);
        EXPECT_FLOAT_EQ(shortLabels[2].position.z, 10 * (meshPane ? 7.5f * 2 * g / 10 : 5.0f * g / 10));
        // The name arrow stands 80 short units off and ends half way.
        EXPECT_FLOAT_EQ(named[1].position.z, 2 * 80 * rule.shortUnit);
        EXPECT_FLOAT_EQ(named[1].direction.z, -80 * rule.shortUnit);
        // Each label's anchor is the landmark point it stands off: c2's is its middle point, the name's s1's.
        ASSERT_EQ(shortLabels.size(), anchors.shortLabels.size());
        ASSERT_EQ(1u, anchors.named.size());
        EXPECT_EQ(data.GetPoint(4).position, anchors.shortLabels[2]);
        EXPECT_EQ(anchors.shortLabels[0], anchors.named[0]);
    }
    // Pane C's labels do not follow the font bits; the mesh panes' do.
    EXPECT_FLOAT_EQ(CPrimitiveLabelRule::ForPaneC(2.0f).shortUnit, 0.2f);
    EXPECT_FLOAT_EQ(CPrimitiveLabelRule::ForMeshPane(0x800000, 2.0f).shortUnit,
                    CPrimitiveLabelRule::ForMeshPane(0x100000, 2.0f).shortUnit / 4);
}

TEST(CollectPrimitiveLabelsTest, PrimitivesWithMissingPoints)
{
    struct Case
    {
        bool meshPane;
        bool selected;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // A mesh pane labels a primitive with a missing point only while that point is selected.
        {true, false, {"s1", "c3"}},
        {true, true, {"s1", "s2", "c2", "c3", "p1", "f1"}},
        // Pane C labels all complete ones, but never a flexible patch with a missing point.
        {false, false, {"s1", "s2", "c2", "c3", "p1"}},
        {false, true, {"s1", "s2", "c2", "c3", "p1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.meshPane ? "mesh pane" : "pane C") + (c.selected ? ", selected" : ""));
        CLandmarkData data = LabelledSet();
        MakeMissing(data, c.selected);
        const CPrimitiveLabelRule rule =
            c.meshPane ? CPrimitiveLabelRule::ForMeshPane(0, 1.0f) : CPrimitiveLabelRule::ForPaneC(1.0f);
        std::vector<CLabelledVector> shortLabels;
        std::vector<CLabelledVector> named;
        CollectPrimitiveLabels(data, rule, shortLabels, named);
        EXPECT_EQ(Texts(shortLabels), c.expected);
    }
}
