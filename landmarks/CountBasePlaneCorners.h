#pragma once

class CLandmarkData;

// How many of the base plane's 4 corners lie on a landmark point of data (an index within its points).
int CountBasePlaneCorners(const CLandmarkData& data);
