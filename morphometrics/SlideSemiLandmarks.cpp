#include "morphometrics/SlideSemiLandmarks.h"

#include "morphometrics/CSpecimenAlignment.h"
#include "morphometrics/CSpecimenPoints.h"
#include "morphometrics/SlidingRecordSets.h"

#include "project/CMeshData.h"

#include "toolbox/CSlidingSpec.h"
#include "toolbox/CThinPlateSpline.h"
#include "toolbox/DiagnosticsFile.h"
#include "toolbox/FindDuplicatePoints.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace
{

using Point = Toolbox::CPoint<float>;

// Appends text to the specimen's bending-energy file in the diagnostics folder, when one is named.
void AppendDiagnostic(int k, int step, const std::string& text)
{
    const auto path =
        Toolbox::DiagnosticsFile(std::to_string(k) + "_" + std::to_string(step) + "_bending_energy.txt");
    if (!path)
        return;
    std::ofstream file(*path, std::ios::app);
    file << text;
}

std::string ToText(float value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// Curve points slide along their curve: the direction from the sample before to the sample after the one
// nearest to the point.
void SetCurveTangents(CSpecimenAlignment& s)
{
    const auto& use = s.specimen->GetPointSets().UsePoints;
    for (std::size_t j = 0; j < use.size() && j < s.normals.size(); ++j)
    {
        const CUsePoint& u = use[j];
        if (!u.Slides || u.SlideCurve < 0 || u.Missing ||
            u.SlideCurve >= static_cast<int>(s.alignedCurves.size()))
            continue;
        const auto& curve = s.alignedCurves[static_cast<std::size_t>(u.SlideCurve)];
        const Point& p = *s.aligned.GetPoint(static_cast<int>(j));
        double best = 1e10;
        std::size_t nearest = 0;
        for (std::size_t i = 0; i < curve.size(); ++i)
        {
            const Toolbox::CVector<float> d = curve[i] - p;
            const double distance = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
            if (distance < best)
            {
                best = distance;
                nearest = i;
            }
        }
        if (curve.empty())
            continue;
        Toolbox::CVector<float> t =
            curve[std::min(nearest + 1, curve.size() - 1)] - curve[nearest ? nearest - 1 : 0];
        const float length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
        if (length > 0)
            t /= length;
        s.normals[j] = t;
    }
}

// The reason a slide is rejected, empty when it is kept. A slide that puts two landmarks in one place (a
// semi-landmark snapped onto the end of its curve, where a fixed landmark lies) is rejected: the spline of
// every later step would have no solution.
std::string JudgeSlide(bool slid, const CSlidingSpec& spec, const CSimplePointSet& landmarks, float before,
                       float after)
{
    if (!slid)
        return "Couldn't jiggle for some reason\n";
    for (int i : spec.slidIndices)
        if (spec.projectionFailed[static_cast<std::size_t>(i)] == 1)
            return "Bad reprojection\n";
    if (!FindDuplicatePoints(landmarks).empty())
        return "Two landmarks in one place\n";
    if (!(after <= before))
        return "Bending energy increase (" + ToText(after) + ")\n";
    return "";
}

// Takes a kept slide into the specimen's own frame: source landmarks and tips one unit along the updated
// normals.
void KeepSlide(CSpecimenAlignment& s, const CSimplePointSet& normals)
{
    s.fit.InverseTransform(s.aligned, s.source);
    CSimplePointSet alignedTips(s.aligned);
    for (int j = 0; j < alignedTips.GetCount() && j < normals.GetCount(); ++j)
    {
        const Point& n = *normals.GetPoint(j);
        if (!alignedTips.IsMissing(j))
            *alignedTips.GetPoint(j) += Toolbox::CVector<float>(n.x, n.y, n.z);
    }
    s.fit.InverseTransform(alignedTips, s.tips);
}

// The landmarks (marker 6) or directions (marker 3) of a diagnostic list.
std::vector<CSlidingPointRecord> Records(const CSimplePointSet& points, std::int32_t marker)
{
    std::vector<CSlidingPointRecord> records;
    for (int i = 0; i < points.GetCount(); ++i)
    {
        const Point& p = *points.GetPoint(i);
        records.push_back({p.x, p.y, p.z, marker});
    }
    return records;
}

std::vector<CSlidingPointRecord> Records(const std::vector<Toolbox::CVector<float>>& directions)
{
    std::vector<CSlidingPointRecord> records;
    for (const Toolbox::CVector<float>& d : directions)
        records.push_back({d.x, d.y, d.z, 3});
    return records;
}

// "S001 and C001-001" for the rows of the first repeat of repeats, "" for none.
std::string NameRepeat(const CSpecimenAlignment& s, const std::vector<std::pair<int, int>>& repeats)
{
    if (repeats.empty())
        return "";
    const auto name = [&](int row)
    {
        const auto& names = s.points->Names;
        return row < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(row)]
                                                    : "row " + std::to_string(row + 1);
    };
    return name(repeats.front().first) + " and " + name(repeats.front().second);
}

// Whether the reference lets the specimen's semi-landmarks slide: with two of its landmarks in one place
// its spline has no solution. The specimen is named when its own landmarks lie so.
bool CheckReference(const CSpecimenAlignment& s, const CSimplePointSet& optimum, const ReportFunction& report)
{
    if (FindDuplicatePoints(optimum).empty())
        return true;
    if (const std::string own = NameRepeat(s, FindDuplicatePoints(s.aligned)); !own.empty())
    {
        const std::string name = s.specimen->GetName();
        ReportMessage(report, "Semi-landmarks were not slid: the landmarks " + own + " lie in one place: " +
                                  (name.empty() ? s.specimen->GetLandmarks().GetModelName() : name));
    }
    return false;
}

} // namespace

