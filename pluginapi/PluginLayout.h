#pragma once

// Pins the layout of the records that cross between the program and a plug-in. Both are built by the
// same compiler, so the natural layout is the contract; these checks make a change to it fail the build
// on either side instead of corrupting data at run time.

#include "pluginapi/CPluginOperation.h"
#include "pluginapi/LANDMARKPOINTS.h"
#include "pluginapi/MESH.h"
#include "pluginapi/MESHPOINT.h"
#include "pluginapi/POINT.h"
#include "pluginapi/String.h"
#include "pluginapi/TRIANGLE.h"
#include "pluginapi/Vector.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// offsetof on classes with a virtual table is conditionally supported; g++ and clang give the natural
// offsets and only warn.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace TessorelPlugin::Layout
{

// Arrays of the plain records carry no element-count prefix; arrays of the others do.
static_assert(std::is_trivially_destructible_v<MESHPOINT> && std::is_trivially_destructible_v<TRIANGLE>);
static_assert(!std::is_trivially_destructible_v<POINT> && !std::is_trivially_destructible_v<MESH>);

static_assert(sizeof(MESHPOINT) == 36 && offsetof(MESHPOINT, nx) == 12 && offsetof(MESHPOINT, r) == 24);
static_assert(sizeof(TRIANGLE) == 12);

#if UINTPTR_MAX == UINT64_MAX
// 64-bit: pointers are 8 bytes and align to 8.
static_assert(sizeof(Vector<char>) == 24 && offsetof(Vector<char>, data) == 8 &&
              offsetof(Vector<char>, count) == 16);
static_assert(sizeof(String) == 24);
static_assert(sizeof(MESH) == 80 && offsetof(MESH, triangles) == 24 && offsetof(MESH, name) == 48 &&
              offsetof(MESH, itemId) == 72);
static_assert(sizeof(POINT) == 56 && offsetof(POINT, missingSymmetry) == 1 && offsetof(POINT, x) == 4 &&
              offsetof(POINT, nz) == 24 && offsetof(POINT, name) == 32);
static_assert(sizeof(LANDMARKPOINTS) == 56 && offsetof(LANDMARKPOINTS, name) == 24 &&
              offsetof(LANDMARKPOINTS, itemId) == 48);
static_assert(sizeof(CPluginOperation) == 40 && offsetof(CPluginOperation, minItems) == 24 &&
              offsetof(CPluginOperation, maxItems) == 28 && offsetof(CPluginOperation, type) == 32 &&
              offsetof(CPluginOperation, meshesOnly) == 36 &&
              offsetof(CPluginOperation, allowDuplicates) == 37);
#else
// 32-bit: everything aligns to 4.
static_assert(sizeof(Vector<char>) == 12 && offsetof(Vector<char>, data) == 4 &&
              offsetof(Vector<char>, count) == 8);
static_assert(sizeof(String) == 12);
static_assert(sizeof(MESH) == 40 && offsetof(MESH, triangles) == 12 && offsetof(MESH, name) == 24 &&
              offsetof(MESH, itemId) == 36);
static_assert(sizeof(POINT) == 40 && offsetof(POINT, missingSymmetry) == 1 && offsetof(POINT, x) == 4 &&
              offsetof(POINT, nz) == 24 && offsetof(POINT, name) == 28);
static_assert(sizeof(LANDMARKPOINTS) == 28 && offsetof(LANDMARKPOINTS, name) == 12 &&
              offsetof(LANDMARKPOINTS, itemId) == 24);
static_assert(sizeof(CPluginOperation) == 28 && offsetof(CPluginOperation, minItems) == 12 &&
              offsetof(CPluginOperation, maxItems) == 16 && offsetof(CPluginOperation, type) == 20 &&
              offsetof(CPluginOperation, meshesOnly) == 24 &&
              offsetof(CPluginOperation, allowDuplicates) == 25);
#endif

} // namespace TessorelPlugin::Layout

#pragma GCC diagnostic pop
