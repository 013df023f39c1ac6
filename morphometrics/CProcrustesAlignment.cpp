/*
 * Aligns specimens by repeated rigid fits to a weighted average that is itself recomputed from the
 * fitted landmarks. AlignInitial must run first, because ComputeOptimum takes its first average
 * from the aligned landmarks that it leaves, and AlignToOptimum then fits landmarks and vertices
 * to the final average. The phases share the caller's specimen array, which they update in place.
 * Failed fits are reported while the remaining specimens continue, whereas a false progress answer
 * ends a phase as cancelled.
 */
#include "morphometrics/CProcrustesAlignment.h"

#include "morphometrics/CSpecimenPoints.h"
#include "platform/RunPerSpecimen.h"

#include "project/CMeshData.h"

#include "toolbox/CProgressManager.h"

#include <cmath>
#include <cstdio>

namespace
{

constexpr int kMaxIterations = 10;
// Iterations count from 0, so the fifth is the earliest that can stop the loop.
constexpr int kFirstStoppingIteration = 4;
constexpr float kStopDistanceChange = 0.0001f;

std::string Format(const char* pattern, int a, int b = 0, int c = 0)
{
    // Longer text is cut to 159 characters. Arguments that the pattern does not use are ignored.
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

} // namespace

CProcrustesAlignment::CProcrustesAlignment(std::vector<CSpecimenAlignment>& work, int averaged,
                                           const std::vector<float>& weights,
                                           const CProgressManager& progress, const ReportFunction& report,
                                           bool slide, int threadCount)
    : m_work(work), m_averaged(averaged), m_weights(weights), m_progress(progress), m_report(report),
      m_slide(slide), m_threadCount(threadCount)
{
}

bool CProcrustesAlignment::FitOnto(int k, const CSimplePointSet& target)
{
    CSpecimenAlignment& s = m_work[static_cast<std::size_t>(k)];
    // After a failed fit the aligned landmarks keep their earlier values, and those still enter
    // the next average.
    if (!s.fit.Compute(s.source, target))
        return false;
    s.AlignLandmarks(m_slide);
    return true;
}

CProcrustesAlignment::Result CProcrustesAlignment::AlignInitial()
{
    // Requires at least one specimen. The first is the target, so it takes a default fit instead
    // of a computed one.
    CSpecimenAlignment& first = m_work[0];
    first.fit = CHornAlignment();
    first.AlignLandmarks(m_slide);
    bool failed = false;
    for (int k = 1; k < static_cast<int>(m_work.size()); ++k)
    {
        if (!FitOnto(k, first.source))
        {
            ReportMessage(m_report, Format("Horns setmapping failed: %d (LM %d | LM0 %d)", k,
                                           m_work[static_cast<std::size_t>(k)].source.GetCount(),
                                           first.source.GetCount()));
            failed = true;
        }
    }
    return failed ? Result::Failed : Result::Done;
}

CSimplePointSet CProcrustesAlignment::AverageAligned() const
{
    // Filled in specimen order so that entry k matches weight k.
    std::vector<const CSimplePointSet*> sets;
    for (int k = 0; k < m_averaged; ++k)
        sets.push_back(&m_work[static_cast<std::size_t>(k)].aligned);
    CSimplePointSet average;
    average.SetWeightedAverage(sets, m_weights);
    return average;
}

CProcrustesAlignment::Result CProcrustesAlignment::ComputeOptimum()
{
    if (!m_progress.SetText("Computing alignment optimum..."))
        return Result::Cancelled;
    bool failed = false;
    double previousChange = 0;
    CSimplePointSet previous;
    for (int i = 0; i < kMaxIterations; ++i)
    {
        if (!m_progress.SetProgress(i, kMaxIterations))
            return Result::Cancelled;
        if (i == 0)
            m_optimum = AverageAligned();
        // Kept before the average is replaced, to measure how far it moves. All specimens in an
        // iteration are fitted to the same optimum, so their order does not affect the fits.
        previous = m_optimum;
        for (int k = 0; k < static_cast<int>(m_work.size()); ++k)
        {
            // One failure marks the whole phase failed, even if that specimen fits in a later
            // iteration.
            if (!FitOnto(k, m_optimum))
            {
                ReportMessage(m_report, Format("Horns setmapping failed: %d (LM %d | W %d)", k,
                                               m_work[static_cast<std::size_t>(k)].source.GetCount(),
                                               m_optimum.GetCount()));
                failed = true;
            }
        }
        m_optimum = AverageAligned();
        const double change = m_optimum.GetSumOfDistances(previous);
        // Compares two successive movements, not the movement itself: 0.50000 followed by 0.49995
        // differs by 0.00005 and stops the loop, although the average is still moving.
        if (i >= kFirstStoppingIteration && std::fabs(previousChange - change) < kStopDistanceChange)
            break;
        previousChange = change;
    }
    if (!m_progress.SetProgress(kMaxIterations, kMaxIterations))
        return Result::Cancelled;
    return failed ? Result::Failed : Result::Done;
}

// May run on several threads at once, so it writes only to specimen k and to the message string
// passed for it, and merely reads the optimum.
void CProcrustesAlignment::AlignSpecimenToOptimum(int k, std::string& messages)
{
    CSpecimenAlignment& s = m_work[static_cast<std::size_t>(k)];
    s.fit.Compute(s.source, m_optimum);
    s.AlignLandmarks(m_slide);
    s.vertices.Clear();
    s.fit.Transform(*s.meshVertices, s.vertices);
    if (s.aligned.GetCount() != s.source.GetCount())
        messages += Format("Horn's transformation did not work on landmarks: %d", k) + "\n";
    if (s.vertices.GetCount() != s.meshVertices->GetCount())
        messages += Format("Horn's transformation did not work on points: %d", k) + "\n";
    // Curves and normals are needed only for sliding; otherwise they are left as they were.
    if (!m_slide)
        return;
    const auto& curves = s.specimen->GetPointSets().SlideCurves;
    s.alignedCurves.resize(curves.size());
    for (std::size_t c = 0; c < curves.size(); ++c)
        s.fit.TransformPoints(curves[c], s.alignedCurves[c]);
    // Landmarks without a matching tip keep this default normal.
    s.normals.assign(static_cast<std::size_t>(s.aligned.GetCount()), Toolbox::CVector<float>());
    for (int j = 0; j < s.aligned.GetCount() && j < s.alignedTips.GetCount(); ++j)
    {
        Toolbox::CVector<float> n = *s.alignedTips.GetPoint(j) - *s.aligned.GetPoint(j);
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A tip lying on its landmark has length 0 and stays undivided. An offset of (0, 3, 4) has
        // length 5 and becomes (0, 0.6, 0.8).
        if (length > 0 && std::isfinite(length))
            n /= length;
        s.normals[static_cast<std::size_t>(j)] = n;
    }
}

CProcrustesAlignment::Result CProcrustesAlignment::AlignToOptimum()
{
    if (!m_progress.SetText("Aligning mesh points to optimum weighted average..."))
        return Result::Cancelled;
    const int count = static_cast<int>(m_work.size());
    // One string per specimen lets the workers record messages without a lock; they are reported
    // afterwards in specimen order, even when the run was cancelled.
    std::vector<std::string> messages(static_cast<std::size_t>(count));
    const bool go = RunPerSpecimen(
        count, m_threadCount,
        [&](int k) { AlignSpecimenToOptimum(k, messages[static_cast<std::size_t>(k)]); },
        [&](int done) { return m_progress.SetProgress(done, count + 1); });
    for (const std::string& text : messages)
    {
        if (text.empty())
            continue;
        m_countMismatch = true;
        // Each message ends in a newline, so splitting at newlines loses no text.
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            ReportMessage(m_report, text.substr(start, end - start));
    }
    if (!go || !m_progress.SetProgress(count + 1, count + 1))
        return Result::Cancelled;
    return Result::Done;
}
