/*
 * Carries mesh data between streams, decoded CMeshFileData and CMesh. On the way in, the rest of a
 * stream becomes a byte view, decoded data can be stripped of non-finite geometry and attributes,
 * and StoreMeshFileData hands the result to a mesh. The two DropNonFinite functions record their
 * removals in counters and notes inside the data, from which GetLeftOutNote builds its text. On
 * the way out, non-finite positions can be refused, and SaveWholeFile changes the target only by a
 * final rename. Per-vertex arrays run in parallel, so removals shift them together through
 * MoveVertex and KeepVertices.
 */
#include "toolbox/MeshFileSupport.h"

#include "platform/FollowFileLinks.h"
#include "toolbox/CFile.h"
#include "toolbox/ListedInWords.h"
#include "toolbox/OpenProjectFiles.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshFileData.h"
#include "toolbox/PopulatePages.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

// The view in bytes owns nothing: it points into the memory file or into staging, so that object
// must keep its buffer for as long as the bytes are parsed.
bool StageStream(Toolbox::CGenericFile& file, const std::string& name, Toolbox::CMemoryFile& staging,
                 CStagedBytes& bytes, std::string& error)
{
    const long start = file.Tell();
    const long remaining = file.GetRemaining();
    if (start < 0 || remaining < 0)
    {
        error = name + ": the data cannot be measured (the stream is not open or cannot seek)";
        return false;
    }
    // The size must fit the unsigned used for the transfer below. The test is >=, so 4294967294
    // bytes is the largest remainder that passes.
    if (static_cast<unsigned long>(remaining) >= std::numeric_limits<unsigned>::max())
    {
        error = name + ": the file is too large (" + std::to_string(remaining) +
                " bytes; at most 4 GiB are read)";
        return false;
    }
    if (auto* memory = dynamic_cast<Toolbox::CMemoryFile*>(&file))
    {
        // Offset by start, so that data[0] is the byte at the stream's position, just as in a
        // staged copy. SkipStaged depends on this.
        bytes.data = memory->GetBuffer() ? memory->GetBuffer() + start : nullptr;
        bytes.size = static_cast<std::size_t>(remaining);
        bytes.start = start;
        return true;
    }
    const unsigned size = static_cast<unsigned>(remaining);
    staging.Close();
    const bool grown = size == 0 || staging.Grow(size);
    if (grown)
        Toolbox::PopulatePages(staging.GetBuffer(), size);
    // The order of the tests matters: a failed Grow ends the condition before the read could touch
    // a buffer that is too small. An empty remainder skips the transfer and succeeds with size 0.
    if (size > 0 && (!grown || !file.ReadUCharArray(staging.GetBuffer(), size)))
    {
        // Put back on failure too, since a partial read may have moved the position the caller
        // relies on.
        file.Seek(start, Toolbox::CGenericFile::kSeekSet);
        error = name + ": the " + std::to_string(size) + " bytes of the file could not be read";
        return false;
    }
    file.Seek(start, Toolbox::CGenericFile::kSeekSet);
    bytes.data = staging.GetBuffer();
    bytes.size = size;
    bytes.start = start;
    return true;
}

// Seeks from the recorded start and not from the current position, so the result is the same
// wherever the stream stands: start 100 with 40 bytes consumed gives 140.
void SkipStaged(Toolbox::CGenericFile& file, const CStagedBytes& bytes, std::size_t consumed)
{
    file.Seek(bytes.start + static_cast<long>(consumed), Toolbox::CGenericFile::kSeekSet);
}

std::string GetStreamDisplayName(const Toolbox::CGenericFile& file, const char* fallback)
{
    const auto* disk = dynamic_cast<const Toolbox::CFile*>(&file);
    if (!disk || disk->GetPath().empty())
        return fallback;
    std::string fileName, directory;
    SplitMeshFilePath(disk->GetPath(), fileName, directory);
    return fileName;
}

namespace
{

// Empty means the file had no face colours, which is valid with triangles present; a partial set
// is not.
bool FaceColorsFit(const CMeshFileData& data)
{
    return data.faceColors.empty() || data.faceColors.size() == data.triangles.size();
}

} // namespace

