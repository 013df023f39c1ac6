#include "editor/BasePlaneToolWords.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CountBasePlaneCorners.h"

namespace
{
const char* const kGesture = "Shift+drag a numbered corner of the plane onto a landmark point";

std::string Corner(int corner)
{
    return "Corner " + std::to_string(corner + 1);
}

std::string SetOfFour(int set)
{
    return set == 1 ? "1 of its 4 corners is set" : std::to_string(set) + " of its 4 corners are set";
}
} // namespace

std::string DescribeBasePlaneTool(const CLandmarkData& data)
{
    std::string text = "Define transverse (axial) plane: " + std::string(kGesture) +
                       " to place that corner there; the plane is complete when its 4 corners lie on 4 "
                       "different landmarks (" + SetOfFour(CountBasePlaneCorners(data)) + ").";
    if (data.GetNumberOfPoints() < 4)
        text += " First place at least 4 landmark points: Add single point, then Shift+click the surface.";
    return text;
}

std::string DescribeMissedCorner()
{
    return "No corner was moved: the click is not on a corner of the base plane. " + std::string(kGesture) + ".";
}

std::string DescribeLandmarkNotCorner()
{
    return "No corner was moved: the click is on a landmark point, not on a corner of the base plane. " +
           std::string(kGesture) + ".";
}

std::string DescribeCornerNotMoved(int corner)
{
    return Corner(corner) + " was not moved: it was let go where there is no landmark point. Let go of it on "
                            "a landmark point.";
}

std::string DescribeCornerOnUsedLandmark(int corner, int other)
{
    return Corner(corner) + " was not moved: that landmark point is already corner " +
           std::to_string(other + 1) + " of the base plane. Each corner needs a landmark of its own.";
}

std::string DescribeCornerPlaced(const CLandmarkData& data, int corner)
{
    const int set = CountBasePlaneCorners(data);
    if (set == 4 && data.GetBasePlane().IsComplete())
        return Corner(corner) + " lies on a landmark point: the base plane is complete.";
    return Corner(corner) + " lies on a landmark point: " + SetOfFour(set) + ". " + kGesture +
           " for each of the others.";
}
