/*
 * Turns the orientation outcome held by a specimen into report messages, where an empty text from
 * OrientationRefusal or OrientationNote means there is nothing to say. SayOrientation handles
 * refusal and note together, while RefuseUnknownInsides and SayTurns split them into two passes
 * over the list.
 */
#include "morphometrics/SayOrientations.h"

#include "project/CMeshData.h"

#include "toolbox/OrientationWords.h"

bool SayOrientation(const CMeshBlend::CMeshData& specimen, const std::string& when, const std::string& again,
                    const ReportFunction& report)
{
    const CTriangleOrientation& outcome = specimen.GetOrientation();
    const std::string refusal = OrientationRefusal(outcome, specimen.GetName(), again);
    // The refusal is tested first, so a refused specimen gets no note about turned triangles.
    if (!refusal.empty())
    {
        ReportMessage(report, refusal);
        return false;
    }
    const std::string note = OrientationNote(outcome, specimen.GetName(), when);
    if (!note.empty())
        ReportMessage(report, note);
    return true;
}

bool SayOrientations(const std::vector<CMeshBlend::CMeshData>& specimens, const std::string& when,
                     const std::string& again, const ReportFunction& report)
{
    // Stops at the first refusal, by which time the notes of the specimens before it have already
    // been reported.
    for (const CMeshBlend::CMeshData& specimen : specimens)
        if (!SayOrientation(specimen, when, again, report))
            return false;
    return true;
}

bool RefuseUnknownInsides(const std::vector<CMeshBlend::CMeshData>& specimens, const std::string& again,
                          const ReportFunction& report)
{
    for (const CMeshBlend::CMeshData& specimen : specimens)
        if (const std::string refusal =
                OrientationRefusal(specimen.GetOrientation(), specimen.GetName(), again);
            !refusal.empty())
        {
            ReportMessage(report, refusal);
            return false;
        }
    return true;
}

void SayTurns(const std::vector<CMeshBlend::CMeshData>& specimens, const std::string& when,
              const ReportFunction& report)
{
    // Refusals are not looked at here, so RefuseUnknownInsides has to run first where an unknown
    // inside must stop the command.
    for (const CMeshBlend::CMeshData& specimen : specimens)
        if (const std::string note = OrientationNote(specimen.GetOrientation(), specimen.GetName(), when);
            !note.empty())
            ReportMessage(report, note);
}
