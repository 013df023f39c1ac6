#pragma once

#include <string>

struct CExportParameters;

// After an export run (RunExport) that wrote a project copy: for each tree item the copy holds, the
// specimens its leaves take their shapes from that the copy lacks, and the atlas they are paired with when
// the copy lacks it too. Such a copy plays back the shapes stored with the tree but cannot compute them
// again (ComputeBlob) until those specimens are in it. One paragraph per tree, naming the first five
// specimens and counting the others; empty when no project copy was written or every tree copied has
// what it needs. Reads the run's project (parameters.database) and its project-copy jobs.
std::string DescribeTreesInProjectCopy(const CExportParameters& parameters);
