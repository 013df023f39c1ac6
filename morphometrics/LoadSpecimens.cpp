/*
 * Turns stored back ends into specimens ready for alignment. LoadSpecimen takes one through a
 * fixed order: storage, mesh, principal frame, landmarks, and last the facing of the landmarks,
 * which needs both mesh and landmarks. LoadSpecimens repeats this over a list, collecting failures
 * instead of stopping at them, and stops early only when progress answers false.
 */
#include "morphometrics/LoadSpecimens.h"

#include "project/CMeshData.h"
#include "project/FaceLandmarksOutward.h"
#include "project/CMeshList.h"

#include "landmarks/CLandmarkReadError.h"

#include "toolbox/CProgressManager.h"
#include "toolbox/ComputePrincipalAxes.h"

namespace
{

// Stores centre, axes and extents in the specimen, computed from all vertices of its mesh, so the
// mesh must be loaded before.
void ComputeFrame(CMeshBlend::CMeshData& specimen)
{
    const CMesh& mesh = specimen.GetMesh();
    std::vector<Toolbox::CPoint<float>> points;
    points.reserve(static_cast<std::size_t>(mesh.GetVertexCount()));
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
        points.push_back(mesh.GetVertex(i));
    ComputePrincipalAxes(points, specimen.centre, specimen.axes[0], specimen.axes[1], specimen.axes[2],
                         specimen.extents);
}

// Gives a null source a name as well, so that messages can be built without a test at each place.
std::string SourceName(const CMeshBlend::CMeshInterface* source)
{
    return source ? source->GetName() : std::string("(not stored)");
}

} // namespace

bool LoadSpecimen(const CMeshBlend::CMeshInterface* source, CMeshBlend::CMeshData& specimen,
                  const ReportFunction& report)
{
    if (!source)
    {
        ReportMessage(report, "Could not open file: " + SourceName(source));
        return false;
    }
    // The specimen gets its own clone, and LoadMesh and ReadLandmarks below work from it; source
    // itself is only asked for its name and its missing landmarks.
    specimen.SetMeshInterface(source->Clone());
    // The mesh alone, its outside decided: the low-resolution mesh is not needed for an alignment.
    if (!specimen.LoadMesh())
    {
        ReportMessage(report, "Could not open file: " + source->GetName());
        return false;
    }
    ComputeFrame(specimen);
    bool newerVersion = false;
    if (!specimen.ReadLandmarks(newerVersion))
    {
        // A landmark file that is not there is named; one that is there could not be read.
        const std::string missing = source->DescribeMissingLandmarks();
        if (!missing.empty())
            ReportMessage(report, missing);
        else
        {
            ReportMessage(report, "There are no landmarks on: " + specimen.GetName());
            ReportMessage(report, CLandmarkReadError::GetText(newerVersion, false));
        }
        return false;
    }
    specimen.GetLandmarks().SetModelName(specimen.GetName());
    FaceLandmarksOutward(specimen);
    return true;
}

bool LoadSpecimens(const CMeshBlend::CMeshList& list, std::vector<CMeshBlend::CMeshData>& specimens,
                   const CProgressManager& progress, bool reportProgress, const ReportFunction& report)
{
    const int n = list.GetCount();
    specimens.clear();
    specimens.resize(static_cast<std::size_t>(n));
    if (reportProgress && !progress.SetText("Loading mesh files... (step 1 of 2)"))
        return false;
    bool ok = true;
    // A cancel leaves the loop at once: entries from i on stay empty although the vector already
    // has its full size, so specimens is of use only after true.
    for (int i = 0; i < n; ++i)
    {
        const CMeshBlend::CMeshInterface* source = list.Get(i);
        if (reportProgress)
        {
            if (!progress.SetProgress(i, n))
                return false;
            const std::string text = "Loading " + SourceName(source) + " ...";
            if (!progress.SetText(text.c_str()))
                return false;
        }
        // The call stands before "&& ok" on purpose: the other way round, one failure would
        // short-circuit the loading of all later entries. If entries 0 and 2 of three fail, both
        // are reported and ok ends false.
        ok = LoadSpecimen(source, specimens[static_cast<std::size_t>(i)], report) && ok;
    }
    if (reportProgress && !progress.SetProgress(n, n))
        return false;
    return ok;
}
