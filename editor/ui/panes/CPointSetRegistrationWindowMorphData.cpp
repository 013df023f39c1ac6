// Pane C's pre-computed morph data: the pair's ".tpsseq" sequence or its morph blob, the steps fetched
// from them, and the pre-computation of the blob.
#include "editor/ui/panes/CPointSetRegistrationWindow.h"

#include "editor/DisplayFlags.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "views/CTextureFont.h"
#include "morphometrics/CAlignmentOptions.h"
#include "morphometrics/PrecomputeMorphBlob.h"
#include "platform/Reporter.h"
#include "project/CBlobInterface.h"
#include "project/CMeshData.h"
#include "project/MorphBlobStorage.h"

#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace
{
// PrecomputeMorph asks this only after the point checks pass, so a pair that cannot be warped
// never brings up the question.
constexpr const char* kLongQuestion = "This could take a long time. Are you sure you want to continue?";

// The name of the pair's morph files: A's specimen name, ".", B's, then the extension.
std::string GetMorphFileName(const CMeshDataRegistrationWindow& paneA,
                             const CMeshDataRegistrationWindow& paneB, const char* extension)
{
    // Specimens named "x" and "y" with ".blob" give "x.y.blob". The order counts: with the panes
    // swapped the name is "y.x.blob", another file. Both panes must hold a specimen, as neither
    // pointer is tested here.
    return paneA.GetMeshData()->GetName() + "." + paneB.GetMeshData()->GetName() + extension;
}
} // namespace


bool CPointSetRegistrationWindow::HasMorphData() const
{
    // A blob counts only while it is open; a sequence counts as soon as it is present, whatever
    // the blob's state.
    return m_sequence.IsPresent() || (m_morphBlob && m_morphBlob->IsOpen());
}

// Looks for a sequence first and opens a blob only when there is none, the same preference
// FetchMorphStep has. Both panes must hold a specimen.
void CPointSetRegistrationWindow::OpenMorphData(const CMeshDataRegistrationWindow& paneA,
                                                const CMeshDataRegistrationWindow& paneB,
                                                const std::string& projectFolder, CModelDatabase* database)
{
    const std::string name = GetMorphFileName(paneA, paneB, ".tpsseq");
    const int countA = paneA.GetMeshData()->GetMesh().GetVertexCount();
    const int countB = paneB.GetMeshData()->GetMesh().GetVertexCount();
    // The short circuit sets the search order: the project folder first, then, if that is empty or
    // the read fails, the bare name, which resolves against the current directory.
    if (projectFolder.empty() ||
        !m_sequence.ReadFile((std::filesystem::path(projectFolder) / name).string(), countA, countB))
        m_sequence.ReadFile(name, countA, countB);
    if (m_sequence.IsPresent())
        return;
    // The old blob goes first, together with its meshes and the loaded mark; otherwise
    // LoadBlobMeshes would keep answering for the previous pair.
    CloseMorphBlob();
    m_morphBlob = OpenMorphBlob(database, GetMorphFileName(paneA, paneB, ".blob"));
}

// Can be called with no blob open, as the destructor may do. m_blobUsable needs no reset: it is
// read only after LoadBlobMeshes has set it again.
void CPointSetRegistrationWindow::CloseMorphBlob()
{
    if (m_morphBlob)
        m_morphBlob->Close();
    m_morphBlob.reset();
    m_blobMeshesLoaded = false;
    for (CMesh* mesh : {&m_blobStartA, &m_blobStartB, &m_blobEndA, &m_blobEndB})
        mesh->Clear();
}

// Reads the first and last step of both surfaces once per opened blob and remembers the outcome,
// so a failure is reported once and not at each step fetched. m_morphBlob must not be null;
// FetchMorphStep tests it before calling.
bool CPointSetRegistrationWindow::LoadBlobMeshes()
{
    if (m_blobMeshesLoaded)
        return m_blobUsable;
    m_blobMeshesLoaded = true;
    float weight = 0.0f;
    // A blob without steps gives last = -1 and nothing is read. With a single step last is 0, and
    // start and end are the same stored mesh.
    const int last = m_morphBlob->GetStepCount() - 1;
    const bool read = last >= 0 && m_morphBlob->ReadMesh(0, 0, m_blobStartA, weight) &&
                      m_morphBlob->ReadMesh(0, 1, m_blobStartB, weight) &&
                      m_morphBlob->ReadMesh(last, 0, m_blobEndA, weight) &&
                      m_morphBlob->ReadMesh(last, 1, m_blobEndB, weight);
    std::string problem = read ? "" : "its steps cannot be read";
    // The start and end of each surface must suit each other before anything is blended. The
    // checks stop at the first problem, so the message names just one.
    if (problem.empty())
        problem = CMesh::InterpolationRefusal(m_blobStartA, m_blobEndA);
    if (problem.empty())
        problem = CMesh::InterpolationRefusal(m_blobStartB, m_blobEndB);
    m_blobUsable = problem.empty();
    if (!m_blobUsable)
        Platform::ShowMessage("The pre-computed morph of this pair cannot be shown: " + problem + ".");
    return m_blobUsable;
}

