/*
 * Keeps a blob surface and, in the second form, a fitter's mesh in step, and turns match records
 * into the input of the textured fit. Handle translates template vertex indices through m_indexMap
 * into the handles that both surfaces share. BuildCorrespondences leaves its targets and weights
 * in members, where RunTexturedFit, DeformToTargets and DeformByOrientations read them, so it has
 * to run first. A null m_fitter marks the first form and turns those calls into no-ops.
 */
#include "transfer/COpenMeshWrapper.h"

#include "toolbox/CMesh.h"

COpenMeshWrapper::COpenMeshWrapper(const CMesh& templateMesh, const CMesh& targetMesh,
                                   const std::vector<LandmarkInput>& landmarks,
                                   const std::vector<float>& laplacianWeights)
    : m_blob(std::make_unique<BlobLandmark>())
{
    m_blob->SetUpLandmarks(templateMesh, targetMesh, landmarks, m_indexMap, laplacianWeights);
}

COpenMeshWrapper::COpenMeshWrapper(const CMesh& templateMesh, const CMesh& targetMesh,
                                   const std::vector<float>& laplacianWeights, float fitScale,
                                   const TransferParameters* parameters)
    : m_blob(std::make_unique<BlobLandmark>()), m_fitScale(fitScale),
      m_fitter(std::make_unique<TexturedFitter>(parameters))
{
    // The blob and m_indexMap must be filled before the fitter is built from that blob.
    m_blob->InitialiseFromMeshes(templateMesh, targetMesh, m_indexMap, laplacianWeights);
    m_fitter->BuildFromBlob(*m_blob, m_fitScale);
}

// Answers -1 for an index missing from the map; callers test for a negative handle before using
// it.
int COpenMeshWrapper::Handle(int i) const
{
    const auto found = m_indexMap.find(i);
    return found == m_indexMap.end() ? -1 : found->second;
}

bool COpenMeshWrapper::GetVertexPosition(Toolbox::CPoint<float>& out, int i) const
{
    const int h = Handle(i);
    if (h < 0)
        return false;
    const BlobMesh::Point& p = m_blob->point(m_blob->vertex_handle(static_cast<unsigned>(h)));
    out =
        Toolbox::CPoint<float>(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
    return true;
}

bool COpenMeshWrapper::GetVertexNormal(Toolbox::CVector<float>& out, int i) const
{
    const int h = Handle(i);
    if (h < 0)
        return false;
    const BlobMesh::Normal& n = m_blob->normal(m_blob->vertex_handle(static_cast<unsigned>(h)));
    out =
        Toolbox::CVector<float>(static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]));
    return true;
}

void COpenMeshWrapper::SetPoint(int i, const Toolbox::CPoint<float>& point)
{
    const int h = Handle(i);
    if (h < 0 || !m_fitter)
        return;
    m_blob->set_point(m_blob->vertex_handle(static_cast<unsigned>(h)),
                      BlobMesh::Point(point.x, point.y, point.z));
    // The fitter's mesh is indexed by the blob handle h, not by the template index i.
    m_fitter->GetMesh().SetVertex(h, point);
}

void COpenMeshWrapper::SetAnchors(const std::vector<int>& vertices, const Points& points)
{
    std::vector<int> handles;
    std::vector<float> coordinates;
    const std::size_t n = std::min(vertices.size(), points.size());
    handles.reserve(n);
    coordinates.reserve(3 * n);
    for (std::size_t j = 0; j < n; ++j)
    {
        // A vertex outside the template drops its point as well, which keeps three coordinates per
        // handle: vertices {4, 99, 7} with 99 unknown give two handles and six coordinates.
        const int h = Handle(vertices[j]);
        if (h < 0)
            continue;
        handles.push_back(h);
        coordinates.insert(coordinates.end(), {points[j].x, points[j].y, points[j].z});
    }
    m_blob->SetAnchors(handles, coordinates);
}

bool COpenMeshWrapper::Smooth(const std::vector<float>& anchorWeights)
{
    return m_blob->SmoothPass(anchorWeights);
}

bool COpenMeshWrapper::CopyToMesh(CMesh& mesh) const
{
    return m_blob->CopyToMesh(mesh, m_indexMap);
}

