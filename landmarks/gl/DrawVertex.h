#pragma once

#include "toolbox/CPoint.h"

// Passes the point to the current primitive (between glBegin and glEnd) as one vertex.
void DrawVertex(const Toolbox::CPoint<float>& point);
