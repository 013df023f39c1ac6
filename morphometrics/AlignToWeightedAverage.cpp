#include "morphometrics/AlignToWeightedAverage.h"

#include "morphometrics/CLandmarkPointSets.h"
#include "morphometrics/CProcrustesAlignment.h"

#include "project/CMeshData.h"

#include "toolbox/CProgressManager.h"

bool AlignToWeightedAverage(const std::vector<CMeshBlend::CMeshData>& specimens,
                            const std::vector<float>& weights, CLandmarkPointSets& sets,
                            const ReportFunction& report)
{
    const std::size_t n = specimens.size();
    if (n == 0 || weights.size() != n || sets.PointSets.size() != n || sets.MeshVertices.size() != n)
    {
        ReportMessage(report, "The alignment needs one weight and one point set per specimen.");
        return false;
    }
    std::vector<CSpecimenAlignment> work;
    work.reserve(n);
    for (std::size_t k = 0; k < n; ++k)
        work.emplace_back(specimens[k], sets.PointSets[k], sets.MeshVertices[k], false);
    const CProgressManager silent;
    CProcrustesAlignment procrustes(work, static_cast<int>(n), weights, silent, report, false, 1);
    if (procrustes.AlignInitial() != CProcrustesAlignment::Result::Done)
    {
        ReportMessage(report, "something wrong");
        return false;
    }
    bool ok = procrustes.ComputeOptimum() == CProcrustesAlignment::Result::Done;
    ok = procrustes.AlignToOptimum() == CProcrustesAlignment::Result::Done && ok;
    if (!ok || procrustes.HadCountMismatch())
        return false;
    for (std::size_t k = 0; k < n; ++k)
    {
        sets.PointSets[k].Points = work[k].aligned;
        sets.MeshVertices[k] = work[k].vertices;
    }
    return true;
}
