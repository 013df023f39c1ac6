#pragma once

#include "editor/CAToBMorph.h"
#include "editor/CCorrespondingPoints.h"
#include "editor/CMorphSequence.h"
#include "editor/ui/panes/CRegistrationWindow.h"
#include "landmarks/CLandmarkData.h"
#include "toolbox/CMesh.h"

#include <string>

class CMeshDataRegistrationWindow;

// Pane C: the two specimens superimposed (red and blue meshes and their combination) and a landmark set.
// It morphs specimen A into specimen B as the morph slider moves (ComputeMorph): from a pre-computed
// ".tpsseq" sequence of the pair when one fits, else by warping both aligned specimens onto the blended
// landmarks.
class CPointSetRegistrationWindow : public CRegistrationWindow
{
public:
    CPointSetRegistrationWindow(wxWindow* parent, wxWindowID id, const wxString& name);

    void Render() override;
    void SetOpacity(float opacity) override;

    // Empties the meshes and the landmark set.
    void Reset();
    // Shows mesh and landmarks as the pane's blue surface (reset: the red and combined meshes are emptied
    // first) and reframes to the mesh.
    void SetMesh(const CMesh& mesh, const CLandmarkData& landmarks, bool reset);

    // The morph at position t in 0..1 from the specimens of paneA and paneB. Nothing happens when t is the
    // last position. Refusals (too few or unmatched landmarks) are shown as messages and keep the picture;
    // a failed warp is shown once per pair and the aligned surfaces are drawn unwarped.
    // In:  noWarp - align only; projectFolder - where the ".tpsseq" file is looked for first (then the
    //      current folder).
    void ComputeMorph(CMeshDataRegistrationWindow& paneA, CMeshDataRegistrationWindow& paneB, float t,
                      bool noWarp, const std::string& projectFolder);
    // True when a morph sequence fitting the pair is loaded.
    bool HasMorphData() const { return m_sequence.IsPresent(); }
    // The last morph position (-1 before any).
    float GetMorphParameter() const { return m_morphParameter; }
    float GetRedEnergy() const { return m_redEnergy; }
    float GetBlueEnergy() const { return m_blueEnergy; }
    // The overlay text of the morph.
    std::string GetOverlayText() const;

    CMesh& GetRedMesh() { return m_redMesh; }
    CMesh& GetBlueMesh() { return m_blueMesh; }
    CMesh& GetCombinedMesh() { return m_combinedMesh; }
    // The mesh of a playing evolutionary tree; empty until trees are shown.
    CMesh& GetCurrentMesh() { return m_currentMesh; }
    CLandmarkData& GetLandmarks() { return m_landmarks; }

private:
    void RenderMesh(CMesh& mesh, bool transparent, bool colours);
    void RenderSurfaces();
    void DrawOverlayText();
    void OpenMorphData(const CMeshDataRegistrationWindow& paneA, const CMeshDataRegistrationWindow& paneB,
                       const std::string& projectFolder);
    // Aligns and warps the pair at t into m_pointsA and m_pointsB; false when refused (message shown).
    bool WarpPair(CMeshDataRegistrationWindow& paneA, CMeshDataRegistrationWindow& paneB, float t,
                  bool noWarp);
    void ShowMorphMeshes(const CMesh& meshA, const CMesh& meshB);

    CMesh m_redMesh;
    CMesh m_blueMesh;
    CMesh m_combinedMesh;
    CMesh m_currentMesh;
    CLandmarkData m_landmarks;
    CCorrespondingPoints m_corresponding;
    CAToBMorph m_morph;
    CMorphSequence m_sequence;
    CSimplePointSet m_pointsA;
    CSimplePointSet m_pointsB;
    float m_morphParameter = -1.0f;
    float m_redEnergy = 0.0f;
    float m_blueEnergy = 0.0f;
    bool m_reframePending = true;
    bool m_fitFailureShown = false;
};
