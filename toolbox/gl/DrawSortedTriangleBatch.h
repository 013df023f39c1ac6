#pragma once

#include "toolbox/CPoint.h"

class CSortedTriangleBatch;

// Draws a sorted triangle batch back to front with the current OpenGL context: sorts it for the eye of the
// current model-view and projection matrices (TransformPointByMatrices; with a projection that has no eye,
// the camera position of the model-view matrix), then draws its GL_C4F_N3F_V3F records in sorted order with
// colour material for front and back faces (ambient and diffuse). Restores the matrix and every attribute
// and leaves the vertex, normal and colour arrays disabled. Cost: T log T for T triangles.
// recordsBound: the batch's records are in the buffer object bound to GL_ARRAY_BUFFER (from offset 0), and
// are read from there instead of from client memory; the sorted indices always come from client memory.
void DrawSortedTriangleBatch(CSortedTriangleBatch& batch, bool recordsBound = false);

// The eye DrawSortedTriangleBatch sorts for under the current model-view and projection matrices, in model
// coordinates. Needs a current context.
Toolbox::CPoint<float> CurrentSortEye();
