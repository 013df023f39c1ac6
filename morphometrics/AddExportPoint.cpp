/*
 * Appends one landmark point to an export set, keeping Points, Normals and Names parallel: a point
 * that passes the checks adds one entry to each. The shared added set stops a second export of the
 * same atlas point.
 */
#include "morphometrics/AddExportPoint.h"

#include "morphometrics/CSpecimenPoints.h"

#include "landmarks/CLandmarkData.h"

void AddExportPoint(int own, int atlasIndex, const CLandmarkData& data, CSpecimenPoints& target,
                    const std::set<int>& allowed, std::set<int>& added, const std::string& label)
{
    if (own < 0 || own >= data.GetNumberOfPoints() || atlasIndex < 0 || !allowed.count(atlasIndex) ||
        added.count(atlasIndex))
        return;
    const CLandmarkPoint& point = data.GetPoint(own);
    const std::uint8_t symmetry = point.missingSymmetry ? 1 : 0;
    if (point.missing)
    {
        const Toolbox::CPoint<float> placeholder(9999, 9999, 9999);
        target.Points.AddPoint(placeholder, true, symmetry);
        target.Normals.AddPoint(placeholder, true, symmetry);
    }
    else
    {
        const Toolbox::CVector<float>& n = point.normal;
        target.Points.AddPoint(point.position, false, symmetry);
        target.Normals.AddPoint(Toolbox::CPoint<float>(n.x, n.y, n.z), false, symmetry);
    }
    // Atlas indices count from 0 and names from 1: index 0 with label "a" becomes "1a".
    target.Names.push_back(std::to_string(atlasIndex + 1) + label);
    added.insert(atlasIndex);
}
