#pragma once

#include "editor/CAToBMorph.h"
#include "editor/CCorrespondingPoints.h"
#include "editor/CMorphSequence.h"
#include "editor/CPaneCContent.h"
#include "editor/ui/panes/CRegistrationWindow.h"
#include "landmarks/CLandmarkData.h"
#include "toolbox/CMesh.h"
#include "trees/CMeshLoadingInterface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CEvolutionaryTreeWindow;
class CTextureFont;
struct CLabelledVector;
struct CLandmarkSetDrawing;
class CModelDatabase;
class CProgressManager;
class CMeshDataRegistrationWindow;
class CMeshLoadingInterface;
namespace CMeshBlend
{
class CBlobInterface;
class CTreeInterface;
} // namespace CMeshBlend
template <typename T> class MathMatrixBase;

// Pane C: the two specimens superimposed (red and blue meshes and their combination) and a landmark set.
// It morphs specimen A into specimen B as the morph slider moves (ComputeMorph): from a pre-computed
// ".tpsseq" sequence of the pair when one fits, else by warping both aligned specimens onto the blended
// landmarks.
class CPointSetRegistrationWindow : public CRegistrationWindow
{
public:
    // Also compiles the morph vertex program (CGSOURCE 191) in the pane's context; where that fails the
    // tree meshes are morphed on the CPU.
    CPointSetRegistrationWindow(wxWindow* parent, wxWindowID id, const wxString& name);
    ~CPointSetRegistrationWindow() override;

    // One frame: backdrop and axes; landmark points, single points, curves and patches, normals; surfaces;
    // tree mesh, dimensions and primitive labels; overlay text.
    void Render() override;
    // Boxes at the landmark points shown, blue (grey when missing and selected).
    void DrawKnots() override;
    void SetOpacity(float opacity) override;

    // Empties the meshes and the landmark set.
    void Reset();
    // Shows mesh and landmarks as the pane's blue and combined surface (updated with every enabled flag);
    // the red surface is emptied. reframe: frames the pane to the mesh and lets the next morph frame again;
    // otherwise extent and view stay. caption names the result in the pane's caption ("" names it
    // "Result"). note: what the pane says (red, at the top) while the result is shown, when the caller knows
    // more than the mesh tells (a part refused, labels left unmatched); "" lets the pane describe the mesh
    // (DescribeResultInPane). source: the project item the result is a copy of; name: the name a stored copy
    // takes, "" for the default (CPaneCContent::ShowResult).
    void SetMesh(const CMesh& mesh, const CLandmarkData& landmarks, bool reframe,
                 const std::string& caption = "", const std::string& note = "", int source = 0,
                 const std::string& name = "");

