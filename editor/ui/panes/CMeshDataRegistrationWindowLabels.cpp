// The primitive labels of a mesh pane: a short label ("s1", "c2", ...) on a small arrow off the surface
// for every shown primitive, and a longer arrow with the name of every named one.
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"

#include "editor/DisplayFlags.h"
#include "frame/CLabelledVector.h"
#include "frame/RenderLabelledVectors.h"
#include "landmarks/CLandmarkData.h"
#include "project/CMeshData.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

namespace
{
struct CLabelUnits
{
    float shortUnit;
    float nameUnit;
};

// Appends the short label of anchor point p (and the name arrow when name is set).
void AddLabels(const CLandmarkData& data, int p, float k, const char* format, int number,
               const std::string& name, const CLabelUnits& units, std::vector<CLabelledVector>& shortLabels,
               std::vector<CLabelledVector>& shared)
{
    if (p < 0 || p >= data.GetNumberOfPoints())
        return;
    const CLandmarkPoint& point = data.GetPoint(p);
    Toolbox::CVector<float> n = point.normal;
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0.0f)
        n = n * (1.0f / length);
    const Toolbox::CVector<float> d = n * (k * units.shortUnit);
    char text[32];
    std::snprintf(text, sizeof text, format, number);
    CLabelledVector label;
    label.position = point.position + d * 10.0f;
    label.direction = d * -9.0f;
    label.label = text;
    shortLabels.push_back(label);
    if (name.empty())
        return;
    const Toolbox::CVector<float> D = n * (80.0f * units.shortUnit);
    CLabelledVector named;
    named.position = point.position + D * 2.0f;
    named.direction = D * -1.0f;
    named.label = name;
    shared.push_back(named);
}
} // namespace

void CMeshDataRegistrationWindow::DrawPrimitiveLabels(std::vector<CLabelledVector>& labels)
{
    if (!HasSpecimen())
        return;
    const std::uint32_t flags = GetDisplayFlags();
    const CLandmarkData& data = m_meshData->GetLandmarks();
    const float f = DisplayFlags::GetLabelScale(flags);
    const float g = GetGlyphSize();
    const CLabelUnits units{2 * f * g / 10, 2 * f * g / 5};
    std::vector<CLabelledVector> shortLabels;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (int i = 0; i < data.GetNumberOfSinglePoints(); ++i)
    {
        const CSingleLandmarkPoint& single = data.GetSinglePoint(i);
        if (single.IsComplete() && (!data.IsSinglePointMissing(i) || data.IsSinglePointSelectedMissing(i)))
            AddLabels(data, single.GetPointIndex(), 5 * 0.6f, "s%d", i + 1, single.GetName(), units,
                      shortLabels, labels);
    }
    for (int i = 0; i < data.GetNumberOfCurves(); ++i)
    {
        const CCurve& curve = data.GetCurve(i);
        if (curve.IsComplete() && (!data.CurveHasMissingPoint(i) || data.CurveHasSelectedMissingPoint(i)))
            AddLabels(data, curve.GetPointIndex(1), 5 * 1.5f, "c%d", i + 1, curve.GetName(), units,
                      shortLabels, labels);
    }
    for (int i = 0; i < data.GetNumberOfPatches(); ++i)
    {
        const CPatch& patch = data.GetPatch(i);
        if (patch.IsComplete() && (!data.PatchHasMissingPoint(i) || data.PatchHasSelectedMissingPoint(i)))
            AddLabels(data, patch.GetOrientedPointIndices(false, 0)[4], 5 * 1.5f, "p%d", i + 1,
                      patch.GetName(), units, shortLabels, labels);
    }
    for (int i = 0; i < data.GetNumberOfFlexiblePatches(); ++i)
    {
        const CFlexiblePatch& patch = data.GetFlexiblePatch(i);
        if (patch.IsComplete() &&
            (!data.FlexiblePatchHasMissingPoint(i) || data.FlexiblePatchHasSelectedMissingPoint(i)))
            AddLabels(data, patch.GetPointIndex(patch.GetRows() / 2, patch.GetColumns() / 2), 5.0f, "f%d",
                      i + 1, patch.GetName(), units, shortLabels, labels);
    }
    const bool wire = (flags & DisplayFlags::kWire) != 0;
    if (!shortLabels.empty())
        RenderLabelledVectors(shortLabels, units.shortUnit, GetLabelFont(), wire);
    if (!labels.empty())
        RenderLabelledVectors(labels, units.nameUnit, GetLabelFont(), wire);
    glPopAttrib();
}
