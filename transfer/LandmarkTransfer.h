#pragma once

#include "transfer/CDeformationEngine.h"

#include "toolbox/CMesh.h"
#include "toolbox/CPoint.h"
#include "toolbox/CVector.h"

#include <cstdint>
#include <string>
#include <vector>

// A landmark as the transfer operations see it: its name (the key that pairs template and target
// landmarks), its two flags, its position and normal.
struct TransferLandmark
{
    std::string name;
    std::uint8_t missing = 0;
    std::uint8_t missingSymmetry = 0;
    Toolbox::CPoint<float> position;
    Toolbox::CVector<float> normal;
};

// The landmarks of one target after a transfer, or why it was refused or failed.
struct TransferOutcome
{
    enum class Status
    {
        Done,
        Refused,   // the target cannot be used (see why)
        Failed,    // the deformation failed (see why)
        Cancelled, // the user stopped it
    };
    Status status = Status::Failed;
    std::string why;
    std::vector<TransferLandmark> landmarks;
    std::string notes; // what the passes could not do as asked (counts), "" when nothing
    // The transferred landmarks as a whole lie far from where the template's shape puts them (the notes
    // say how far and name the farthest): the target is done, but with a poor fit.
    bool poorFit = false;
    // Another pose of the template fits the target's surface about as well as the one taken (no control
    // landmarks decided it): the notes say so and how to fix it.
    bool poseUndecided = false;
};

// Why a mesh cannot take part in a transfer ("" when it can): no points, no triangles, a triangle corner
// outside its points, or all points in one place.
std::string CheckTransferMesh(const CMesh& mesh);

// Why a target cannot be paired with the template vertex by vertex and triangle by triangle ("" when it
// can): their point or triangle counts differ.
std::string CheckBijectivePair(const CMesh& templateMesh, const CMesh& targetMesh);

// Carries the template's landmarks onto one target (both meshes as converted, largest component).
// - operation 9: the template landmarks the target lacks, placed on the target surface, steered by the
//   shared ones (a target landmark pairs with the template landmark its name finds); the result lists the
//   matched template landmarks at the target's positions and normals, then the transferred ones;
// - operation 10: every template landmark, evaluated on the target triangle of the same index; the target
//   must have the template's vertex and triangle counts.
// The target mesh is scaled in place during the transfer. folder: the plug-in's folder (spin images).
TransferOutcome TransferLandmarks(int operation, const CMesh& templateMesh,
                                  const std::vector<TransferLandmark>& templateLandmarks, CMesh& targetMesh,
                                  const std::vector<TransferLandmark>& targetLandmarks,
                                  const std::vector<std::string>& meshNames, const std::string& folder,
                                  const CDeformationEngine::Progress& progress = {});

// The template landmarks matched by name to the target's, in the target's order (an entry per target
// landmark that found one: index into the template list, index into the target list), and the template
// landmarks no target landmark found, in template order. A target landmark marked missing has no
// position to steer by: it matches nothing, so the template's landmark is transferred in its place.
void MatchLandmarksByName(const std::vector<TransferLandmark>& templateLandmarks,
                          const std::vector<TransferLandmark>& targetLandmarks,
                          std::vector<std::pair<int, int>>& matched, std::vector<int>& unmatched);

// The target landmarks that take no part in a transfer (matched holds those that do, as
// MatchLandmarksByName gives them), named with the reason, for a target's summary line; "" when every
// target landmark pairs with a template landmark.
std::string DescribeUnusedTargetLandmarks(const std::vector<TransferLandmark>& targetLandmarks,
                                          const std::vector<std::pair<int, int>>& matched);
