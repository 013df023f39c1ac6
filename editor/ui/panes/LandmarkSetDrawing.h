#pragma once

// The landmark drawing steps that all three panes share. The mesh panes pass their highlight record and
// edit mode; pane C passes none and gets the plain drawing: no highlight, no edit-mode colours, grey for
// a selected missing primitive, every box of the glyph size.

#include "toolbox/CPoint.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CLandmarkData;
class CMeshSearch;
struct CPrimitiveLabelRule;
class CTextureFont;
struct CHighlightRecord;
struct CLabelledVector;
enum class ELabelSight : std::uint8_t;

// Saves all attributes and the model-view matrix; two-sided lighting, polygons as lines when wire,
// lighting on. Restores on destruction.
class CLandmarkDrawState
{
public:
    explicit CLandmarkDrawState(std::uint32_t flags);
    ~CLandmarkDrawState();
    CLandmarkDrawState(const CLandmarkDrawState&) = delete;
    CLandmarkDrawState& operator=(const CLandmarkDrawState&) = delete;
};

// What one pane draws of a landmark set: the set, the display bits and the glyph size, and for a mesh
// pane its highlight record and edit mode (null for the plain drawing).
struct CLandmarkSetDrawing
{
    // Not const: the flexible-patch point flags are looked up through a cache of the set.
    CLandmarkData& data;
    std::uint32_t flags = 0;
    float glyphSize = 1.0f;
    const CHighlightRecord* highlight = nullptr;
    int editMode = 0;
    // A mesh pane's surface and the size scale of its mesh box: with the onto-surface bit, curves and
    // patches are drawn along their surface traces, rebuilt here when stale.
    const CMeshSearch* search = nullptr;
    float sizeScale = 0.0f;
};

// Each step draws nothing unless its display bit is set; each saves and restores the GL state.
// A box turned to its normal at every point that is not missing, or missing and selected (landmark bit).
void DrawLandmarkBoxes(const CLandmarkSetDrawing& drawing);
// A closed cylinder across the surface at the point of every complete single point shown (landmark bit).
void DrawSinglePointCylinders(const CLandmarkSetDrawing& drawing);
// Curves, patches and flexible patches that are complete and have no missing point unless it is
// selected (curves-and-patches bit).
void DrawLandmarkCurvesAndPatches(const CLandmarkSetDrawing& drawing);
// An arrow of five glyph sizes along the normal of every point shown (normals bit). The plain drawing
// skips every missing point; a mesh pane shows a selected missing one and only the control points of
// flexible patches.
void DrawLandmarkNormals(const CLandmarkSetDrawing& drawing);
// Every dimension of the set about centre (dimensions bit); appends the dimension labels to labels.
void DrawLandmarkDimensions(const CLandmarkSetDrawing& drawing, const Toolbox::CPoint<float>& centre,
                            std::vector<CLabelledVector>& labels);

// How the labels standing off the anchor points show (RenderLabelledVectors): whole where the point is in
// sight in the picture drawn so far (FindPointsInSight, past the glyphs of glyphSize drawn at it), hidden
// where it is not; preceded by first depth-tested entries for the labels a list held already.
std::vector<ELabelSight> LabelSightOf(const std::vector<Toolbox::CPoint<float>>& anchors, float glyphSize,
                                      std::size_t first = 0);

// A short label ("s1", "c2", ...) on a small arrow off the surface at every labelled primitive, and the
// name arrow of every named one appended to labels; then both lists are drawn with font.
void DrawPrimitiveLabelSet(const CLandmarkSetDrawing& drawing, const CPrimitiveLabelRule& rule,
                           CTextureFont& font, std::vector<CLabelledVector>& labels);
