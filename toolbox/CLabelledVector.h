#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

#include <string>

// An arrow with a text label in a 3-D view: the arrow runs from position along direction (whose length is
// the arrow's length); the label is drawn near its base, turned towards the eye (DrawVectorLabel).
struct CLabelledVector
{
    Toolbox::CPoint<float> position;
    Toolbox::CVector<float> direction;
    std::string label;
    bool drawArrow = true;
    bool centred = false;
    float size = 1.0f; // scales the label's height and the arrow's width
    float textColour[3] = {0.0f, 0.0f, 0.0f};
    float textAlpha = 1.0f;
    float arrowColour[3] = {0.0f, 0.0f, 0.0f};
    float arrowAlpha = 1.0f;
};
