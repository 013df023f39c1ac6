/*
 * Converts triangle meshes and landmark point sets to and from the entries of a blob file.
 * ReadMesh, WriteMesh, ReadInfo and WriteInfo each wrap the caller's data in a short-lived record
 * and hand it to the base class, which works with the record through its virtual methods. Both
 * Read methods parse into local storage and check it before they touch the target, so a damaged
 * entry leaves the caller's data alone. Read and Write must keep the same field order and version
 * tests, since the stored bytes carry no field names.
 */
#include "blobs/CMeshBlob.h"

#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"

#include <climits>
#include <cstring>

namespace
{
// The arrays of one stored mesh item, read completely before the target mesh is touched.
struct CMeshArrays
{
    // x, y, z per vertex, so 3V floats, in vertex order like the normals and colours.
    std::vector<float> positions;
    // Stays empty for an item without colours.
    std::vector<std::uint8_t> colors;
    std::vector<float> normals;
    // Three vertex indices per triangle, each in 0 to V - 1 once ReadArrays has succeeded.
    std::vector<int> corners;
};

// The file must stand just behind the item's counts and flag. The size test comes before the
// resizes, so a damaged count fails here instead of asking for a huge allocation.
bool ReadArrays(Toolbox::CGenericFile& file, unsigned v, unsigned t, bool colored, CMeshArrays& arrays)
{
    const long left = file.GetRemaining();
    // 24 bytes are the position and normal floats of a vertex, 12 the indices of a triangle. A
    // coloured mesh with V = 4 and T = 2 needs 4 * 27 + 2 * 12 = 132 bytes. The sum is taken in 64
    // bits because it could wrap in 32; the INT_MAX / 3 limits keep v * 3 and t * 3 in int range.
    const std::uint64_t need = std::uint64_t(v) * (24 + (colored ? 3 : 0)) + std::uint64_t(t) * 12;
    if (left < 0 || need > std::uint64_t(left) || v > INT_MAX / 3 || t > INT_MAX / 3)
        return false;
    arrays.positions.resize(std::size_t(v) * 3);
    arrays.normals.resize(std::size_t(v) * 3);
    arrays.colors.resize(colored ? std::size_t(v) * 3 : 0);
    arrays.corners.resize(std::size_t(t) * 3);
    if (!file.ReadFloatArray(arrays.positions.data(), v * 3))
        return false;
    if (colored && !file.ReadUCharArray(arrays.colors.data(), v * 3))
        return false;
    if (!file.ReadFloatArray(arrays.normals.data(), v * 3) ||
        !file.ReadIntArray(arrays.corners.data(), t * 3))
        return false;
    // BuildMesh turns each index into a knot reference without checking it again, so one bad index
    // must reject the item.
    for (const int corner : arrays.corners)
    {
        if (corner < 0 || unsigned(corner) >= v)
            return false;
    }
    return true;
}

// Expects arrays that passed ReadArrays. V and T come from the array lengths, and Allocate has to
// run first because the copies write straight into the mesh's storage.
void BuildMesh(const CMeshArrays& arrays, bool colored, CMesh& mesh)
{
    const int v = int(arrays.positions.size() / 3);
    const int t = int(arrays.corners.size() / 3);
    mesh.Allocate(v, t);
    // An empty mesh has no element 0 whose address could be taken.
    if (v > 0)
    {
        std::memcpy(static_cast<void*>(&mesh.GetVertex(0)), arrays.positions.data(),
                    arrays.positions.size() * sizeof(float));
        std::memcpy(static_cast<void*>(&mesh.GetVertexNormal(0)), arrays.normals.data(),
                    arrays.normals.size() * sizeof(float));
        if (colored)
            std::memcpy(mesh.GetVertexColor(0), arrays.colors.data(), arrays.colors.size());
    }
    for (int i = 0; i < t; ++i)
    {
        // Corners refer to knots of this same mesh, not to indices, so they can be set only after
        // the allocation. Triangle i takes entries 3i to 3i + 2: triangle 2 uses corners[6], [7]
        // and [8].
        TRI& triangle = mesh.GetTriangle(i);
        for (int c = 0; c < 3; ++c)
            triangle.SetCorner(c, &mesh.GetKnot(arrays.corners[std::size_t(i) * 3 + c]));
    }
    mesh.SetColored(colored);
    // The normals were read; bounds and the rest are derived by the update.
    mesh.ClearUpdateFlags(CMesh::kUpdateVertexNormals);
    mesh.Update(CProgressManager());
}
} // namespace

