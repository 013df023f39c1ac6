// Which primitives of a landmark set a pane labels, and where the label arrows stand.
#include "editor/CollectPrimitiveLabels.h"

#include "editor/DisplayFlags.h"
#include "landmarks/CLandmarkData.h"

#include <cmath>
#include <cstdio>

namespace
{
// Appends the short label of anchor point p (and the name arrow when name is set).
void AddLabels(const CLandmarkData& data, int p, float k, const char* format, int number,
               const std::string& name, const CPrimitiveLabelRule& rule,
               std::vector<CLabelledVector>& shortLabels, std::vector<CLabelledVector>& shared,
               CPrimitiveLabelAnchors* anchors)
{
    // An index outside the point list adds neither label nor anchor, so the label and anchor lists
    // stay in step.
    if (p < 0 || p >= data.GetNumberOfPoints())
        return;
    const CLandmarkPoint& point = data.GetPoint(p);
    Toolbox::CVector<float> n = point.normal;
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A zero normal is left as it is: d and D are then zero, and the label sits on the point with
    // an arrow of no length.
    if (length > 0.0f)
        n = n * (1.0f / length);
    const Toolbox::CVector<float> d = n * (k * rule.shortUnit);
    char text[32];
    // One letter and an int of at most 11 characters fit the buffer; snprintf would cut a longer
    // text, not overrun.
    std::snprintf(text, sizeof text, format, number);
    CLabelledVector label;
    // Starts 10 d out and runs back 9 d, leaving a gap of one d. With k = 5 and shortUnit 0.2, d
    // is 1 long, so the arrow goes from 10 off the point to 1 off it.
    label.position = point.position + d * 10.0f;
    label.direction = d * -9.0f;
    label.label = text;
    shortLabels.push_back(label);
    if (anchors != nullptr)
        anchors->shortLabels.push_back(point.position);
    if (name.empty())
        return;
    // Independent of k: the name arrow runs from 160 short units off the point to 80 off it. The
    // farthest short label, with factor 7.5, starts at 75 units, so along the same normal the two
    // arrows do not overlap.
    const Toolbox::CVector<float> D = n * (80.0f * rule.shortUnit);
    CLabelledVector named;
    named.position = point.position + D * 2.0f;
    named.direction = D * -1.0f;
    named.label = name;
    shared.push_back(named);
    // Filled only for named primitives, so its indices follow the named list and not the short
    // labels.
    if (anchors != nullptr)
        anchors->named.push_back(point.position);
}
} // namespace

CPrimitiveLabelRule CPrimitiveLabelRule::ForMeshPane(std::uint32_t flags, float g)
{
    const float f = DisplayFlags::GetLabelScale(flags);
    CPrimitiveLabelRule rule;
    // With a label scale of 1 and g = 10 this gives a short unit of 2, twice what pane C uses for
    // the same g.
    rule.shortUnit = 2 * f * g / 10;
    rule.nameUnit = 2 * f * g / 5;
    rule.singleFactor = 5 * 0.6f;
    rule.curveFactor = 5 * 1.5f;
    rule.patchFactor = 5 * 1.5f;
    rule.flexibleFactor = 5.0f;
    rule.meshPane = true;
    return rule;
}

CPrimitiveLabelRule CPrimitiveLabelRule::ForPaneC(float g)
{
    // The distance factors keep their default of 5 and meshPane stays false, which is what makes
    // CollectPrimitiveLabels ignore missing points of single points, curves and patches.
    CPrimitiveLabelRule rule;
    rule.shortUnit = g / 10;
    rule.nameUnit = g / 5;
    return rule;
}

void CollectPrimitiveLabels(const CLandmarkData& data, const CPrimitiveLabelRule& rule,
                            std::vector<CLabelledVector>& shortLabels, std::vector<CLabelledVector>& named,
                            CPrimitiveLabelAnchors* anchors)
{
    // Pane C labels a complete primitive whatever its missing points (flexible patches excepted).
    const bool all = !rule.meshPane;
    for (int i = 0; i < data.GetNumberOfSinglePoints(); ++i)
    {
        const CSingleLandmarkPoint& single = data.GetSinglePoint(i);
        // A skipped slot still uses up its number: when the second of three points is incomplete,
        // the labels are s1 and s3.
        if (single.IsComplete() &&
            (all || !data.IsSinglePointMissing(i) || data.IsSinglePointSelectedMissing(i)))
            AddLabels(data, single.GetPointIndex(), rule.singleFactor, "s%d", i + 1, single.GetName(), rule,
                      shortLabels, named, anchors);
    }
    for (int i = 0; i < data.GetNumberOfCurves(); ++i)
    {
        const CCurve& curve = data.GetCurve(i);
        if (curve.IsComplete() &&
            (all || !data.CurveHasMissingPoint(i) || data.CurveHasSelectedMissingPoint(i)))
            AddLabels(data, curve.GetPointIndex(1), rule.curveFactor, "c%d", i + 1, curve.GetName(), rule,
                      shortLabels, named, anchors);
    }
    for (int i = 0; i < data.GetNumberOfPatches(); ++i)
    {
        const CPatch& patch = data.GetPatch(i);
        if (patch.IsComplete() &&
            (all || !data.PatchHasMissingPoint(i) || data.PatchHasSelectedMissingPoint(i)))
            AddLabels(data, patch.GetOrientedPointIndices(false, 0)[4], rule.patchFactor, "p%d", i + 1,
                      patch.GetName(), rule, shortLabels, named, anchors);
    }
    for (int i = 0; i < data.GetNumberOfFlexiblePatches(); ++i)
    {
        const CFlexiblePatch& patch = data.GetFlexiblePatch(i);
        // Does not use the flag all: in pane C this is false, so a missing point there hides the
        // flexible patch even when it is selected.
        const bool missingShown = rule.meshPane && data.FlexiblePatchHasSelectedMissingPoint(i);
        // The anchor is the middle grid point by integer division: 5 rows and 4 columns give row
        // 2, column 2.
        if (patch.IsComplete() && (!data.FlexiblePatchHasMissingPoint(i) || missingShown))
            AddLabels(data, patch.GetPointIndex(patch.GetRows() / 2, patch.GetColumns() / 2),
                      rule.flexibleFactor, "f%d", i + 1, patch.GetName(), rule, shortLabels, named, anchors);
    }
}