void COpenMeshWrapper::SetPointsAndSync(const CMesh& mesh)
{
    if (!m_fitter)
        return;
    // Vertices beyond the end of a smaller mesh keep their blob positions. Only the blob is
    // written here; the fitter follows in the single sync afterwards.
    for (const auto& [i, h] : m_indexMap)
        if (i >= 0 && i < mesh.GetVertexCount())
        {
            const Toolbox::CPoint<float>& p = mesh.GetVertex(i);
            m_blob->set_point(m_blob->vertex_handle(static_cast<unsigned>(h)), BlobMesh::Point(p.x, p.y, p.z));
        }
    SyncTexturedMesh();
}

void COpenMeshWrapper::SyncTexturedMesh()
{
    if (!m_fitter)
        return;
    m_blob->ComputeVertexNormals(0);
    m_fitter->PullFromBlob();
}

// Reads m_fitter without a test, so the caller must have checked it, as BuildCorrespondences does.
// An unknown vertex gives a default point, so the lists built from it still get one entry per
// record.
Toolbox::CPoint<float> COpenMeshWrapper::FitterPosition(int i) const
{
    const int h = Handle(i);
    const std::vector<TexturedMesh::Point>& vertices = m_fitter->GetMesh().vertices;
    return h < 0 || h >= static_cast<int>(vertices.size()) ? Toolbox::CPoint<float>() : vertices[h];
}

int COpenMeshWrapper::BuildCorrespondences(const std::vector<MatchRecord>& records, Points& modelPoints,
                                           Points& matchedPoints, Points& innerAnchorPoints,
                                           Points& anchorPoints)
{
    // Emptied before the fitter test, so a first-form wrapper hands back empty lists.
    m_targetPoints.clear();
    m_targetOrientations.clear();
    m_positionWeights.clear();
    m_orientationWeights.clear();
    modelPoints.clear();
    matchedPoints.clear();
    innerAnchorPoints.clear();
    anchorPoints.clear();
    if (!m_fitter)
        return 0;
    m_targetPoints.reserve(records.size());
    m_targetOrientations.reserve(records.size());
    for (std::size_t k = 0; k < records.size(); ++k)
    {
        const MatchRecord& record = records[k];
        const int match = static_cast<int>(k);
        // These two kinds add a target and an orientation but no weights, so the weight lists can
        // be shorter than the target list. Kinds {0, -2, -1, 1} give four targets with matches 0
        // to 3, two entries in each weight list, one model/matched pair, one inner anchor and one
        // anchor.
        if (record.kind == -2 || record.kind == 1)
        {
            if (record.kind == -2)
                innerAnchorPoints.push_back(FitterPosition(record.templateVertex));
            m_targetPoints.push_back(TargetPoint{match, {0, 0, 0}, record.kind});
            m_targetOrientations.push_back(TargetOrientation{match, Quaternion(0, 0, 0, 0), record.kind});
            continue;
        }
        const Toolbox::CPoint<float>& position = record.CurrentPosition();
        const Quaternion& orientation =
            record.useSecondCandidate ? record.secondOrientation : record.firstOrientation;
        if (record.kind == -1)
            anchorPoints.push_back(FitterPosition(record.templateVertex));
        m_orientationWeights.push_back(record.orientationWeight);
        m_positionWeights.push_back(record.positionWeight);
        m_targetPoints.push_back(TargetPoint{match, {position.x, position.y, position.z}, record.kind});
        m_targetOrientations.push_back(TargetOrientation{match, orientation, record.kind});
        if (record.kind == 0)
        {
            // Both lists grow together, so entry j of one belongs with entry j of the other.
            modelPoints.push_back(FitterPosition(record.templateVertex));
            matchedPoints.push_back(position);
        }
    }
    return static_cast<int>(records.size());
}

bool COpenMeshWrapper::RunTexturedFit()
{
    return m_fitter && m_fitter->Fit(m_targetPoints, m_orientationWeights, m_positionWeights);
}

void COpenMeshWrapper::DeformToTargets()
{
    if (m_fitter)
        m_fitter->DeformToTargets(m_targetPoints, m_targetOrientations);
}

void COpenMeshWrapper::DeformByOrientations()
{
    if (m_fitter)
        m_fitter->DeformByOrientations(m_targetOrientations);
}