// The consistency checks run before AssignGeometry, so data that fails them has had nothing moved
// out of it. The attributes are moved only once the geometry has been accepted.
bool StoreMeshFileData(CMeshFileData&& data, CMesh& mesh)
{
    if (!data.attributes.Fits(data.vertices.size()) || !FaceColorsFit(data) ||
        !mesh.AssignGeometry(std::move(data.vertices), std::move(data.colors), data.triangles))
        return false;
    mesh.SetFileAttributes(std::move(data.attributes));
    mesh.SetFileFaceColors(CMesh::ColorSet(data.faceColors.begin(), data.faceColors.end()));
    return true;
}

bool StoreMeshFileData(const CMeshFileData& data, CMesh& mesh)
{
    CMesh::ColorSet colors(data.colors.begin(), data.colors.end());
    if (!data.attributes.Fits(data.vertices.size()) || !FaceColorsFit(data) ||
        !mesh.AssignGeometry(std::vector<Toolbox::CPoint<float>>(data.vertices), std::move(colors),
                             data.triangles))
        return false;
    mesh.SetFileAttributes(data.attributes);
    mesh.SetFileFaceColors(CMesh::ColorSet(data.faceColors.begin(), data.faceColors.end()));
    return true;
}

// The indices come out in ascending order, so a writer that follows them keeps the mesh's own
// triangle order.
std::vector<int> GetWritableTriangles(const CMesh& mesh)
{
    std::vector<int> triangles;
    triangles.reserve(static_cast<std::size_t>(mesh.GetTriangleCount()));
    for (int j = 0; j < mesh.GetTriangleCount(); ++j)
    {
        if (mesh.IsTriangleSet(j))
            triangles.push_back(j);
    }
    return triangles;
}

