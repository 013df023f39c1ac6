// CLandmarkData: the specimen check report.

#include "landmarks/CLandmarkData.h"

#include <cstdio>
#include <map>

namespace
{
// Text beyond 159 characters is cut off. The arguments go straight to snprintf, so they must match
// the format's conversions in type and number.
template <typename... Args> std::string Format(const char* format, Args... args)
{
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}
} // namespace

// Rebuilds the report only when m_revision differs from the one last reported, so a change that
// leaves the revision alone does not show. With nothing to report the text is empty.
const std::string& CLandmarkData::CheckSpecimen()
{
    if (m_checkReportRevision == m_revision)
        return m_checkReport;
    m_checkReport.clear();

    // Primitives still carrying the selection a transfer from an atlas left on them.
    int untouched = 0;
    auto count = [&untouched](const CLandmarkElement& e, bool missing)
    {
        // CarryUnpairedPrimitives() selects what it adds, so the count falls as those primitives
        // are deselected; one with a missing point is left out.
        if (e.IsComplete() && !missing && e.IsSelected())
            ++untouched;
    };
    for (int i = 0; i < GetNumberOfSinglePoints(); ++i)
        count(m_singlePoints[static_cast<std::size_t>(i)], IsSinglePointMissing(i));
    for (int i = 0; i < GetNumberOfCurves(); ++i)
        count(m_curves[static_cast<std::size_t>(i)], CurveHasMissingPoint(i));
    for (int i = 0; i < GetNumberOfPatches(); ++i)
        count(m_patches[static_cast<std::size_t>(i)], PatchHasMissingPoint(i));
    for (int i = 0; i < GetNumberOfFlexiblePatches(); ++i)
        count(m_flexiblePatches[static_cast<std::size_t>(i)], FlexiblePatchHasMissingPoint(i));
    std::string warnings;
    if (untouched > 0)
        warnings = Format("\t%d) There are %d \"untouched\" primitives\r\n", 1, untouched);

    std::string errors;
    int errorNumber = 1;
    // Maps a point index to the first single point on it. With s0, s3 and s5 on one point, the
    // errors pair s0 with s3, then s0 with s5. Equal positions under different indices are not
    // reported.
    std::map<int, int> singleOnPoint;
    for (int i = 0; i < GetNumberOfSinglePoints(); ++i)
    {
        const CSingleLandmarkPoint& single = m_singlePoints[static_cast<std::size_t>(i)];
        if (!single.IsComplete())
            continue;
        const auto [entry, inserted] = singleOnPoint.emplace(single.GetPointIndex(), i);
        if (!inserted)
            errors +=
                Format("\t%d) Single points s%d and s%d are coincident\r\n", errorNumber++, entry->second, i);
    }

    if (!errors.empty())
        m_checkReport += "Error(s) with specimen:\r\n" + errors + "\r\n";
    if (!warnings.empty())
        m_checkReport += "Warning(s) for specimen:\r\n" + warnings;
    m_checkReportRevision = m_revision;
    return m_checkReport;
}
