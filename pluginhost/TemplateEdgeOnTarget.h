#pragma once

#include "pluginapi/MESH.h"

// How near, in template edge lengths, a transferred landmark may land to a landmark the target already
// holds unpaired and still be taken as that landmark (the write-back pairs it in place of a new copy).
constexpr float kSameLandmarkEdges = 0.01f;

// The template's mean edge length in the target's units: the mean length of the template's triangle edges
// scaled by the ratio of the target's spread to the template's (the transfer measures both in frames where
// each mesh has unit spread). 0 when the template has no points or no triangle.
float TemplateEdgeOnTarget(const TessorelPlugin::MESH& templateMesh, const TessorelPlugin::MESH& target);
