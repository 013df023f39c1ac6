#pragma once

#include <string>

namespace CMeshBlend
{
class CMeshData;
}

// A pane whose landmarks, edited while a project task ran, the user kept over other landmarks the task
// stored for the same specimen; the pane's landmarks are stored in their place.
struct CKeptPaneLandmarks
{
    std::string pane; // "A" or "B"
    const CMeshBlend::CMeshData* specimen = nullptr;
};