// The two sources answer differently: a sequence fills points and value, while a blob rebuilds the
// pane's own meshes and leaves both arguments untouched. For a blob, list 0 must be fetched before
// list 1 of the same k, because the combined mesh is merged during the second call.
void CPointSetRegistrationWindow::FetchMorphStep(int k, int list, CSimplePointSet& points, float& value,
                                                 float& /*weight*/)
{
    if (m_sequence.IsPresent())
    {
        // A step or list out of range leaves points and value as the caller passed them.
        if (k < 0 || k >= CMorphSequence::kStepCount || (list != 0 && list != 1))
            return;
        points = m_sequence.GetFrame(list, k).points;
        value = m_sequence.GetFrame(list, k).value;
        return;
    }
    if (!m_morphBlob || !m_morphBlob->IsOpen())
        return;
    if (!LoadBlobMeshes())
    {
        // Nothing of this morph can be shown: no surface of another morph stays under its caption.
        for (CMesh* mesh : {&m_redMesh, &m_blueMesh, &m_combinedMesh})
            mesh->Clear();
        return;
    }
    // The stored steps between the ends are not read: k = 25 gives t = 0.25, a blend a quarter of
    // the way from the first stored step to the last.
    const float t = static_cast<float>(k) / 100.0f;
    // Interpolate keeps the target's coloured mark: each surface is coloured only as its stored meshes are,
    // and the merge (which marks its result coloured, black where a part has no colours) only when both
    // parts are.
    if (list == 0)
    {
        if (m_redMesh.Interpolate(t, m_blobStartA, m_blobEndA))
            m_redMesh.SetColored(m_blobStartA.IsColored());
    }
    else if (list == 1)
    {
        if (m_blueMesh.Interpolate(t, m_blobStartB, m_blobEndB))
            m_blueMesh.SetColored(m_blobStartB.IsColored());
        // Takes the red mesh as the last list 0 call left it, so fetching list 1 alone would join
        // surfaces of two different steps.
        m_combinedMesh.Merge({&m_redMesh, &m_blueMesh});
        m_combinedMesh.SetColored(m_redMesh.IsColored() && m_blueMesh.IsColored());
    }
}

// Shows the stored morph at t when the pair already has one, and then slide and allowDuplicates
// play no part. Otherwise it checks the landmarks, asks the user and computes the blob.
void CPointSetRegistrationWindow::PrecomputeMorph(CMeshDataRegistrationWindow& paneA,
                                                  CMeshDataRegistrationWindow& paneB, float t,
                                                  const std::string& projectFolder, CModelDatabase* database,
                                                  const CProgressManager& progress, bool slide,
                                                  bool allowDuplicates)
{
    if (paneA.GetMeshData() == nullptr || paneB.GetMeshData() == nullptr)
        return;
    if (!HasMorphData())
        OpenMorphData(paneA, paneB, projectFolder, database);
    if (HasMorphData())
    {
        CMorphRequest request;
        request.t = t;
        request.projectFolder = projectFolder;
        request.database = database;
        request.progress = &progress;
        ComputeMorph(paneA, paneB, request);
        return;
    }
    CMeshBlend::CMeshData& a = *paneA.GetMeshData();
    CMeshBlend::CMeshData& b = *paneB.GetMeshData();
    m_corresponding.Build(a, b, false);
    const int count = m_corresponding.GetA().GetCount();
    // Counts of 5 and 4 are refused as different, 3 and 3 as too few. 0 and 0 passes here and ends
    // quietly at the next test.
    if (count != m_corresponding.GetB().GetCount() || (count > 0 && count < 4))
    {
        Platform::ShowMessage(CAToBMorph::GetMessage(count != m_corresponding.GetB().GetCount()
                                                         ? CAToBMorph::Status::CountsDiffer
                                                         : CAToBMorph::Status::TooFewPoints));
        return;
    }
    // Without landmarks, or with alignment switched off, the morph is never warped: nothing to store.
    if (count == 0 || (GetDisplayFlags() & DisplayFlags::kNoAlignment) != 0)
        return;
    // Done before the question, so both panes' landmarks are written even if the user answers No.
    paneA.WritePaneLandmarks();
    paneB.WritePaneLandmarks();
    if (Platform::ShowMessage(kLongQuestion, {}, Platform::MessageButtons::YesNo,
                              Platform::MessageIcon::Question) != Platform::MessageAnswer::Yes)
        return;
    // OnMorphJobDone reads this mark and frames the pane around the next morph that arrives.
    m_reframePending = true;
    wxBusyCursor wait;
    CAlignmentOptions options;
    options.report = [](const std::string& text) { Platform::ShowMessage(text); };
    // hardware_concurrency may return 0 when the number is unknown; the maximum keeps at least one
    // thread.
    options.threadCount = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string error;
    // A failure that leaves error empty ends without a message. The new blob is not opened here:
    // that is left to a later OpenMorphData.
    if (!PrecomputeMorphBlob(a, b, database, GetMorphFileName(paneA, paneB, ".blob"), progress, slide,
                             allowDuplicates, options, error) &&
        !error.empty())
        Platform::ShowMessage(error);
}
