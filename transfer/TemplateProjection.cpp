/*
 * Normalises, aligns and warps meshes, and runs the whole projection of a template onto a target.
 * The mesh helpers move vertices through a CMeshPointSet view, so the mesh itself changes, and
 * recompute the vertex normals afterwards. ProjectTemplate checks both meshes, splits the
 * template's landmarks into named pairs and the rest, lets the engine deform the template in the
 * target's normalised frame, and finally maps the mesh and landmarks back to the target's place
 * and size.
 */
#include "transfer/TemplateProjection.h"

#include "transfer/TransferEngineData.h"

#include "toolbox/CHornAlignment.h"
#include "toolbox/CMeshPointSet.h"
#include "toolbox/CThinPlateSpline.h"

#include <cmath>

namespace
{

CSimplePointSet PointSet(const std::vector<Toolbox::CPoint<float>>& points)
{
    CSimplePointSet set;
    for (const auto& p : points)
        set.AddPoint(p, false, 0);
    return set;
}

} // namespace

bool NormaliseMesh(CMesh& mesh)
{
    CMeshPointSet view(mesh);
    if (view.GetCount() == 0)
        return false;
    float spread = 0;
    Toolbox::CPoint<float> centre;
    view.GetCentroidAndSpread(spread, centre);
    // The negated comparison also refuses a NaN spread, before its root is used as a divisor.
    if (!(spread > 0) || !std::isfinite(spread))
        return false;
    // Scaling by 1 / sqrt(spread) divides squared distances by spread: with a spread of 4 the
    // distances halve and their mean square becomes 1.
    view.ScaleAbout(1.0f / std::sqrt(spread), centre);
    mesh.ComputeVertexNormals();
    return true;
}

bool AlignMeshRigidly(CMesh& a, const CMesh& b)
{
    if (a.GetVertexCount() != b.GetVertexCount())
        return false;
    const CSimplePointSet source = PointSet(a.GetVertices());
    const CSimplePointSet target = PointSet(b.GetVertices());
    CHornAlignment horn;
    if (!horn.Compute(source, target))
        return false;
    CMeshPointSet view(a);
    // Transforms in place: the view is both input and output, so a's own vertices move.
    horn.Transform(view, view);
    a.ComputeVertexNormals();
    return true;
}

bool WarpMeshByThinPlateSpline(CMesh& mesh, const std::vector<Toolbox::CPoint<float>>& source,
                               const std::vector<Toolbox::CPoint<float>>& target)
{
    CSimplePointSet s = PointSet(source);
    const CSimplePointSet t = PointSet(target);
    CMeshPointSet view(mesh);
    CHornAlignment horn;
    // The source points must follow the mesh through the same rigid motion, because the spline is
    // fitted from their aligned places. When the fit fails neither moves, and the spline starts
    // from the original positions.
    if (horn.Compute(s, t))
    {
        horn.Transform(view, view);
        horn.Transform(s, s);
    }
    CThinPlateSpline spline;
    bool warped = spline.Compute(s, t);
    if (warped)
    {
        CSimplePointSet moved;
        spline.Transform(view, moved);
        // Positions are copied back by index, so the result counts only if it has one point per
        // vertex.
        warped = moved.GetCount() == mesh.GetVertexCount();
        for (int i = 0; warped && i < moved.GetCount(); ++i)
            mesh.GetVertex(i) = *moved.GetPoint(i);
    }
    // Needed even without a warp, since the rigid step may already have turned the mesh.
    mesh.ComputeVertexNormals();
    return warped;
}

ProjectionOutcome ProjectTemplate(const CMesh& templateMesh,
                                  const std::vector<TransferLandmark>& templateLandmarks, CMesh& targetMesh,
                                  const std::vector<TransferLandmark>& targetLandmarks,
                                  const std::vector<std::string>& meshNames,
                                  const CDeformationEngine::Progress& progress)
{
    ProjectionOutcome outcome;
    // The template is checked first, and only its problem gets a prefix. The cast gives both list
    // entries the same pointer type.
    for (const CMesh* mesh : {&templateMesh, static_cast<const CMesh*>(&targetMesh)})
    {
        const std::string problem = CheckTransferMesh(*mesh);
        if (!problem.empty())
        {
            outcome.status = TransferOutcome::Status::Refused;
            outcome.why = (mesh == &templateMesh ? "template: " : "") + problem;
            return outcome;
        }
    }
    std::vector<std::pair<int, int>> matched;
    std::vector<int> unmatched;
    MatchLandmarksByName(templateLandmarks, targetLandmarks, matched, unmatched);
    TransferEngineData::Points templateControl, targetControl, transfer;
    for (const auto& [i, j] : matched)
    {
        templateControl.push_back(templateLandmarks[i].position);
        targetControl.push_back(targetLandmarks[j].position);
    }
    // Template landmarks without a partner do not steer the fit; they go in as points to be
    // transferred.
    for (const int i : unmatched)
        transfer.push_back(templateLandmarks[i].position);
    TransferEngineData data(templateMesh, targetMesh, templateControl, targetControl, transfer, meshNames);
    const CDeformationEngine engine(data, 6, std::string(), progress);
    if (!engine.Succeeded())
    {
        outcome.status =
            engine.WasCancelled() ? TransferOutcome::Status::Cancelled : TransferOutcome::Status::Failed;
        outcome.why = engine.WasCancelled() ? "cancelled" : engine.GetError();
        return outcome;
    }
    data.GetTemplateMeshAndLandmarks(outcome.mesh, outcome.landmarks);
    outcome.notes = DescribeUnusedTargetLandmarks(targetLandmarks, matched);
    const std::string passes = data.report.Describe();
    // The separator is added only when both parts have text.
    outcome.notes += (outcome.notes.empty() || passes.empty() ? "" : "; ") + passes;
    // Back from the normalised frame into the target's, so the model lies over its target.
    const float s = std::sqrt(data.targetSpread);
    const Toolbox::CPoint<float>& c = data.targetCentroid;
    // Undoes the scaling by 1 / s about the centroid: with s = 3 and c.x = 10, an x of 11 goes
    // back to 10 + 3 * 1 = 13.
    auto back = [&](const Toolbox::CPoint<float>& p)
    { return Toolbox::CPoint<float>(c.x + s * (p.x - c.x), c.y + s * (p.y - c.y), c.z + s * (p.z - c.z)); };
    for (int i = 0; i < outcome.mesh.GetVertexCount(); ++i)
        outcome.mesh.GetVertex(i) = back(outcome.mesh.GetVertex(i));
    outcome.mesh.ComputeVertexNormals();
    for (auto& p : outcome.landmarks)
        p = back(p);
    outcome.status = TransferOutcome::Status::Done;
    return outcome;
}
