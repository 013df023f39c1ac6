/*
 * Normalises specimens in three stages that must run in this order: scale each to the first list
 * specimen, fit one rigid transform to that specimen's scaled landmark points, then apply it to
 * all of them. The optional extra specimen joins the list's as one more entry, so the same loops
 * serve both while its results go to its own record. With slide, a last stage writes the
 * normalised vertices back into the meshes.
 */
#include "morphometrics/NormaliseLandmarkPointSets.h"

#include "morphometrics/SpecimenName.h"

#include "project/CMeshData.h"

#include "toolbox/CHornAlignment.h"
#include "toolbox/CMeshPointSet.h"

#include <cmath>

namespace
{

using CMeshBlend::CMeshData;
using Point = Toolbox::CPoint<float>;

// The entries of specimen j: the list's in the record, the extra's in entry 0 of the extra record.
struct CSpecimenEntry
{
    // Both pointers are borrowed, so the mesh vector must not be resized while entries exist. The
    // accessors look the element up by index at each call.
    CMeshData* specimen;
    CLandmarkPointSets* record;
    std::size_t index;

    CSpecimenPoints& Points() const { return record->PointSets[index]; }
    CSimplePointSet& Vertices() const { return record->MeshVertices[index]; }
};

// List specimens come first, so entry 0 is the atlas whenever meshes is not empty; the extra one
// comes last.
std::vector<CSpecimenEntry> ListEntries(std::vector<CMeshData>& meshes, CMeshData* extra,
                                        CLandmarkPointSets& sets, CLandmarkPointSets* extraSets)
{
    std::vector<CSpecimenEntry> entries;
    for (std::size_t j = 0; j < meshes.size(); ++j)
        entries.push_back({&meshes[j], &sets, j});
    if (extra)
        entries.push_back({extra, extraSets, 0});
    return entries;
}

// The eight corners of a box in the order (min, min, min), (max, min, min), (max, max, min),
// (min, max, min), then the same with max on the third axis; corner(a1, a2, a3) places one.
template <typename Corner> CSimplePointSet BoxCorners(const std::array<float, 6>& box, Corner corner)
{
    // Each digit picks the min (0) or max (1) of its axis from a box stored as min, max per axis:
    // {1, 1, 0} reads box[1], box[3] and box[4], that is max, max, min.
    static const int kPattern[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                       {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    CSimplePointSet set;
    for (const auto& p : kPattern)
        set.AddPoint(corner(box[p[0]], box[2 + p[1]], box[4 + p[2]]), false, 0);
    return set;
}

// The rigid transform that carries the principal-axes box of the atlas's landmark points onto their
// axis-aligned bounding box; the identity when the points give no box.
CHornAlignment FitAtlasFrame(const CSimplePointSet& atlasPoints)
{
    std::array<float, 6> bounds{};
    atlasPoints.GetBounds(bounds);
    Point centre;
    Toolbox::CVector<float> e1, e2, e3;
    std::array<float, 6> extents{};
    atlasPoints.ComputePrincipalAxes(centre, e1, e2, e3, extents);
    const CSimplePointSet boxSet =
        BoxCorners(bounds, [](float x, float y, float z) { return Point(x, y, z); });
    // The same pattern builds both sets, so corner n here corresponds to corner n of boxSet, which
    // the fit depends on. A corner is a1 e1 + a2 e2 + a3 e3 with no centre added: the extents act
    // as coordinates along the axes from the origin.
    const CSimplePointSet axesSet =
        BoxCorners(extents,
                   [&](float a1, float a2, float a3)
                   {
                       return Point(a1 * e1.x + a2 * e2.x + a3 * e3.x, a1 * e1.y + a2 * e2.y + a3 * e3.y,
                                    a1 * e1.z + a2 * e2.z + a3 * e3.z);
                   });
    CHornAlignment fit;
    fit.Compute(axesSet, boxSet);
    return fit;
}

// Scales every specimen to the atlas's vertex spread; false (nothing changed) for a mesh without vertices
// or extent.
bool ScaleToAtlas(const std::vector<CSpecimenEntry>& entries, bool slide, const ReportFunction& report)
{
    std::vector<float> spreads(entries.size());
    std::vector<Point> centroids(entries.size());
    // Every mesh is checked before any is scaled, so a bad specimen late in the list cannot leave
    // earlier ones resized. Until then only the vertex copies are written.
    for (std::size_t j = 0; j < entries.size(); ++j)
    {
        CMesh& mesh = entries[j].specimen->GetMesh();
        const std::string name = SpecimenName(*entries[j].specimen);
        if (mesh.GetVertexCount() == 0)
        {
            ReportMessage(report, "The mesh of [" + name + "] has no vertices.");
            return false;
        }
        CMeshPointSet(mesh).CopyTo(entries[j].Vertices());
        entries[j].Vertices().GetCentroidAndSpread(spreads[j], centroids[j]);
        // Written as a negated comparison so that a NaN spread is refused too.
        if (!(spreads[j] > 0) || !std::isfinite(spreads[j]))
        {
            ReportMessage(report, "The mesh of [" + name + "] has no extent.");
            return false;
        }
    }
    // Slots are appended in entry order but written by index below, so InverseScales must be empty
    // on entry for the two to agree.
    for (const CSpecimenEntry& entry : entries)
        entry.record->InverseScales.push_back(1.0f);
    for (std::size_t j = 0; j < entries.size(); ++j)
    {
        // The spread grows with the square of size, hence the root: an atlas spread of 400 against
        // 100 gives s = 2 and an inverse scale of 0.5. The atlas itself gets 1.
        const float s = std::sqrt(spreads[0] / spreads[j]);
        // Landmarks, vertices and slide curves share one centre, the vertex centroid, so they keep
        // their places relative to each other.
        entries[j].Points().Points.ScaleAbout(s, centroids[j]);
        entries[j].Vertices().ScaleAbout(s, centroids[j]);
        entries[j].record->InverseScales[entries[j].index] = 1.0f / s;
        if (slide)
            entries[j].specimen->GetPointSets().Scale(s, centroids[j]);
    }
    return true;
}

// Moves one specimen by the atlas frame's transform; with slide its normals turn along.
void MoveSpecimen(const CSpecimenEntry& entry, const CHornAlignment& fit, bool slide)
{
    CSpecimenPoints& points = entry.Points();
    CSimplePointSet tips;
    if (slide)
    {
        // The transform acts on positions, so a normal is carried as the tip p + n and recovered
        // as moved tip minus moved point. The translation cancels and only the turn remains:
        // shifting p = (1, 0, 0) and its tip (1, 0, 1) alike still gives (0, 0, 1). The tips must
        // be taken before the points move.
        tips = points.Points;
        for (int i = 0; i < tips.GetCount() && i < points.Normals.GetCount(); ++i)
            if (!tips.IsMissing(i))
            {
                const Point& n = *points.Normals.GetPoint(i);
                *tips.GetPoint(i) += Toolbox::CVector<float>(n.x, n.y, n.z);
            }
        fit.Transform(tips, tips);
        entry.specimen->GetPointSets().Transform(fit);
    }
    fit.Transform(points.Points, points.Points);
    fit.Transform(entry.Vertices(), entry.Vertices());
    if (slide)
    {
        for (int i = 0; i < tips.GetCount() && i < points.Normals.GetCount(); ++i)
        {
            const Point& tip = *tips.GetPoint(i);
            const Point& p = *points.Points.GetPoint(i);
            // A missing point had no tip built from its normal, so its stored normal is left
            // alone.
            if (!points.Points.IsMissing(i))
                points.Normals.SetPoint(i, Point(tip.x - p.x, tip.y - p.y, tip.z - p.z));
        }
    }
}

} // namespace

bool NormaliseLandmarkPointSets(std::vector<CMeshData>& meshes, CMeshData* extra, CLandmarkPointSets& sets,
                                CLandmarkPointSets* extraSets, bool slide, bool go,
                                const ReportFunction& report)
{
    // The entries index PointSets by mesh number, and PointSets[0] is read for the frame, so the
    // counts must match and not be zero.
    if (meshes.empty() || sets.PointSets.size() != meshes.size())
        return false;
    sets.MeshVertices.resize(meshes.size());
    // An extra specimen needs a record of its own: extraSets must not be null when extra is given.
    if (extra)
        extraSets->MeshVertices.resize(1);
    const std::vector<CSpecimenEntry> entries = ListEntries(meshes, extra, sets, extraSets);
    if (go && !ScaleToAtlas(entries, slide, report))
        return false;
    // Fitted once, after scaling and before anything moves: moving the atlas would change the
    // boxes, and all specimens must share the same transform.
    const CHornAlignment fit = FitAtlasFrame(sets.PointSets[0].Points);
    for (const CSpecimenEntry& entry : entries)
    {
        MoveSpecimen(entry, fit, slide);
        Point centroid;
        // Taken after the move, so the centroid describes the normalised position. It is appended,
        // in entry order.
        entry.record->Centroids.push_back(entry.Vertices().GetCentroid(centroid));
    }
    if (slide)
    {
        for (const CSpecimenEntry& entry : entries)
        {
            CMesh& mesh = entry.specimen->GetMesh();
            // The second bound matters when go is false: no vertices were copied then, and a mesh
            // whose copy is empty keeps its own.
            for (int i = 0; i < mesh.GetVertexCount() && i < entry.Vertices().GetCount(); ++i)
                mesh.GetVertex(i) = *entry.Vertices().GetPoint(i);
            // Rebuilt last, since the search has to reflect the vertices just written.
            entry.specimen->GetMeshSearch().Build(mesh);
        }
    }
    return true;
}