    // One morph request of the project view.
    struct CMorphRequest
    {
        // The place, 0 (A) to 1 (B).
        float t = 0.0f;
        // Align only, never warp (the view passes its recording flag).
        bool noWarp = false;
        // The request follows a change, not a move of the slider: refusals are not shown.
        bool quiet = false;
        // Only a morph shown is brought to t; a result or a tree shape stays (CPaneCContent::NeedsMorph).
        bool catchUp = false;
        // Where the ".tpsseq" file is looked for first (then the current folder).
        std::string projectFolder;
        // The project whose "Morphing Data" may hold the pair's pre-computed morph (null: a blob file in
        // the current folder).
        CModelDatabase* database = nullptr;
        // Where the steps 0, 1, 2 and 5 of 5 are reported (null: nowhere).
        const CProgressManager* progress = nullptr;
        // The warp and the surfaces are computed on a worker when the pair has no pre-computed morph: the
        // pane goes on drawing what it shows and shows the morph when it is ready (IsMorphRunning).
        bool background = false;
    };
    // True while a morph computed on a worker is not shown yet.
    bool IsMorphRunning() const { return m_job != nullptr; }
    // The morph at request.t from the specimens of paneA and paneB. Nothing happens when that morph is
    // shown already and the pair has not changed since (MarkPairChanged); t is kept (and shown in the
    // caption) even while neither pane holds a specimen. Refusals (too few or unmatched landmarks) are
    // shown as messages unless quiet, and keep the picture; a failed warp is shown once per pair and the
    // aligned surfaces are drawn unwarped.
    void ComputeMorph(CMeshDataRegistrationWindow& paneA, CMeshDataRegistrationWindow& paneB,
                      const CMorphRequest& request);
    // The pair's landmarks or pairs changed: the next morph request computes even at the same place.
    void MarkPairChanged() { m_content.MarkPairChanged(); }
    // What the pane shows now.
    const CPaneCContent& GetContent() const { return m_content; }
    // A tree shape was loaded: the pane shows the bound tree's shape (not its own surfaces), captioned
    // with the place of the shape it draws.
    void ShowTreeShape();
    // Pre-computes the pair's morph into the project ("&Pre-compute TPS data..."): unless morph data of the
    // pair exist already, the pair's landmarks are checked and written, the user confirms, and the
    // species average of the pair is stored as its morph blob; the display stays. With morph data it
    // morphs to t as ComputeMorph does.
    // In: slide, allowDuplicates - the settings handed to the computation.
    void PrecomputeMorph(CMeshDataRegistrationWindow& paneA, CMeshDataRegistrationWindow& paneB, float t,
                         const std::string& projectFolder, CModelDatabase* database,
                         const CProgressManager& progress, bool slide, bool allowDuplicates);
    // Shows source's specimen corrected by the retrodeformation matrix m where it stands (it keeps its
    // centroid: BuildRetrodeformedResult), as the blue and combined surface with its landmarks moved alike;
    // the red surface is emptied and the pane reframes. caption becomes the pane's; name is the one a
    // stored copy takes (Import from C; "" for the default).
    void ShowRetrodeformation(const CMeshDataRegistrationWindow& source, const MathMatrixBase<float>& m,
                              const std::string& caption = "", const std::string& name = "");
    // While a result is shown, names it caption instead; the pane draws the same surfaces.
    void RecaptionResult(const std::string& caption);
    // Write the red, the blue or the combined mesh and the pane's landmarks (SaveSurfaceFiles). False when
    // nothing was written; a landmark file that failed after the mesh is reported here and answers true.
    bool SaveRedSurface(const std::string& path) { return SaveSurface(path, m_redMesh); }
    bool SaveBlueSurface(const std::string& path) { return SaveSurface(path, m_blueMesh); }
    bool SaveBothSurfaces(const std::string& path) { return SaveSurface(path, m_combinedMesh); }
    // True when a morph sequence fitting the pair is loaded or the pair's morph blob is open.
    bool HasMorphData() const;
    // Step k (0..100) of list 0 (A) or 1 (B): from a sequence, that frame's points and value; from a blob,
    // the red (list 0) or blue (list 1, then the combined) mesh becomes the blend of the blob's first and
    // last step at k / 100, and points and value stay. Nothing without morph data or for other lists.
    void FetchMorphStep(int k, int list, CSimplePointSet& points, float& value, float& weight);
    // The last morph position (-1 before any).
    float GetMorphParameter() const { return m_content.GetMorphPlace(); }
    float GetRedEnergy() const { return m_redEnergy; }
    float GetBlueEnergy() const { return m_blueEnergy; }
    // The overlay text of the morph.
    std::string GetOverlayText() const;