CMeshBlob::CMeshItem::CMeshItem(CMesh* target, const CMesh* source, float weight)
    : m_target(target), m_source(source)
{
    m_weight = weight;
}

CMeshBlob::CMeshItem::~CMeshItem()
{
    // Set only when Read made the mesh itself; a mesh passed to the constructor stays with the
    // caller.
    if (m_owned)
        delete m_target;
}

std::unique_ptr<CBlobBase::CBlobItem> CMeshBlob::CMeshItem::Create() const
{
    return std::make_unique<CMeshItem>();
}

bool CMeshBlob::CMeshItem::Read(Toolbox::CGenericFile& file)
{
    float weight = 1.0f;
    unsigned v = 0;
    unsigned t = 0;
    // Starts at 1 because version 256 stores no flag but has colours in every item.
    unsigned char flag = 1;
    if (!file.ReadFloat(&weight) || !file.ReadUInt(&v) || !file.ReadUInt(&t))
        return false;
    if (file.GetVersion() >= 257 && !file.ReadUChar(&flag))
        return false;
    // Write stores only 0 or 1, so another value means damage.
    if (flag > 1)
        return false;
    CMeshArrays arrays;
    if (!ReadArrays(file, v, t, flag != 0, arrays))
        return false;
    // Created only after the arrays are complete, so a failed Read leaves an item without a target
    // still without one.
    if (!m_target)
    {
        m_target = new CMesh(CMesh::kUpdateVertexNormals);
        m_owned = true;
    }
    BuildMesh(arrays, flag != 0, *m_target);
    m_weight = weight;
    return true;
}

// Collects the corners first, since T must be written before them and counts only the triangles
// that are kept.
bool CMeshBlob::CMeshItem::Write(Toolbox::CGenericFile& file)
{
    if (!m_source)
        return false;
    const CMesh& mesh = *m_source;
    const unsigned v = unsigned(mesh.GetVertexCount());
    std::vector<int> corners;
    corners.reserve(std::size_t(mesh.GetTriangleCount()) * 3);
    // Triangles with an unset corner are left out, so that what is written can be read back.
    for (int i = 0; i < mesh.GetTriangleCount(); ++i)
    {
        if (!mesh.IsTriangleSet(i))
            continue;
        for (int c = 0; c < 3; ++c)
            corners.push_back(mesh.GetTriangle(i).GetVertex(c));
    }
    // Can be below the mesh's triangle count: 10 triangles with 2 skipped give 24 corners and T =
    // 8.
    const unsigned t = unsigned(corners.size() / 3);
    const unsigned char flag = mesh.IsColored() && mesh.GetColorSetCount() > 0 ? 1 : 0;
    // The format needs exactly V normals. A mesh with fewer gets zero vectors for the rest, and
    // extra ones are cut off.
    std::vector<float> normals(std::size_t(v) * 3, 0.0f);
    const int stored = std::min(mesh.GetVertexNormalCount(), int(v));
    if (stored > 0)
        std::memcpy(normals.data(), &mesh.GetVertexNormal(0), std::size_t(stored) * 3 * sizeof(float));
    bool ok =
        file.WriteFloat(&m_weight) && file.WriteUInt(&v) && file.WriteUInt(&t) && file.WriteUChar(&flag);
    if (ok && v > 0)
        ok = file.WriteFloatArray(&mesh.GetVertex(0).x, v * 3);
    if (ok && flag && v > 0)
        ok = file.WriteUCharArray(mesh.GetVertexColor(0), v * 3);
    return ok && file.WriteFloatArray(normals.data(), v * 3) && file.WriteIntArray(corners.data(), t * 3);
}

// Items of another type or without a target are skipped, not treated as errors.
bool CMeshBlob::CMeshItem::Combine(const std::vector<CBlobItem*>& items)
{
    if (!m_target)
        return false;
    std::vector<CMesh*> meshes;
    for (CBlobItem* item : items)
    {
        auto* meshItem = dynamic_cast<CMeshItem*>(item);
        if (meshItem && meshItem->m_target)
            meshes.push_back(meshItem->m_target);
    }
    m_target->Merge(meshes);
    return true;
}

std::unique_ptr<CBlobBase::CExtraInfo> CMeshBlob::CMeshExtraInfo::Create() const
{
    return std::make_unique<CMeshExtraInfo>();
}

