#pragma once

#include "toolbox/CVector.h"

#include <array>
#include <set>

namespace Toolbox
{
class CSimpleMesh;
}

// Drawing of the OpenGL view's own rendering options. Each needs a current GL context in model-view
// matrix mode and restores the attributes and the matrix it changes.
namespace OpenGL
{

// An extent: minimum x, maximum x, minimum y, maximum y, minimum z, maximum z.
using CExtent = std::array<float, 6>;

// The extent as an opaque, lit, solid box.
void DrawSolidExtent(const CExtent& extent);

// The far walls of the extent as a translucent grey room, each wall turned to the eye carrying a 10 x 10
// grid of lines.
void DrawDocumentExtent(const CExtent& extent);

// Three axis arrows from just below the extent's minimum corner, an eighth of each side long, with their
// letters ("x", "y", "z", in the bitmap font) when value 1 is selected and as fat vectors (the arrow mesh)
// when value 2 is, and a small cube at their origin.
void DrawAxes(const CExtent& extent, const std::set<int>& values, const Toolbox::CSimpleMesh& arrowMesh);

// The arrow mesh stretched along v: |v| long, 20 x width across.
void DrawFatVector(const Toolbox::CVector<float>& v, float width, const Toolbox::CSimpleMesh& arrowMesh);

// The material of a glove hand by its contact mask: the first set bit of 8, 4, 2, 1 picks the colour.
void SetHandMaterial(int contactMask);

} // namespace OpenGL