namespace
{

bool IsFinitePoint(const Toolbox::CPoint<float>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The search resumes after the inserted text, so a replacement that itself contains from is not
// replaced again. from must not be empty, or the loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Only a count of 1 takes the singular; 0 reads as the plural, as in "0 triangles".
std::string CountOf(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string DescribeStrayVertices(const CMeshFileData& data)
{
    const Toolbox::CPoint<float>& p = data.strayPosition;
    char where[128];
    std::snprintf(where, sizeof where, "vertex %zu at (%g, %g, %g)", data.strayExample, p.x, p.y, p.z);
    return CountOf(data.strayVertices, "vertex lies", "vertices lie") +
           " more than 100 times the mesh's width away from the rest of it (the first is " + where +
           "); kept as read, they make the rest look small: delete them if they are stray points";
}

// Moves vertex from (position, colour, normal, texture coordinates) to index to, to <= from.
void MoveVertex(CMeshFileData& data, std::size_t from, std::size_t to)
{
    // With to <= from, a caller that goes through the vertices in ascending order overwrites only
    // slots it has already read, so compaction needs no second array.
    data.vertices[to] = data.vertices[from];
    if (!data.colors.empty())
        data.colors[to] = data.colors[from];
    if (!data.attributes.normals.empty())
        data.attributes.normals[to] = data.attributes.normals[from];
    if (!data.attributes.textureCoordinates.empty())
        data.attributes.textureCoordinates[to] = data.attributes.textureCoordinates[from];
}

// Keeps the first count vertices with their values.
void KeepVertices(CMeshFileData& data, std::size_t count)
{
    // Optional arrays are resized only when they hold values: resizing an empty one would invent
    // zero entries and make the mesh look coloured or textured.
    data.vertices.resize(count);
    if (!data.colors.empty())
        data.colors.resize(count);
    if (!data.attributes.normals.empty())
        data.attributes.normals.resize(count);
    if (!data.attributes.textureCoordinates.empty())
        data.attributes.textureCoordinates.resize(count);
}

// Returns true for a refusal, the reverse of the functions here that return true on success. error
// is left alone when count is 0.
bool RefuseNonFiniteCount(std::size_t count, const std::string& name, std::string& error)
{
    if (count == 0)
        return false;
    error = name + ": " + CountOf(count, "vertex has", "vertices have") +
            " a position that is not a finite number (NaN or infinite); the mesh was not written";
    return true;
}

} // namespace

// Every triangle corner must already be a valid vertex index, as corners are looked up in the
// renumbering without a range check. Success does not promise that a triangle is left;
// DropUnusedVertices tests for that.
bool DropNonFiniteGeometry(CMeshFileData& data, const std::string& name, std::string& error)
{
    const std::size_t vertexCount = data.vertices.size();
    std::size_t bad = 0;
    for (const Toolbox::CPoint<float>& p : data.vertices)
        bad += IsFinitePoint(p) ? 0 : 1;
    // Tested before the comparison with vertexCount, so that data without any vertices passes here
    // and is not reported as all NaN.
    if (bad == 0)
        return true;
    if (bad == vertexCount)
    {
        error = name + ": no vertex has a position of finite numbers (all are NaN or infinite); the file " +
                "holds no usable mesh";
        return false;
    }
    // New index of every vertex, -1 for the ones left out.
    std::vector<int> renumbered(vertexCount, -1);
    std::size_t kept = 0;
    // With five vertices of which 1 and 3 are not finite, renumbered becomes 0, -1, 1, -1, 2.
    // Triangle (0, 2, 4) then turns into (0, 1, 2), while (0, 1, 2) is dropped because its corner
    // 1 maps to -1.
    for (std::size_t i = 0; i < vertexCount; ++i)
    {
        if (!IsFinitePoint(data.vertices[i]))
            continue;
        MoveVertex(data, i, kept);
        renumbered[i] = static_cast<int>(kept++);
    }
    KeepVertices(data, kept);
    // Decided before the loop and the resize, while both sizes are still those that were read.
    const bool faceColors = data.faceColors.size() == data.triangles.size();
    std::size_t keptTriangles = 0;
    for (std::size_t j = 0; j < data.triangles.size(); ++j)
    {
        const std::array<int, 3>& triangle = data.triangles[j];
        // A separate array, because the slot written below can be the very triangle being read.
        const std::array<int, 3> corners = {renumbered[static_cast<std::size_t>(triangle[0])],
                                            renumbered[static_cast<std::size_t>(triangle[1])],
                                            renumbered[static_cast<std::size_t>(triangle[2])]};
        if (corners[0] < 0 || corners[1] < 0 || corners[2] < 0)
            continue;
        if (faceColors)
            data.faceColors[keptTriangles] = data.faceColors[j];
        data.triangles[keptTriangles++] = corners;
    }
    // The difference has to be taken before the resize, which would make it 0. Adding to the
    // counters keeps what they already held.
    data.nonFiniteTriangles += data.triangles.size() - keptTriangles;
    data.nonFiniteVertices += bad;
    data.triangles.resize(keptTriangles);
    if (faceColors)
        data.faceColors.resize(keptTriangles);
    return true;
}

// Each line starts with the name, and a line break goes only between lines. One dropped face and
// two NaN-coloured vertices in a.ply give "a.ply: 1 face with fewer than 3 vertices was left out",
// then "a.ply: 2 vertices have a colour value...".
std::string GetLeftOutNote(const std::string& name, const CMeshFileData& data)
{
    std::string note;
    if (data.droppedFaces > 0)
        note = name + ": " +
               CountOf(data.droppedFaces, "face with fewer than 3 vertices was",
                       "faces with fewer than 3 vertices were") +
               " left out";
    if (data.nonFiniteVertices > 0)
    {
        if (!note.empty())
            note += "\n";
        note += name + ": " +
                CountOf(data.nonFiniteVertices, "vertex whose position is",
                        "vertices whose positions are") +
                " not a finite number (NaN or infinite) " + (data.nonFiniteVertices == 1 ? "was" : "were") +
                " left out, with the " + CountOf(data.nonFiniteTriangles, "triangle", "triangles") +
                " that use" + (data.nonFiniteTriangles == 1 ? "s" : "") + " them";
    }
    std::vector<std::string> lines;
    if (data.nanColorVertices > 0)
        lines.push_back(CountOf(data.nanColorVertices, "vertex has", "vertices have") +
                        " a colour value that is not a number (NaN); such values were read as 0");
    if (data.nanColorFaces > 0)
        lines.push_back(CountOf(data.nanColorFaces, "face has", "faces have") +
                        " a colour value that is not a number (NaN); such values were read as 0");
    if (data.strayVertices > 0)
        lines.push_back(DescribeStrayVertices(data));
    lines.insert(lines.end(), data.unkeptValueNotes.begin(), data.unkeptValueNotes.end());
    for (const std::string& line : lines)
        note += (note.empty() ? "" : "\n") + name + ": " + line;
    return note;
}

namespace
{

// How many of values have a component that is not finite.
template <typename Values, typename IsFinite>
std::size_t CountNonFinite(const Values& values, IsFinite isFinite)
{
    std::size_t count = 0;
    for (const auto& value : values)
        count += isFinite(value) ? 0 : 1;
    return count;
}

std::string NotFiniteNote(const std::string& what, std::size_t count, const char* one)
{
    return what + " of the file are not kept: " + CountOf(count, "vertex has", "vertices have") + " " + one +
           " that is not a finite number (NaN, infinite or beyond single precision)";
}

} // namespace

// One bad value clears the whole set, since the arrays hold one entry per vertex or none. When
// DropNonFiniteGeometry has run first, the values of the vertices it removed no longer count
// against a set.
CKeptFileValues DropNonFiniteAttributes(CMeshFileData& data, const std::string& normalsName,
                                        const std::string& textureName)
{
    CVertexFileAttributes& attributes = data.attributes;
    // An empty set counts 0 bad values, so it is reported as kept and gets no note.
    const std::size_t badNormals =
        CountNonFinite(attributes.normals, [](const Toolbox::CVector<float>& n)
                       { return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z); });
    if (badNormals > 0)
    {
        attributes.normals.clear();
        data.unkeptValueNotes.push_back(NotFiniteNote(normalsName, badNormals, "a normal"));
    }
    const std::size_t badTexture =
        CountNonFinite(attributes.textureCoordinates, [](const std::array<float, 2>& uv)
                       { return std::isfinite(uv[0]) && std::isfinite(uv[1]); });
    if (badTexture > 0)
    {
        attributes.textureCoordinates.clear();
        data.unkeptValueNotes.push_back(NotFiniteNote(textureName, badTexture, "a texture coordinate"));
    }
    return {badNormals == 0, badTexture == 0};
}

namespace
{

std::string NameProperties(const char* element, const std::vector<std::string>& names)
{
    return std::string("the ") + element + (names.size() == 1 ? " property " : " properties ") +
           ListedInWords(names);
}

} // namespace

std::string NameVertexProperties(const std::vector<std::string>& names)
{
    return NameProperties("vertex", names);
}

std::string NameFaceProperties(const std::vector<std::string>& names)
{
    return NameProperties("face", names);
}

// Stray vertices and unkept normals or texture coordinates do not count as a change here.
// nonFiniteTriangles needs no test of its own: it grows only together with nonFiniteVertices.
bool ReaderChangedContent(const CMeshFileData& data)
{
    return data.droppedFaces > 0 || data.nonFiniteVertices > 0 || data.nanColorVertices > 0 ||
           data.nanColorFaces > 0;
}

bool DropUnusedVertices(CMeshFileData& data, const std::string& name, std::string& error)
{
    if (data.triangles.empty())
    {
        error = name + ": no triangle has corners of finite numbers; the file holds no usable mesh";
        return false;
    }
    // Serves first as a mark and then as the new index: -1 is unused, 0 is used. The sign of an
    // entry is read before its index is stored, so the two meanings do not clash. For five
    // vertices and the triangle (4, 1, 2) it ends as -1, 0, 1, -1, 2, and the triangle becomes (2,
    // 0, 1).
    std::vector<int> renumbered(data.vertices.size(), -1);
    for (const std::array<int, 3>& triangle : data.triangles)
        for (int corner : triangle)
            renumbered[static_cast<std::size_t>(corner)] = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < data.vertices.size(); ++i)
    {
        if (renumbered[i] < 0)
            continue;
        renumbered[i] = static_cast<int>(kept);
        MoveVertex(data, i, kept);
        ++kept;
    }
    KeepVertices(data, kept);
    for (std::array<int, 3>& triangle : data.triangles)
        for (int& corner : triangle)
            corner = renumbered[static_cast<std::size_t>(corner)];
    return true;
}

