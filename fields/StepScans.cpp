/*
 * Answers whether the scans behind a blended step hold a part at a point, reading them from the
 * meshes blob whose path BlendInputPath derives. Count opens the blob on its first call and sizes
 * the per-mesh slots, so it has to run before Read, which checks no bounds. Read fills a slot
 * once, and HoldsAt builds that scan's line search on the first question. Hold and Holders walk
 * the slots in step order and skip the null ones.
 */
#include "fields/StepScans.h"

#include "toolbox/LiesInsideSurface.h"
#include "blobs/CMeshBlob.h"

#include <filesystem>
#include <numeric>

std::string BlendInputPath(const std::string& fieldsPath)
{
    const std::filesystem::path p(fieldsPath);
    const std::string name = p.filename().string();
    // "dir/e.skull" gives "dir/skull"; a bare "e." has nothing left after the prefix and gives an
    // empty path.
    if (name.rfind("e.", 0) != 0 || name.size() <= 2)
        return {};
    return (p.parent_path() / name.substr(2)).string();
}

CStepScans::CStepScans(std::string fieldsPath, int step) : m_path(std::move(fieldsPath)), m_step(step)
{
}

CStepScans::~CStepScans() = default;

void CStepScans::Open()
{
    // Set before any check, so a failed opening is not tried again and Count stays 0.
    m_opened = true;
    const std::string path = BlendInputPath(m_path);
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error))
        return;
    m_blob = CBlobBase::OpenBlob(path);
    auto* meshes = dynamic_cast<CMeshBlob*>(m_blob.get());
    if (!meshes || m_step < 0 || m_step >= meshes->GetStepCount())
    {
        m_blob.reset();
        return;
    }
    m_read.assign(static_cast<std::size_t>(meshes->GetItemCount()), 0);
    m_scans.resize(m_read.size());
}

int CStepScans::Count()
{
    if (!m_opened)
        Open();
    return static_cast<int>(m_scans.size());
}

CStepScans::Scan* CStepScans::Read(int i)
{
    // Needs i within 0 .. Count() - 1.
    const auto at = static_cast<std::size_t>(i);
    if (m_read[at])
        return m_scans[at].get();
    // Marked before the mesh is read, so a mesh that fails or has no weight stays null and is not
    // read again.
    m_read[at] = 1;
    auto scan = std::make_unique<Scan>();
    scan->mesh = std::make_unique<CMesh>();
    CMesh& mesh = *scan->mesh;
    float weight = 0;
    // Written as a negation so that a NaN weight is refused too.
    if (!static_cast<CMeshBlob&>(*m_blob).ReadMesh(m_step, i, mesh, weight) || !(weight > 0))
        return nullptr;
    scan->vertices.resize(3 * static_cast<std::size_t>(mesh.GetVertexCount()));
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        for (int k = 0; k < 3; ++k)
            scan->vertices[3 * static_cast<std::size_t>(v) + k] = mesh.GetVertex(v)[k];
    scan->triangles.resize(3 * static_cast<std::size_t>(mesh.GetTriangleCount()));
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        for (int k = 0; k < 3; ++k)
        {
            const int v = mesh.GetTriangle(t).GetVertex(k);
            // One corner out of range refuses the whole mesh, since the corners index the vertex
            // array.
            if (v < 0 || v >= mesh.GetVertexCount())
                return nullptr;
            scan->triangles[3 * static_cast<std::size_t>(t) + k] = v;
        }
    m_scans[at] = std::move(scan);
    return m_scans[at].get();
}

const CScanArrays* CStepScans::ScanAt(int i)
{
    return i >= 0 && i < Count() ? Read(i) : nullptr;
}

const CMesh* CStepScans::MeshAt(int i)
{
    const Scan* scan = i >= 0 && i < Count() ? Read(i) : nullptr;
    return scan ? scan->mesh.get() : nullptr;
}

bool CStepScans::HoldsAt(int i, const CPartInside& part, std::vector<CTriangleLineSearch::Hit>& hits)
{
    Scan* scan = Read(i);
    if (!scan)
        return false;
    if (!scan->search)
    {
        scan->all.resize(scan->triangles.size() / 3);
        std::iota(scan->all.begin(), scan->all.end(), 0);
        scan->search = std::make_unique<CTriangleLineSearch>(scan->vertices, scan->triangles, scan->all);
    }
    // Every line agrees: a hole or an open rim of the scan near the place (where specks of the blend
    // form) sways some of them.
    const int odd = OddHalfLines(
        *scan->search, part.point, [](int) { return true; }, hits);
    // A solid needs all 6 half-lines odd and a cavity none, so a count of 4 holds neither.
    return odd == (part.solid ? 6 : 0);
}

bool CStepScans::Hold(const CPartInside& part, bool every)
{
    std::vector<CTriangleLineSearch::Hit> hits;
    bool any = false;
    for (int i = 0; i < Count(); ++i)
    {
        if (!Read(i))
            continue;
        const bool holds = HoldsAt(i, part, hits);
        // The first answer that differs from every settles it: a holder gives true for "any", a
        // non-holder false for "every".
        if (holds != every)
            return holds;
        any = true;
    }
    return every && any;
}

std::vector<int> CStepScans::Holders(const CPartInside& part)
{
    std::vector<CTriangleLineSearch::Hit> hits;
    std::vector<int> holders;
    for (int i = 0; i < Count(); ++i)
        if (Read(i) && HoldsAt(i, part, hits))
            holders.push_back(i);
    return holders;
}
