#pragma once

#include "morphometrics/ReportFunction.h"

// How an alignment run reports and how much it may run at once.
struct CAlignmentOptions
{
    // Receives the run's messages; empty drops them.
    ReportFunction report;
    // Threads for the work that is independent per specimen (final fits, spline fits and warps, mesh
    // conversion); the results do not depend on it. 1 runs everything on the calling thread.
    int threadCount = 1;
    // With the step loop: after each step's alignment, refuse specimens that do not fit well enough to be
    // averaged (CheckSpecimenFits: landmarks off their scan, a mirror image, surfaces that do not meet),
    // the step then failing with their names. Off for morphs, which show any pair as it is.
    bool checkFits = false;
};
