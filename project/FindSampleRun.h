#pragma once

#include "project/CTracedSample.h"

#include "toolbox/CPoint.h"

#include <vector>

class CSimplePointSet;

// Whether a row p lies on a traced sample as the file's digits write it: within its tolerance (within,
// per coordinate: half a unit of the file's last digit and a float rounding step) and one more float step,
// or, without tolerances (null), within 5e-6 of its coordinates' size (six significant digits). A row one
// unit of the last digit off is a changed row.
bool LiesOnSample(const Toolbox::CPoint<float>& p, const Toolbox::CPoint<float>* within,
                  const Toolbox::CPoint<float>& sample);

// How far a row lies from a sample.
double SampleDistance(const Toolbox::CPoint<float>& a, const Toolbox::CPoint<float>& b);

// The last rows of a file without row names that are samples of curves and patches as an export writes
// them after the single points, recognised by their values: read from the end, the present rows form
// blocks, each the samples of one whole curve or patch traced on the specimen (samples sharing the
// prefix of their names, "C001", in their order, a curve's also backwards), in any order of the
// primitives and with primitives the file does not give (the specimen's own, which the export's atlas
// does not pair); missing rows (a primitive the export could not trace) lie between and after them. A block
// is that primitive's when fewer than half of its rows lie off their sample (LiesOnSample). A run that is
// not whole primitives (a new landmark on a curve's end, a sample row left out) ends the run there.
struct CSampleRun
{
    int first = 0;                      // the run's first row; the point count: no run
    std::vector<int> offRows;           // the run's rows that lie off their sample, rising
    std::vector<CChangedSampleRow> off; // for each of offRows: its sample's name and distance (row empty)
};

// In: points - the rows; within - their tolerances (may be shorter: none); samples - the specimen's
//     traced samples (TraceSpecimenSamples). [O(rows x primitives x samples per primitive)]
CSampleRun FindSampleRun(const CSimplePointSet& points, const std::vector<Toolbox::CPoint<float>>& within,
                         const CTracedSamples& samples);