bool RefuseNonFiniteMesh(const CMesh& mesh, const std::string& name, std::string& error)
{
    std::size_t bad = 0;
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
        bad += IsFinitePoint(mesh.GetVertex(i)) ? 0 : 1;
    return RefuseNonFiniteCount(bad, name, error);
}

bool RefuseNonFiniteMesh(const CMeshFileData& data, const std::string& name, std::string& error)
{
    std::size_t bad = 0;
    for (const Toolbox::CPoint<float>& p : data.vertices)
        bad += IsFinitePoint(p) ? 0 : 1;
    return RefuseNonFiniteCount(bad, name, error);
}

bool SaveWholeFile(Toolbox::CFile& file, const std::string& path,
                   const std::function<bool(Toolbox::CFile&, std::string&)>& write, std::string& error)
{
    std::string fileName, directory;
    SplitMeshFilePath(path, fileName, directory);
    // Checked before the temporary file is opened, so a refused path leaves nothing behind on
    // disk.
    if (std::string refusal = CheckNotOpenProject(path); !refusal.empty())
    {
        error = std::move(refusal);
        return false;
    }
    // Through a link to its file: the file is replaced, and the link stays.
    const std::string target = Platform::FollowFileLinks(path);
    // Placed beside the target, so the rename stays within one directory and does not have to
    // cross file systems.
    const std::string temporary = target + ".partial~";
    if (!file.Open(temporary, Toolbox::CGenericFile::kAccessWrite))
    {
        error = fileName + ": the file cannot be created (" + std::strerror(errno) + ")";
        return false;
    }
    std::string writeError;
    // Cleared so that an error number left by some earlier call is not reported as the reason this
    // write failed.
    errno = 0;
    const bool wrote = write(file, writeError);
    // Saved at once, because Close may overwrite errno. The first failure is the one worth
    // reporting, so a close error counts only when no cause is known yet.
    int cause = wrote ? 0 : errno;
    const bool closed = file.Close();
    if (cause == 0 && !closed)
        cause = errno;
    // The rename is reached only after a complete write and a successful close, so the old file
    // stays in place until its replacement is whole.
    if (wrote && closed && std::rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    // After a good write and close, it is the rename that failed; its errno has to be read before
    // std::remove can change it.
    if (cause == 0)
        cause = errno;
    std::remove(temporary.c_str());
    // A writer's refusal is its own words; a failed write says the system's reason (a full disk). Either
    // names the file the user chose, not the temporary one.
    const bool refused = !writeError.empty() && writeError.find("could not be written") == std::string::npos;
    if (!refused && cause != 0)
        error =
            fileName + ": the file could not be written (" + std::strerror(cause) + "); nothing was saved";
    else if (!writeError.empty())
        error = ReplaceAll(writeError, temporary.substr(temporary.find_last_of('/') + 1), fileName);
    else
        error = fileName + ": the file could not be written";
    return false;
}

bool LoadWholeFile(Toolbox::CFile& file, const std::string& path,
                   const std::function<bool(Toolbox::CFile&, std::string&)>& read, std::string& error)
{
    std::string fileName, directory;
    SplitMeshFilePath(path, fileName, directory);
    if (!file.Open(path, Toolbox::CGenericFile::kAccessRead))
    {
        error = fileName + ": the file cannot be opened (" + std::strerror(errno) + ")";
        return false;
    }
    // error goes straight to read, so a note it leaves there on success reaches the caller. The
    // file is closed whether or not read succeeded, and a close failure never replaces read's own
    // message.
    const bool readOk = read(file, error);
    const bool closed = file.Close();
    if (readOk && !closed)
        error = fileName + ": the file could not be closed";
    return readOk && closed;
}

// directory + fileName gives path again: "/data/skull.ply" splits into "/data/" and "skull.ply". A
// path without a slash has an empty directory, and one that ends in a slash has an empty file
// name.
void SplitMeshFilePath(const std::string& path, std::string& fileName, std::string& directory)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
    {
        fileName = path;
        directory.clear();
        return;
    }
    fileName = path.substr(slash + 1);
    directory = path.substr(0, slash + 1);
}