    CMesh& GetRedMesh() { return m_redMesh; }
    CMesh& GetBlueMesh() { return m_blueMesh; }
    CMesh& GetCombinedMesh() { return m_combinedMesh; }
    // Shows the meshes of an evolutionary tree being played: the three pointers are borrowed and stay until
    // bound again. DrawTreeMesh draws once storage and loader are bound; from then on the tree's shape is
    // what the pane shows until another result or morph replaces it. Unbinding ends the tree's showing.
    // caption names a place on the tree for the pane's caption; each drawing takes the place of the shape
    // it draws from the loader, under the loader's lock, so shape and caption always agree.
    // note, asked while no shape is shown, says what the user must know then ("" when nothing).
    using TreePlaceCaption = std::function<std::string(const CMeshLoadingInterface::CPlace&)>;
    using TreeNote = std::function<std::string()>;
    void BindTreeLoader(CEvolutionaryTreeWindow* treeWindow, CMeshBlend::CTreeInterface* treeStorage,
                        CMeshLoadingInterface* meshLoader, TreePlaceCaption caption = {}, TreeNote note = {});
    // The place on the tree of the shape drawn last (edge -1 before the first drawn shape).
    const CMeshLoadingInterface::CPlace& GetDrawnTreePlace() const { return m_drawnTreePlace; }
    CMeshLoadingInterface* GetMeshLoader() const { return m_meshLoader; }
    // True when the bound loader holds a mesh to hand out now.
    bool HasCurrentMesh();
    // A copy of the tree mesh shown now (BlendLoaderMesh, update mask 1); empty without a ready loader, when
    // the loader is being filled or its two shapes do not blend.
    // Out: why - when given, why the mesh is empty as a phrase for a message ("" when it is not).
    CMesh GetCurrentMesh(std::string* why = nullptr);
    // The landmark points of the tree shape shown now as single points, one landmark point per position
    // (missing points each their own); empty without a ready loader or when the two shapes' point counts
    // differ. Out: why - as for GetCurrentMesh.
    CLandmarkData GetCurrentLandmarks(std::string* why = nullptr);
    CLandmarkData& GetLandmarks() { return m_landmarks; }
    // While the pane shows a tree shape, the name of its place as the caption gives it without "Tree: "
    // ("Root to Oryct, 53% (1.06 Mya)"); empty while it shows no tree shape.
    std::string GetTreeShapeName() const;

private:
    void RenderMesh(CMesh& mesh, bool transparent, bool colours);
    // Pane C's landmark set drawn plainly (it edits nothing: no highlight, no edit-mode colours).
    void DrawSinglePoints();
    void DrawCurvesAndPatches();
    void DrawNormals();
    // Appends the dimension labels (about the centre of the pane's extent) to labels.
    void DrawDimensions(std::vector<CLabelledVector>& labels);
    // The short labels of the primitives, then labels with the name arrows appended.
    void DrawPrimitiveLabels(std::vector<CLabelledVector>& labels);
    CLandmarkSetDrawing LandmarkSetDrawing();
    void RenderSurfaces();
    void DrawOverlayText();
    // The bound loader's current shape: surface and landmark points. A frame that cannot take the loader's
    // lock at once draws no tree mesh.
    // The tree's shape and its points; the points' numbered arrows are appended to labels.
    void DrawTreeMesh(std::vector<CLabelledVector>& labels);
    void DrawTreeSurface();
    void DrawTreePoints(std::vector<CLabelledVector>& labels);
    void OpenMorphData(const CMeshDataRegistrationWindow& paneA, const CMeshDataRegistrationWindow& paneB,
                       const std::string& projectFolder, CModelDatabase* database);
    // Reads the blob's first and last step of both items once per opened blob. Returns false when a read
    // fails or a first step does not blend with its last; the first call that finds it says why.
    bool LoadBlobMeshes();
    // Clears the blob meshes and closes the blob.
    void CloseMorphBlob();
    // Aligns and warps the pair at t into m_pointsA and m_pointsB; false when refused (message shown).
    bool WarpPair(CMeshDataRegistrationWindow& paneA, CMeshDataRegistrationWindow& paneB,
                  const CMorphRequest& request);
    // The blend of a pre-computed morph blob at t into the pane's meshes.
    void ShowBlobStep(float t);
    void ShowMorphMeshes(const CMesh& meshA, const CMesh& meshB);
    // Starts the warp of the pair on a worker (request.background); false, starting nothing, when a
    // specimen cannot be copied for it (the caller then morphs in place).
    bool StartMorphJob(CMeshDataRegistrationWindow& paneA, CMeshDataRegistrationWindow& paneB,
                       const CMorphRequest& request);
    // The worker of job id has ended: its morph is shown unless it was given up.
    void OnMorphJobDone(std::uint64_t id);
    // Gives up the running worker's morph (it ends on its own and is joined later).
    void AbandonMorphJob();
    void Reframe(const CMesh& mesh);
    // The landmark points the pane shows: its landmark set's and the morph's points, none missing.
    std::vector<Toolbox::CPoint<float>> ShownPoints() const;
    bool SaveSurface(const std::string& path, const CMesh& mesh);

    CMesh m_redMesh;
    CMesh m_blueMesh;
    CMesh m_combinedMesh;
    CLandmarkData m_landmarks;
    // Drawn in place of m_landmarks while a tree shape is shown; always empty.
    CLandmarkData m_noLandmarks;
    CCorrespondingPoints m_corresponding;
    // Held by pointer: a worker takes it and hands it back without copying its vertex sets.
    std::unique_ptr<CAToBMorph> m_morph = std::make_unique<CAToBMorph>();
    CMorphSequence m_sequence;
    std::unique_ptr<CMeshBlend::CBlobInterface> m_morphBlob;
    CMesh m_blobStartA;
    CMesh m_blobStartB;
    CMesh m_blobEndA;
    CMesh m_blobEndB;
    bool m_blobMeshesLoaded = false;
    bool m_blobUsable = false;
    CSimplePointSet m_pointsA;
    CSimplePointSet m_pointsB;
    CPaneCContent m_content;
    float m_redEnergy = 0.0f;
    float m_blueEnergy = 0.0f;
    bool m_reframePending = true;
    bool m_fitFailureShown = false;
    // The pair is aligned for the current corresponding points.
    bool m_aligned = false;
    CEvolutionaryTreeWindow* m_treeWindow = nullptr;
    CMeshBlend::CTreeInterface* m_treeStorage = nullptr;
    CMeshLoadingInterface* m_meshLoader = nullptr;
    TreePlaceCaption m_treePlaceCaption;
    TreeNote m_treeNote;
    CMeshLoadingInterface::CPlace m_drawnTreePlace;
    std::unique_ptr<CTextureFont> m_labelFont;
    struct CMorphWorker;
    // The worker whose morph the pane waits for, and workers given up that have not ended yet.
    std::shared_ptr<CMorphWorker> m_job;
    std::vector<std::shared_ptr<CMorphWorker>> m_abandonedJobs;
    std::uint64_t m_nextJobId = 1;
};
