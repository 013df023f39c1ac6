#pragma once

#include <string>

class CMesh;

// What of a mesh a view can draw: vertices with a coordinate that is not a number or infinite are left out
// of the bounds, the principal frame and the picture, with every triangle that uses one; triangles without
// area (corners that meet or lie on a line) show nothing.
struct CMeshDrawingReport
{
    int nonFiniteVertices = 0;
    int trianglesOnNonFinite = 0; // set triangles with a corner that is not finite
    int degenerateTriangles = 0;  // set triangles on finite corners without area
    int drawableTriangles = 0;    // set triangles on finite corners with area
    bool drawsNothing = false;    // the view would be empty
    // Empty when all is drawn; otherwise one or two sentences, beginning with the name, that say what is
    // left out or why nothing can be drawn.
    std::string text;
};

// In: mesh; name - how the text names the mesh (its file name). Cost: linear in the corners.
CMeshDrawingReport DescribeMeshDrawing(const CMesh& mesh, const std::string& name);
