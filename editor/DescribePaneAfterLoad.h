#pragma once

#include <string>

struct CLoadResult;
struct CMeshDrawingReport;

// The word a mesh pane shows over its grid box after a load into it, so that a pane left without a
// picture says why: "<name> could not be loaded: <why>" when the load failed (why is the first line of
// the reason, which the message box gives whole; "The item" stands for a name not known); the drawing
// report's text when the loaded mesh draws nothing; empty when the pane shows what it loaded.
// In: name - the item's name in the project; result - what the load came to; drawing - the loaded mesh's
// drawing report (ignored after a failed load).
std::string DescribePaneAfterLoad(const std::string& name, const CLoadResult& result,
                                  const CMeshDrawingReport& drawing);
