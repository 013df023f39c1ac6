#pragma once

// Draws a lit, filled, axis-aligned box centred on (x, y, z) with edge lengths sizeX, sizeY, sizeZ: with
// lighting and depth test on, filled polygons on both sides and flat shading, the unit cube (DrawUnitCube
// with sign) is moved and scaled onto the box. The caller sets the material (SetMaterial). Attributes
// and the model-view matrix are pushed and restored. Needs a current GL context in model-view matrix mode.
// In:  sign - 1 for outward normals, -1 for inward ones.
void DrawBox(float x, float y, float z, float sizeX, float sizeY, float sizeZ, float sign);
