#pragma once

#include <string>

class CLandmarkData;

// What the base-plane tool ("Define transverse (axial) plane") says in the status line: its gesture when it
// starts, and the outcome of every Shift-click and Shift-drag in it, so that a click that changes nothing
// says why. Corners are named by the numbers the tool draws beside them (1 to 4).

// The gesture, with how many corners are set on landmarks, and that landmarks come first when there are
// fewer than four.
std::string DescribeBasePlaneTool(const CLandmarkData& data);

// A Shift-click that meets no corner of the plane and no landmark point.
std::string DescribeMissedCorner();

// A Shift-click on a landmark point that is no corner of the plane.
std::string DescribeLandmarkNotCorner();

// Corner (0 to 3) let go where there is no landmark point, so it stays where it was.
std::string DescribeCornerNotMoved(int corner);

// Corner (0 to 3) let go on a landmark point that another corner (0 to 3) already lies on.
std::string DescribeCornerOnUsedLandmark(int corner, int other);

// Corner (0 to 3) now lies on a landmark: how many corners are set, or that the plane is complete.
std::string DescribeCornerPlaced(const CLandmarkData& data, int corner);

// Whether text is one of the texts above, so that it goes from the status line when the tool ends (by its
// menu entry, another tool, a reference plane or a change of the panes' layout).
bool IsBasePlaneToolText(const std::string& text);
