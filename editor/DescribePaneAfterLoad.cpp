/*
 * Chooses the short text a pane shows about its contents, or an empty string when the picture
 * speaks for itself. The load and result paths both rely on the drawing report's drawsNothing, and
 * a failed load is settled without looking at the report. The remaining two functions only fill
 * names into fixed sentences.
 */
#include "editor/DescribePaneAfterLoad.h"

#include "landmarks/CLandmarkReadError.h"
#include "project/LoadIntoMeshData.h"
#include "toolbox/CMesh.h"
#include "toolbox/DescribeMeshDrawing.h"

namespace
{
// The reason's first line: the rest (a second paragraph) is for the message box.
std::string FirstLine(const std::string& text)
{
    // Without a line break find_first_of gives npos, and substr then returns the whole text.
    return text.substr(0, text.find_first_of("\r\n"));
}
} // namespace

std::string DescribePaneAfterLoad(const std::string& name, const CLoadResult& result,
                                  const CMeshDrawingReport& drawing)
{
    if (result.loaded)
        return drawing.drawsNothing ? drawing.text : std::string();
    std::string why = result.landmarkFailure ? CLandmarkReadError::GetText(result.newerVersion, false)
                                             : FirstLine(result.error);
    // This also catches an error that starts with a line break, since its first line is empty.
    if (why.empty())
        why = "its data could not be read.";
    return (name.empty() ? std::string("The item") : name) + " could not be loaded: " + why;
}

std::string DescribeResultInPane(const std::string& name, const CMesh& mesh, int landmarkPoints)
{
    // Landmarks alone are a result that draws (a point set has no mesh by design).
    if (mesh.GetVertexCount() == 0 && landmarkPoints > 0)
        return {};
    // A mesh with vertices is judged even when landmarks came with it, so the points do not hide a
    // mesh that draws nothing.
    const CMeshDrawingReport drawing = DescribeMeshDrawing(mesh, name);
    return drawing.drawsNothing ? drawing.text : std::string();
}

std::string DescribeReplacedMesh(const std::string& pane, const std::string& name)
{
    return "Pane " + pane + " shows the new mesh stored for \"" + name + "\"; its landmarks were kept.";
}

std::string DescribeTakenOverPointSet(const std::string& pane, const std::string& name)
{
    return "Pane " + pane + " shows the model \"" + name +
           "\" imported over its point set; the landmarks, with the pane's changes, went with it.";
}