bool CMeshBlob::CMeshExtraInfo::Read(Toolbox::CGenericFile& file)
{
    if (!m_target.points)
        return false;
    unsigned n = 0;
    if (!file.ReadUInt(&n))
        return false;
    const bool flags = file.GetVersion() > 257;
    // A point takes 12 bytes, or 14 with its two flag bytes, and the fixed tail 32: centroid 12,
    // scale 4, integers 16. Ten flagged points need 10 * 14 + 32 = 172 bytes. The limit on n keeps
    // the int conversion below valid.
    const long left = file.GetRemaining();
    if (left < 0 || std::uint64_t(n) * (flags ? 14 : 12) + 32 > std::uint64_t(left) || n > INT_MAX)
        return false;
    CSimplePointSet points;
    points.Reserve(int(n));
    for (unsigned i = 0; i < n; ++i)
    {
        unsigned char missing = 0;
        unsigned char second = 0;
        float xyz[3];
        if (flags && (!file.ReadUChar(&missing) || !file.ReadUChar(&second)))
            return false;
        if (!file.ReadFloatArray(xyz, 3))
            return false;
        points.AddPoint(Toolbox::CPoint<float>(xyz[0], xyz[1], xyz[2]), missing != 0, second);
    }
    std::array<float, 3> centroid{};
    float scale = 0;
    std::array<int, 4> frame{};
    if (!file.ReadFloatArray(centroid.data(), 3) || !file.ReadFloat(&scale) ||
        !file.ReadIntArray(frame.data(), 4))
        return false;
    *m_target.points = std::move(points);
    // Only the point set is required; a null pointer for another target means its value is read
    // and dropped.
    if (m_target.centroid)
        *m_target.centroid = centroid;
    if (m_target.scale)
        *m_target.scale = scale;
    if (m_target.frame)
        *m_target.frame = frame;
    return true;
}

// The flag bytes depend on the version of the file being written, by the same test as in Read, so
// appending to an older file keeps that file's layout.
bool CMeshBlob::CMeshExtraInfo::Write(Toolbox::CGenericFile& file)
{
    if (!m_source.points)
        return false;
    const CSimplePointSet& points = *m_source.points;
    const unsigned n = unsigned(points.GetCount());
    const bool flags = file.GetVersion() > 257;
    bool ok = file.WriteUInt(&n);
    for (unsigned i = 0; ok && i < n; ++i)
    {
        const unsigned char missing = points.IsMissing(int(i)) ? 1 : 0;
        const unsigned char second = points.GetFlag(int(i));
        if (flags)
            ok = file.WriteUChar(&missing) && file.WriteUChar(&second);
        const Toolbox::CPoint<float>* p = points.GetPoint(int(i));
        const float xyz[3] = {p->x, p->y, p->z};
        ok = ok && file.WriteFloatArray(xyz, 3);
    }
    return ok && file.WriteFloatArray(m_source.centroid.data(), 3) && file.WriteFloat(&m_source.scale) &&
           file.WriteIntArray(m_source.frame.data(), 4);
}

CMeshBlob::CMeshBlob(int kind) : CBlobBase(kind)
{
}

CMeshBlob::~CMeshBlob()
{
    // Closing here runs while the object is still a CMeshBlob; virtual calls made from the base
    // destructor would no longer reach this class's overrides.
    Close();
}

std::unique_ptr<CBlobBase> CMeshBlob::Create() const
{
    return std::make_unique<CMeshBlob>(m_kind);
}

// The record borrows mesh, so its destructor leaves it alone. weight is overwritten even when the
// read fails, with whatever the record then holds; a new record starts at 1.0.
bool CMeshBlob::ReadMesh(int step, int item, CMesh& mesh, float& weight)
{
    CMeshItem record(&mesh, nullptr);
    const bool ok = ReadItem(step, item, record);
    weight = record.GetWeight();
    return ok;
}

bool CMeshBlob::WriteMesh(int step, int item, const CMesh& mesh, float weight)
{
    CMeshItem record(nullptr, &mesh, weight);
    return WriteItem(step, item, record);
}

bool CMeshBlob::WriteInfo(int step, const CSimplePointSet& points, const std::array<float, 3>& centroid,
                          float scale, const std::array<int, 4>& frame)
{
    // Centroid, scale and frame are copied into the record, but the points are only referenced and
    // must live until the write returns.
    CMeshExtraInfo info(CMeshExtraInfo::CConstData{&points, centroid, scale, frame});
    return WriteExtraInfo(step, info);
}

bool CMeshBlob::ReadInfo(int step, CSimplePointSet& points, std::array<float, 3>& centroid, float& scale,
                         std::array<int, 4>& frame)
{
    CMeshExtraInfo info(CMeshExtraInfo::CData{&points, &centroid, &scale, &frame});
    return ReadExtraInfo(step, info);
}
