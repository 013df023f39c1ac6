#pragma once

struct CExportParameters;

// Asks the checks' questions first (AskBeforeExport: specimens without a correspondence, landmarks left
// out of the point files, landmarks off their surface, mixed calibrations); No there cancels the export
// before anything is written. Then writes the export's files, job by job: PLY models as stored, STL and OBJ
// converted from the stored PLY, landmark (".corr") and data documents as stored (named after their owner:
// the parent, or the item at the top level), and ".dims" texts of a model's dimension end points. Every file
// is written to a temporary file beside the target and renamed on success; an existing file is overwritten
// only after the overwrite question (Cancel there ends the job loop). An item name must be one path
// component, so nothing is written outside the folder. Project-copy jobs copy their items into one new
// project file (CExportProjectCopy) under folder + projectFileName; the models and point sets of point-format
// jobs are written after the job loop (ExportPointFiles), unless a question was cancelled. A failed file is
// reported
// ("Could not create file: %s") and the export goes on. With useCalibratedCoordinates the meshes (PLY
// rewritten, STL, OBJ), ".dims" end points and landmark points of each specimen are multiplied by its
// calibration factor (CalibratedCoordinates.h); a PLY of a model without a measured dimension stays as
// stored. Progress runs over the jobs. Returns false when a
// file failed, a job could not be done or the run was cancelled.
// In plug-in mode (parameters.pluginOutput set) mesh-format jobs and point-format jobs write nothing: the
// output receives the point extraction's kept specimens and their points, or, without point formats, the
// back ends of the mesh-format models in id order. The other formats are written as usual.
// A read-only project whose file another copy wrote since it was read (HasChangedSinceRead) exports
// nothing: the reason is reported and the answer is false.
// Progress answering false (the user's Cancel) is taken at once, in every phase: the run sets
// parameters.stopped, writes no further file, drops a project copy begun, and answers false; what was
// written before stays, listed in parameters.written.
bool RunExport(CExportParameters& parameters);

// Reports step of total through the run's progress; false (and parameters.stopped set) once progress
// answered false, now or before.
bool ContinueExport(CExportParameters& parameters, int step, int total);
