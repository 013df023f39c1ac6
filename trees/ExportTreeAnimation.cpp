/*
 * Writes a tree's morph sequence, starting from the root, to a spanning blob with one record set
 * per frame. For each frame, FillFrameRecord reads the stored mesh, scales and aligns it and turns
 * it into a record; ExportTreeAnimation adds the rendered picture, if there is one, and writes the
 * set. The first failure ends the loop, and the partial export is removed. The loader is marked
 * busy from before the old files are removed until the blob is closed.
 */
#include "trees/ExportTreeAnimation.h"

#include "trees/MeshTransforms.h"
#include "blobs/CCompositionSpanningBlob.h"
#include "blobs/CLandmarkRecordSet.h"
#include "blobs/SpanningPartPath.h"

#include "toolbox/CMesh.h"
#include "toolbox/CRGBImage.h"
#include "toolbox/CSimplePointSet.h"

#include <filesystem>

namespace
{

// Estimated bytes of one frame's record set.
constexpr std::uint32_t kItemSize = 60000000;

void RemoveExport(const std::string& path)
{
    std::error_code ignored;
    // Parts are removed from index 0 upwards until a removal reports nothing removed, so no part
    // count is needed. The error code is ignored because a missing file is the normal end.
    for (int i = 0; std::filesystem::remove(SpanningPartPath(path, i), ignored); ++i)
    {
    }
    std::filesystem::remove(path, ignored);
}

} // namespace

bool FillFrameRecord(const CTreeLoadingInterface::CFrame& frame, const std::array<float, 6>& extent,
                     CMeshRecord& record)
{
    if (frame.entry == nullptr || frame.entry->blob == nullptr)
        return false;
    CMesh mesh;
    float weight = 0;
    CSimplePointSet points;
    std::array<float, 3> centre{};
    float scale = 1;
    std::array<int, 4> corners{};
    // A mesh without vertices counts as a failed read. The record is not touched until all reads
    // have succeeded.
    if (!frame.entry->blob->ReadMesh(frame.step, -1, mesh, weight) || mesh.GetVertexCount() == 0 ||
        !frame.entry->blob->ReadInfo(frame.step, points, centre, scale, corners))
        return false;
    ScaleMeshAndLandmarks(mesh, points, centre, scale);
    // Checks the four indices against the points; a blob's own numbers are not trusted.
    AlignMeshToBasePlane(mesh, points, corners, extent);
    // Starts from a fresh record, so nothing a caller left in it is carried into this frame.
    record = CMeshRecord();
    record.k = 1;
    record.vertices.reserve(static_cast<std::size_t>(mesh.GetVertexCount()));
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        CPointRecord point;
        if (mesh.IsColored())
        {
            const std::uint8_t* colour = mesh.GetVertexColor(v);
            // Colour bytes become fractions from 0 to 1: 51 gives 0.2. Points of an uncoloured
            // mesh keep the header's defaults.
            point.header.red = colour[0] / 255.0f;
            point.header.green = colour[1] / 255.0f;
            point.header.blue = colour[2] / 255.0f;
        }
        const Toolbox::CPoint<float>& p = mesh.GetVertex(v);
        point.x = p.x;
        point.y = p.y;
        point.z = p.z;
        record.vertices.push_back(point);
    }
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& corners = mesh.GetTriangle(t);
        // Unset triangles are left out, so the record may hold fewer than the mesh. Vertices are
        // all copied in order, so the corner numbers still fit.
        if (!corners.IsSet())
            continue;
        CTriangleRecord triangle;
        for (int c = 0; c < 3; ++c)
            triangle.vertices[static_cast<std::size_t>(c)] = corners.GetVertex(c);
        record.triangles.push_back(triangle);
    }
    return true;
}

bool ExportTreeAnimation(CTreeLoadingInterface& loader, const CEvolutionaryTree& tree,
                         const std::string& path, const std::array<float, 6>& extent,
                         const TreeFrameRenderer& render, std::string& error)
{
    // The text must start empty, since the loop below reads an empty error as success.
    error.clear();
    std::vector<CTreeLoadingInterface::CFrame> frames;
    loader.BuildSequenceFromRoot(frames, &tree);
    // Returns before anything is deleted, so an earlier export at path survives when there is
    // nothing to write.
    if (frames.empty())
    {
        error = "The tree has no morph sequences to export.";
        return false;
    }
    loader.SetBusy(true);
    // Part files left from a longer earlier export would otherwise be able to remain beside the
    // new ones and be listed as part of this animation.
    RemoveExport(path);
    CCompositionSpanningBlob blob;
    CBlobBase::MissingList missing;
    bool done = blob.OpenOrCreateParts(path, static_cast<int>(frames.size()), 1, kItemSize, &missing);
    if (!done)
        error = "Could not create file: " + path;
    for (std::size_t i = 0; i < frames.size() && done; ++i)
    {
        CLandmarkRecordSet set;
        CMeshRecord record;
        CRGBImage image;
        if (!FillFrameRecord(frames[i], extent, record))
            error = "The shape of frame " + std::to_string(i) + " cannot be read.";
        else if (render && !render(frames[i], image))
            error = "The tree could not be drawn for frame " + std::to_string(i) + ".";
        else
        {
            set.AddToArray6(record);
            // Without a renderer the image stays empty and the frame is stored with its shape
            // alone.
            if (image.GetWidth() > 0)
                set.AddImage(image);
            if (!blob.WriteRecordSet(static_cast<int>(i), 0, set))
                error = "Could not write frame " + std::to_string(i) + " to " + path;
        }
        done = error.empty();
    }
    // Closed before the removal below, since some platforms, such as Windows, refuse to delete a
    // file that is still open.
    blob.Close();
    if (!done)
        RemoveExport(path);
    loader.SetBusy(false);
    return done;
}
