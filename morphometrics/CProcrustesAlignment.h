#pragma once

#include "morphometrics/CSpecimenAlignment.h"
#include "morphometrics/ReportFunction.h"

#include "toolbox/CSimplePointSet.h"

#include <vector>

class CProgressManager;

// The generalized Procrustes loop of one alignment pass over prepared specimens: rigid fits (Horn) of every
// specimen's source landmarks onto the first specimen, then up to 10 iterations towards the weighted
// average of the aligned landmarks (the optimum), then a final fit of landmarks and vertices onto it.
// The first `averaged` specimens enter the average; any after them (an extra specimen) are only aligned.
// Every fit starts from the source landmarks.
class CProcrustesAlignment
{
public:
    enum class Result
    {
        Done,
        Failed,
        Cancelled
    };

    // Borrows everything. weights - one per averaged specimen; threadCount - threads for the final fits.
    CProcrustesAlignment(std::vector<CSpecimenAlignment>& work, int averaged,
                         const std::vector<float>& weights, const CProgressManager& progress,
                         const ReportFunction& report, bool slide, int threadCount);

    // Fits every specimen onto the first. Failed (after every specimen was tried, each failure reported as
    // "Horns setmapping failed: k (LM count | LM0 count)") when a fit fails.
    Result AlignInitial();
    // The Procrustes iterations ("Computing alignment optimum...", steps i of 10). Failed after the loop when
    // a fit failed ("Horns setmapping failed: k (LM count | W count)"); Cancelled on a false progress answer.
    Result ComputeOptimum();
    // Fits landmarks, vertices and (sliding) tips and slide curves onto the optimum ("Aligning mesh points
    // to optimum weighted average..."); count changes are reported and noted (HadCountMismatch), not failed.
    // With sliding, also sets each specimen's normals to the unit vectors from landmark to tip.
    Result AlignToOptimum();

    const CSimplePointSet& GetOptimum() const { return m_optimum; }
    bool HadCountMismatch() const { return m_countMismatch; }

private:
    // The weighted average of the averaged specimens' aligned landmarks.
    CSimplePointSet AverageAligned() const;
    // Fits specimen k's source onto target and aligns it; false when the fit failed.
    bool FitOnto(int k, const CSimplePointSet& target);
    void AlignSpecimenToOptimum(int k, std::string& messages);

    std::vector<CSpecimenAlignment>& m_work;
    int m_averaged;
    const std::vector<float>& m_weights;
    const CProgressManager& m_progress;
    const ReportFunction& m_report;
    bool m_slide;
    int m_threadCount;
    CSimplePointSet m_optimum;
    bool m_countMismatch = false;
};
