#pragma once

#include "morphometrics/ReportFunction.h"

class CSimplePointSet;
class CSpecimenAlignment;

// One sliding step of a specimen's semi-landmarks between Procrustes passes: curve points get their
// curve's tangent as direction, then CThinPlateSpline::ComputeSliding moves the slidable points (damped by
// the specimen's step factor) and projects them back onto the specimen's mesh. The step is kept only when
// it succeeded, every slid point was projected and the bending energy (SlidingEnergy) did not rise; then
// the source landmarks and tips become the slid ones in the specimen's own frame. A rejected step restores
// the aligned landmarks and divides the step factor by 1.5.
// In:  optimum - the current reference; k, step, pass - name the diagnostics. With the environment
//      variable TESSOREL_DIAGNOSTICS naming a folder, "<k>_<step>_bending_energy.txt" there gets a line
//      per step; nothing is written otherwise.
// In/out: specimen - after a pass's final fits (aligned landmarks, fit, normals, aligned slide curves).
// Returns whether the step was kept. Failures of ComputeSliding's input checks are reported.
bool SlideSemiLandmarks(CSpecimenAlignment& specimen, const CSimplePointSet& optimum, int k, int step,
                        int pass, const ReportFunction& report);

// The bending energy a slide is judged by: that of the thin-plate spline from the optimum onto the
// configuration, the quantity the sliding step minimises. Infinity when no spline fits.
float SlidingEnergy(const CSimplePointSet& optimum, const CSimplePointSet& configuration);

// Whether a slide from before to after is kept by its energy: SlidingEnergy did not rise.
bool IsSlideEnergyAccepted(const CSimplePointSet& optimum, const CSimplePointSet& before,
                           const CSimplePointSet& after);
