#pragma once

#include "toolbox/CLabelledVector.h"

#include <cstdint>
#include <vector>

class CLandmarkData;

// How a pane labels primitives: the label units, the distance factor of each kind and which primitives
// with missing points are labelled.
struct CPrimitiveLabelRule
{
    float shortUnit = 1.0f;
    float nameUnit = 1.0f;
    float singleFactor = 5.0f;
    float curveFactor = 5.0f;
    float patchFactor = 5.0f;
    float flexibleFactor = 5.0f;
    // Mesh panes label a primitive with a missing point only when that point is selected. Pane C labels
    // every complete single point, curve and patch, and no flexible patch with a missing point.
    bool meshPane = false;

    // The mesh panes' rule: units from the font bits of flags and the glyph size g.
    static CPrimitiveLabelRule ForMeshPane(std::uint32_t flags, float g);
    // Pane C's rule: units from g alone, whatever the font bits.
    static CPrimitiveLabelRule ForPaneC(float g);
};

// The landmark points that labels stand off, one per label in the order of the label lists.
struct CPrimitiveLabelAnchors
{
    std::vector<Toolbox::CPoint<float>> shortLabels;
    std::vector<Toolbox::CPoint<float>> named;
};

// The labels of the primitives of data, kinds in the order single points, curves, patches, flexible
// patches: a short label ("s1", "c2", "p3", "f4", numbered by slot from 1) on an arrow ending one
// distance factor times the short unit off the anchor point along its normal, appended to shortLabels;
// for a named primitive an arrow with the name, appended to named. Incomplete primitives get none.
// anchors, when given, receives the anchor point of each label appended.
void CollectPrimitiveLabels(const CLandmarkData& data, const CPrimitiveLabelRule& rule,
                            std::vector<CLabelledVector>& shortLabels, std::vector<CLabelledVector>& named,
                            CPrimitiveLabelAnchors* anchors = nullptr);
