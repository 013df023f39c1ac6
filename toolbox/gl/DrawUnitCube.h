#pragma once

// Draws the unit cube [0, 1]^3 as six quads in one glBegin/glEnd, each with its face normal multiplied by
// sign: 1 gives outward normals, -1 inward ones. Every face is wound counter-clockwise as seen from inside
// the cube, so culling back faces leaves the far walls. Faces in order: z = 0, z = 1, x = 0, x = 1, y = 0,
// y = 1. Needs a current GL context; changes no state.
void DrawUnitCube(float sign);
