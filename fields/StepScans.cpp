#include "fields/StepScans.h"

#include "toolbox/CMesh.h"
#include "toolbox/LiesInsideSurface.h"
#include "blobs/CMeshBlob.h"

#include <filesystem>
#include <numeric>

std::string BlendInputPath(const std::string& fieldsPath)
{
    const std::filesystem::path p(fieldsPath);
    const std::string name = p.filename().string();
    if (name.rfind("e.", 0) != 0 || name.size() <= 2)
        return {};
    return (p.parent_path() / name.substr(2)).string();
}

CStepScans::CStepScans(std::string fieldsPath, int step) : m_path(std::move(fieldsPath)), m_step(step)
{
}

CStepScans::~CStepScans() = default;

void CStepScans::Read()
{
    m_read = true;
    const std::string path = BlendInputPath(m_path);
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error))
        return;
    std::unique_ptr<CBlobBase> blob = CBlobBase::OpenBlob(path);
    auto* meshes = dynamic_cast<CMeshBlob*>(blob.get());
    if (!meshes || m_step < 0 || m_step >= meshes->GetStepCount())
        return;
    for (int i = 0; i < meshes->GetItemCount(); ++i)
    {
        CMesh mesh;
        float weight = 0;
        if (!meshes->ReadMesh(m_step, i, mesh, weight) || !(weight > 0))
            continue;
        auto scan = std::make_unique<Scan>();
        scan->vertices.resize(3 * static_cast<std::size_t>(mesh.GetVertexCount()));
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            for (int k = 0; k < 3; ++k)
                scan->vertices[3 * static_cast<std::size_t>(v) + k] = mesh.GetVertex(v)[k];
        scan->triangles.resize(3 * static_cast<std::size_t>(mesh.GetTriangleCount()));
        bool inRange = true;
        for (int t = 0; t < mesh.GetTriangleCount(); ++t)
            for (int k = 0; k < 3; ++k)
            {
                const int v = mesh.GetTriangle(t).GetVertex(k);
                inRange = inRange && v >= 0 && v < mesh.GetVertexCount();
                scan->triangles[3 * static_cast<std::size_t>(t) + k] = v;
            }
        if (!inRange)
            continue;
        m_scans.push_back(std::move(scan));
    }
}

bool CStepScans::Hold(const CPartInside& part)
{
    if (!m_read)
        Read();
    std::vector<CTriangleLineSearch::Hit> hits;
    for (const auto& scan : m_scans)
    {
        if (!scan->search)
        {
            scan->all.resize(scan->triangles.size() / 3);
            std::iota(scan->all.begin(), scan->all.end(), 0);
            scan->search = std::make_unique<CTriangleLineSearch>(scan->vertices, scan->triangles, scan->all);
        }
        if (LiesMostlyInsideSurface(
                *scan->search, part.point, [](int) { return true; }, hits) == part.solid)
            return true;
    }
    return false;
}

std::vector<const CScanArrays*> CStepScans::Scans()
{
    if (!m_read)
        Read();
    std::vector<const CScanArrays*> scans;
    for (const auto& scan : m_scans)
        scans.push_back(scan.get());
    return scans;
}
