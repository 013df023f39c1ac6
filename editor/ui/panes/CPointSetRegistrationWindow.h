#pragma once

#include "editor/ui/panes/CRegistrationWindow.h"
#include "landmarks/CLandmarkData.h"
#include "toolbox/CMesh.h"

// Pane C: the two specimens superimposed (red and blue meshes and their combination) and a landmark set.
// This shell holds them and draws the meshes; the morph, the evolutionary trees and the retrodeformation
// display fill it in later.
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

    CMesh& GetRedMesh() { return m_redMesh; }
    CMesh& GetBlueMesh() { return m_blueMesh; }
    CMesh& GetCombinedMesh() { return m_combinedMesh; }
    // The mesh of a playing evolutionary tree; empty until trees are shown.
    CMesh& GetCurrentMesh() { return m_currentMesh; }
    CLandmarkData& GetLandmarks() { return m_landmarks; }

private:
    void RenderMesh(CMesh& mesh);

    CMesh m_redMesh;
    CMesh m_blueMesh;
    CMesh m_combinedMesh;
    CMesh m_currentMesh;
    CLandmarkData m_landmarks;
};
