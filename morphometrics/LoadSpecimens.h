#pragma once

#include "morphometrics/ReportFunction.h"

#include <vector>

class CProgressManager;
namespace CMeshBlend
{
class CMeshData;
class CMeshInterface;
class CMeshList;
} // namespace CMeshBlend

// Loads one specimen from its back end: the mesh with its outside decided (CMeshData::LoadMesh; callers
// say what was turned, SayOrientations), its principal frame, a clone of source as the specimen's storage
// and its landmark data, whose model name becomes the specimen's name, with the normals of a turned mesh's
// landmarks facing out like it (FaceLandmarksOutward).
// Messages: "Could not open file: %s" (also for a null source, named "(not stored)"), "There are no
// landmarks on: %s" followed by the landmark read-error text.
// Returns false on either failure.
bool LoadSpecimen(const CMeshBlend::CMeshInterface* source, CMeshBlend::CMeshData& specimen,
                  const ReportFunction& report);

// Sizes specimens to the list and loads every entry with LoadSpecimen, in order. With reportProgress the
// text "Loading mesh files... (step 1 of 2)", progress (i, n) and "Loading %s ..." per entry and (n, n)
// at the end are reported, and a false answer ends the loading. After a failed entry the others are still
// loaded, so that every message appears.
// Returns false when an entry failed or the loading was cancelled.
bool LoadSpecimens(const CMeshBlend::CMeshList& list, std::vector<CMeshBlend::CMeshData>& specimens,
                   const CProgressManager& progress, bool reportProgress, const ReportFunction& report);