float SlidingEnergy(const CSimplePointSet& optimum, const CSimplePointSet& configuration)
{
    CThinPlateSpline spline;
    if (!spline.Compute(optimum, configuration))
        return std::numeric_limits<float>::infinity();
    return spline.GetBendingEnergy();
}

bool IsSlideEnergyAccepted(const CSimplePointSet& optimum, const CSimplePointSet& before,
                           const CSimplePointSet& after)
{
    return SlidingEnergy(optimum, after) <= SlidingEnergy(optimum, before);
}

bool SlideSemiLandmarks(CSpecimenAlignment& s, const CSimplePointSet& optimum, int k, int step, int pass,
                        const ReportFunction& report)
{
    if (!CheckReference(s, optimum, report))
    {
        AppendDiagnostic(k, step, std::to_string(pass) + ": two landmarks of the reference in one place\n");
        return false;
    }
    SetCurveTangents(s);
    const CMeshBlend::CMeshData& specimen = *s.specimen;
    CSlidingSpec spec(optimum, s.aligned, s.normals, specimen.GetPointSets().UsePoints, s.alignedCurves,
                      s.fit, specimen.GetMeshSearch(), s.stepFactor, k, step, 0);
    // The record-set diagnostics cost a copy of the lists: only when they are written.
    const bool diagnostics = Toolbox::DiagnosticsFile("").has_value();
    if (diagnostics)
    {
        spec.diagnostics[CSlidingSpec::LandmarksBefore] = Records(s.aligned, 6);
        spec.diagnostics[CSlidingSpec::DirectionsBefore] = Records(s.normals);
    }
    const float before = SlidingEnergy(optimum, s.aligned);
    AppendDiagnostic(k, step, std::to_string(pass) + ": " + ToText(before) + " -> ");
    const CSimplePointSet kept(s.aligned);
    CThinPlateSpline spline;
    std::string caption;
    std::string message;
    const bool slid = spline.ComputeSliding(optimum, s.aligned, spec, caption, message);
    if (!message.empty())
        ReportMessage(report, message);
    const float after = SlidingEnergy(optimum, s.aligned);
    const std::string rejection = JudgeSlide(slid, spec, s.aligned, before, after);
    if (!rejection.empty())
    {
        AppendDiagnostic(k, step, rejection);
        s.aligned = kept;
        s.stepFactor /= 1.5f;
        return false;
    }
    CSimplePointSet normals;
    spec.CopyPoints(normals);
    if (diagnostics)
    {
        spec.diagnostics[CSlidingSpec::LandmarksAfter] = Records(s.aligned, 6);
        WriteSlidingDiagnostics(specimen.GetMesh(), s.vertices, spec, Records(normals, 3), k, step, pass);
    }
    KeepSlide(s, normals);
    AppendDiagnostic(k, step, ToText(after) + "\n");
    return true;
}
