#pragma once

#include "project/CImportQuestions.h"
#include "project/CMeshList.h"
#include "project/CNamedPointSet.h"

#include "toolbox/CProgressManager.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CModelDatabase;
class CPrimitiveSelection;

// What an export in plug-in mode hands its caller instead of writing mesh and point files.
struct CExportPluginOutput
{
    // The kept specimens' back ends: the point extraction's when point formats were asked, else one per
    // mesh-format item, in item-id order.
    CMeshBlend::CMeshList specimens;
    // One named point set per kept specimen, entry for entry; empty without point formats.
    std::vector<CNamedPointSet> points;
};

// One export run: which items go out in which format, where to, and how to ask and report. Filled by the
// export's starter; RunExport reads it.
struct CExportParameters
{
    // Format codes of the job list.
    static constexpr int kPly = 1;
    static constexpr int kStl = 2;
    static constexpr int kObj = 3;
    static constexpr int kCorrespondences = 4;
    static constexpr int kNtsys = 5;
    static constexpr int kPoints = 6;
    static constexpr int kDataFile = 7;
    static constexpr int kProjectCopy = 8;
    static constexpr int kDimensions = 9;

    // The project, borrowed.
    CModelDatabase* database = nullptr;
    CProgressManager progress;
    // The output folder, ending with the path separator.
    std::string folder;
    // Extracts the landmark points of the point formats' items: given the atlas's back end and the items'
    // back ends (in item-id order), answers one named point set per kept specimen and, entry for entry,
    // the kept specimens' back ends. False (reported by it) when nothing can be extracted.
    using PointExtraction =
        std::function<bool(const CMeshBlend::CMeshInterface& atlas, const CMeshBlend::CMeshList& items,
                           std::vector<CNamedPointSet>& points, CMeshBlend::CMeshList& kept)>;

    // The point formats (NTSys, ".pts"): the atlas model, the extraction, the NTSys file's name and the
    // text written for a missing coordinate.
    int atlasId = 0;
    PointExtraction extractPoints;
    std::string ntsysFileName;
    std::string missingValue = CNamedPointSet::kDefaultMissingValue;
    // Whether mesh, dimension and point files carry calibrated coordinates: each specimen's coordinates
    // multiplied by its calibration factor (CLandmarkData::GetCalibrationFactor, from its measured
    // dimensions; 1 without one).
    bool useCalibratedCoordinates = false;
    // The name of the project copy's file (".tess" is appended when missing).
    std::string projectFileName;
    // Pairs (format code, item id) in the dialog's order.
    std::vector<std::pair<int, int>> jobs;
    // The overwrite question ("to all" answers carry over within the run) and the reporter.
    CImportQuestions questions;
    // The atlas primitives the point formats export (borrowed); null for every primitive.
    const CPrimitiveSelection* selection = nullptr;
    // Asks the user a Yes/No question before anything is written (set by the export's starter): Yes goes
    // on as the text says, No cancels the export. Unset: no question; the checks go on as after Yes
    // (AskBeforeExport.h), but specimens without a correspondence are not looked for (the extraction
    // reports what it cannot do).
    std::function<bool(const std::string& text)> ask;
    // Counts the landmark points lying off their specimen's surface (set by the export's starter):
    // (item id, count) for each model of the given ids that has any, with progress; false when the user
    // cancelled the check (the export then writes nothing). Unset: no such check.
    std::function<bool(const std::vector<int>& items, std::vector<std::pair<int, int>>& found)>
        findOffSurface;

    // Filled by RunExport: every file written, as (format code, path) in the order written, and the
    // specimens left out of a format, as (format code, name).
    std::vector<std::pair<int, std::string>> written;
    // Set by RunExport when progress answered false (the user stopped the run): nothing was written after
    // that answer, and a project copy begun was dropped.
    bool stopped = false;
    // The specimens (rows) of the NTSys file written; 0 when none was.
    int ntsysSpecimens = 0;
    // The atlas's name when the NTSys file's first row is the atlas although it was not among the items
    // chosen (the point formats add it); empty otherwise.
    std::string ntsysAddedAtlas;
    std::vector<std::pair<int, std::string>> leftOut;
    // The formats chosen that no file was written in, each with why (format code, reason): said again in
    // the closing words, which the user reads last.
    std::vector<std::pair<int, std::string>> notWritten;
    // For each mesh file written without values its specimen's stored mesh holds (face colours in OBJ
    // or STL, normals in STL, ...), the sentence that says which (SayUnwrittenFileValues); reported once.
    std::vector<std::string> unwrittenValues;
    // Filled by the checks before writing: the atlas landmarks left out of the point files, each with the
    // names of the specimens that do not pair it; the specimens with landmarks off their surface and how
    // many; and why calibrated coordinates were not written (empty when they were, or were not asked).
    std::vector<std::pair<std::string, std::vector<std::string>>> leftOutLandmarks;
    std::vector<std::pair<std::string, int>> offSurface;
    std::string uncalibrated;

    // Plug-in mode when set (borrowed): mesh-format jobs (PLY, STL, OBJ) and point-format jobs (NTSys,
    // ".pts") write no files; their specimens and points go here.
    CExportPluginOutput* pluginOutput = nullptr;
};
