/*
 * Builds the status-line sentences of the base-plane tool and recognises them again later.
 * Recognition goes by how a text begins, not by a stored flag, so the wording of the Describe
 * functions and the tests in IsBasePlaneToolText have to change together.
 */
#include "editor/BasePlaneToolWords.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CountBasePlaneCorners.h"

#include <string_view>

namespace
{
// The first two constants open their sentences and are also the prefixes that IsBasePlaneToolText
// tests, so a rewording here reaches both sides.
const char* const kToolName = "Define transverse (axial) plane: ";
const char* const kMissed = "No corner was moved: ";
const char* const kGesture = "Shift+drag a numbered corner of the plane onto a landmark point";

std::string Corner(int corner)
{
    // Callers count corners from 0, the user from 1: corner 0 reads "Corner 1".
    return "Corner " + std::to_string(corner + 1);
}

std::string SetOfFour(int set)
{
    return set == 1 ? "1 of its 4 corners is set" : std::to_string(set) + " of its 4 corners are set";
}
} // namespace

std::string DescribeBasePlaneTool(const CLandmarkData& data)
{
    // One operand has to be a std::string, because two character pointers cannot be added.
    std::string text = kToolName + std::string(kGesture) +
                       " to place that corner there; the plane is complete when its 4 corners lie on 4 "
                       "different landmarks (" +
                       SetOfFour(CountBasePlaneCorners(data)) + ").";
    if (data.GetNumberOfPoints() < 4)
        text += " First place at least 4 landmark points: Add single point, then Shift+click the surface.";
    return text;
}

std::string DescribeMissedCorner()
{
    return kMissed + std::string("the click is not on a corner of the base plane. ") + kGesture + ".";
}

std::string DescribeLandmarkNotCorner()
{
    return kMissed + std::string("the click is on a landmark point, not on a corner of the base plane. ") +
           kGesture + ".";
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
    // Four set corners are not enough for this message; the plane itself must also report that it
    // is complete. Otherwise the count is given.
    if (set == 4 && data.GetBasePlane().IsComplete())
        return Corner(corner) + " lies on a landmark point: the base plane is complete.";
    return Corner(corner) + " lies on a landmark point: " + SetOfFour(set) + ". " + kGesture +
           " for each of the others.";
}

bool IsBasePlaneToolText(const std::string& text)
{
    if (text.starts_with(kToolName) || text.starts_with(kMissed))
        return true;
    // "Corner N ..." with N from 1 to 4 and one of the outcomes of a corner drag.
    if (text.size() < 9 || !text.starts_with("Corner ") || text[7] < '1' || text[7] > '4' || text[8] != ' ')
        return false;
    // Skips "Corner ", one digit and a space, 9 characters in all; the size test above runs first
    // so that positions 7 and 8 exist. "Corner 2 was not moved: ..." leaves "was not moved: ...",
    // which matches.
    const std::string_view rest = std::string_view(text).substr(9);
    // These two beginnings repeat the wording of DescribeCornerPlaced, DescribeCornerNotMoved and
    // DescribeCornerOnUsedLandmark.
    return rest.starts_with("lies on a landmark point") || rest.starts_with("was not moved: ");
}
