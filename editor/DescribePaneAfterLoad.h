#pragma once

#include <string>

class CMesh;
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

// The word pane C shows over its grid box with a result handed to it: the result's drawing report (its mesh
// named name, DescribeMeshDrawing) when its mesh has vertices and draws nothing, or when it brings neither
// a vertex nor a landmark point; empty when something of it is drawn.
// Cost: linear in the mesh's corners.
std::string DescribeResultInPane(const std::string& name, const CMesh& mesh, int landmarkPoints);

// The word said when pane ("A" or "B") loads the mesh its model holds now because another was stored over
// the one it showed (an import answered Yes over the model): "Pane B shows the new mesh stored for "M"; ...".
std::string DescribeReplacedMesh(const std::string& pane, const std::string& name);
// The status line after a model imported under the name of the point set a pane showed took it over:
// the pane shows the model, with the point set's landmarks and the pane's changes to them.
std::string DescribeTakenOverPointSet(const std::string& pane, const std::string& name);
