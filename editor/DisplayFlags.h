#pragma once

#include <array>
#include <cstdint>

// The display switches the project view sets on its panes, one bit each, and the sizes that follow from
// them. At most one bit of each size group is set.
namespace DisplayFlags
{
constexpr std::uint32_t kBoundingBox = 0x1;
constexpr std::uint32_t kAxes = 0x2;
constexpr std::uint32_t kPrincipalAxes = 0x4;
constexpr std::uint32_t kWire = 0x8;
constexpr std::uint32_t kKnots = 0x10;
constexpr std::uint32_t kCurvesAndPatches = 0x20;
constexpr std::uint32_t kSemiPoints = 0x40;
constexpr std::uint32_t kNormals = 0x80;
constexpr std::uint32_t kOntoSurface = 0x100;
constexpr std::uint32_t kSurface = 0x200;
constexpr std::uint32_t kTransparent = 0x400;
constexpr std::uint32_t kColor = 0x800;
constexpr std::uint32_t kMorphedSurface = 0x1000;
constexpr std::uint32_t kNoAlignment = 0x2000;
constexpr std::uint32_t kCurvatureColoring = 0x4000;
constexpr std::uint32_t kPatchColoring = 0x8000;
constexpr std::uint32_t kSuggestiveContours = 0x10000;
constexpr std::uint32_t kDimensions = 0x20000;
constexpr std::uint32_t kViewDependentDimensions = 0x40000;
// Font sizes, biggest first, and landmark sizes, biggest first.
constexpr std::array<std::uint32_t, 5> kFontBits = {0x80000, 0x100000, 0x200000, 0x400000, 0x800000};
constexpr std::array<std::uint32_t, 5> kLandmarkBits = {0x1000000, 0x2000000, 0x4000000, 0x8000000,
                                                        0x10000000};

// The word a project view starts with, and the word a pane starts with before the view sets its own.
constexpr std::uint32_t kViewDefault = 0x042606F7;
constexpr std::uint32_t kPaneDefault = 0x4261217;

// Label scale of the font bits: 1.25, 1.0, 0.75, 0.5, 0.25 from biggest to smallest; 1.0 with none set.
float GetLabelScale(std::uint32_t flags);
// Glyph factor of the landmark bits: 1.75, 1.5, 1.25, 1.0, 0.75 from biggest to smallest; 1.0 with none.
float GetGlyphFactor(std::uint32_t flags);
// The size unit of landmark glyphs and picking tolerances: (dx + dy + dz) / 400 of the extent (minimum x,
// maximum x, minimum y, maximum y, minimum z, maximum z), times the glyph factor.
float GetGlyphSize(const std::array<float, 6>& extent, std::uint32_t flags);
} // namespace DisplayFlags
