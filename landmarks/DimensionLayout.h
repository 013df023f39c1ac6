#pragma once

#include "landmarks/CLandmarkPoint.h"

#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

#include <string>

class CLandmarkData;

// Where a dimension's drawing goes: two extension lines standing off the measured points, the dimension
// line a distance L (the points' distance) from them, two arrows and the length label.
struct CDimensionLayout
{
    // Normal of the drawing's plane and the unit direction in which the drawing stands off the points.
    Toolbox::CVector<float> planeNormal;
    Toolbox::CVector<float> offset;
    // Extension lines k = 0 (at A) and 1 (at B): from extensionStart[k] to extensionEnd[k].
    Toolbox::CPoint<float> extensionStart[2];
    Toolbox::CPoint<float> extensionEnd[2];
    // Arrows: from arrowTail[k], head at arrowHead[k].
    Toolbox::CPoint<float> arrowTail[2];
    Toolbox::CPoint<float> arrowHead[2];
    // The label: text, position, direction, and whether it sits in a gap in the middle of the line.
    std::string text;
    Toolbox::CPoint<float> labelPosition;
    Toolbox::CVector<float> labelDirection;
    bool centred = false;
};

// The layout of the dimension between a and b (positions and normals).
// In:  centre - the centre of the shown data, which decides the side when the normals oppose;
//      glyphSize g - extension lines start 2 g off the points; labelScale s - the label needs room 30 g s;
//      calibration c - multiplies the length in the label; units - 2 m, 3 in, 4 ft, anything else cm.
// A zero length gives a degenerate layout at the points (no NaN) and the label 0.00 with its unit.
CDimensionLayout ComputeDimensionLayout(const CLandmarkPoint& a, const CLandmarkPoint& b,
                                        const Toolbox::CPoint<float>& centre, float glyphSize, float labelScale,
                                        float calibration, int units);

// The label text of a length: "%1.2f" followed by "m", "in", "ft" or "cm" (units 2, 3, 4, other), or by
// nothing for units 0 (CDimension::kUnitsNone: the model's own units, which no file names).
std::string FormatDimensionLength(float length, int units);

// The units a set's dimension labels are written in: those of its first measured dimension between two
// distinct points (the ones that give CLandmarkData::GetCalibrationFactor a scale), else kUnitsNone, so
// that an uncalibrated length is not called centimetres.
int DimensionLabelUnits(const CLandmarkData& data);

// The opacity of a view-dependent dimension seen from eye: |cos| of the angle between the drawing's plane
// normal and the line from eye to the middle of the extension lines' ends, within [0, 1]; 1 when that line
// or the normal is zero.
float DimensionViewAlpha(const CDimensionLayout& layout, const Toolbox::CPoint<float>& eye);
