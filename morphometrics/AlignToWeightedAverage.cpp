/*
 * Fits the specimens' landmarks and vertices onto their weighted average and writes the fitted
 * positions back into the record they came from. The passes work on separate states in work, and
 * sets is written only after the last pass has succeeded, so every early return leaves it as it
 * was. Progress goes to a silent manager, and the fits are given a thread count of 1.
 */
#include "morphometrics/AlignToWeightedAverage.h"

#include "morphometrics/AlignPointSets.h"
#include "morphometrics/CLandmarkPointSets.h"
#include "morphometrics/CProcrustesAlignment.h"
#include "morphometrics/SlideSemiLandmarks.h"

#include "project/CMeshData.h"

#include "toolbox/CProgressManager.h"

bool AlignToWeightedAverage(const std::vector<CMeshBlend::CMeshData>& specimens,
                            const std::vector<float>& weights, CLandmarkPointSets& sets,
                            const ReportFunction& report, bool slide)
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
        work.emplace_back(specimens[k], sets.PointSets[k], sets.MeshVertices[k], slide);
    const CProgressManager silent;
    CProcrustesAlignment procrustes(work, static_cast<int>(n), weights, silent, report, slide, 1);
    // With slide, the semi-landmarks slide between the passes as in AlignPointSets.
    const int passes = slide ? kSlidingPasses : 1;
    for (int pass = 0; pass < passes; ++pass)
    {
        if (procrustes.AlignInitial() != CProcrustesAlignment::Result::Done)
        {
            ReportMessage(report, "something wrong");
            return false;
        }
        bool ok = procrustes.ComputeOptimum() == CProcrustesAlignment::Result::Done;
        // Done is tested before ok, so the fit onto the optimum is run even when computing the
        // optimum did not end in Done.
        ok = procrustes.AlignToOptimum() == CProcrustesAlignment::Result::Done && ok;
        // A count mismatch is asked for separately, because no warp follows here that would
        // compare the counts.
        if (!ok || procrustes.HadCountMismatch())
            return false;
        // With slide this holds after passes 0 and 1 of 3; without it the single pass 0 is the
        // last, so nothing slides.
        if (pass < passes - 1)
            for (std::size_t k = 0; k < n; ++k)
                SlideSemiLandmarks(work[k], procrustes.GetOptimum(), static_cast<int>(k), 0, pass, report);
    }
    for (std::size_t k = 0; k < n; ++k)
    {
        sets.PointSets[k].Points = work[k].aligned;
        sets.MeshVertices[k] = work[k].vertices;
    }
    return true;
}
