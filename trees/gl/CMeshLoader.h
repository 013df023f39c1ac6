#pragma once

#include "toolbox/CSimplePointSet.h"
#include "toolbox/gl/CCgMesh.h"
#include "trees/CMeshLoadingInterface.h"

#include <array>

// The preview mesh loader: one CCgMesh whose own shape is the source and whose target shape is the
// second end of a tree edge, drawn blended by the blend factor (on the graphics card with the morph
// program, else on the CPU), with the landmark points of both ends and of the current shape.
class CMeshLoader : public CMeshLoadingInterface
{
public:
    CMeshLoader() = default;

    void SetLoaderSettings(CLoaderSettings* settings) override { m_settings = settings; }
    CLoaderSettings* GetLoaderSettings() const override { return m_settings; }
    // Scales the source shape and the current points; the index is ignored.
    void ScaleAboutCentre() override;
    void ScaleAboutCentre(int) override { ScaleAboutCentre(); }
    // Aligns the source shape and the current points; the index is ignored.
    void AlignToBasePlane() override;
    void AlignToBasePlane(int) override { AlignToBasePlane(); }

    // The Cg mesh (source shape).
    CMesh* GetMesh() override { return &m_cgMesh; }
    CCgMesh& GetCgMesh() { return m_cgMesh; }
    bool IsReady() const override { return true; }
    bool GetBlend(float* blend) const override;
    // Stores blend and passes it to the Cg mesh; true.
    bool SetBlend(float blend) override;
    // Copies mesh into the Cg mesh's target shape and marks the Cg mesh's render buffers pending; true.
    bool SetTargetMesh(const CMesh& mesh) override;
    CMesh* GetTargetMesh() override { return &m_cgMesh.GetTargetMesh(); }

    CSimplePointSet& GetLandmarkPoints() override { return m_currentPoints; }
    CSimplePointSet& GetSourcePoints() override { return m_sourcePoints; }
    CSimplePointSet& GetTargetPoints() override { return m_targetPoints; }
    std::array<float, 3>& GetCentre() override { return m_centre; }
    float& GetScale() override { return m_scale; }
    std::array<int, 4>& GetBaseCorners() override { return m_baseCorners; }
    bool IsPreview() const override { return true; }

private:
    CCgMesh m_cgMesh;
    float m_blend = 0.0f;
    CSimplePointSet m_currentPoints;
    CSimplePointSet m_sourcePoints;
    CSimplePointSet m_targetPoints;
    std::array<float, 3> m_centre{};
    float m_scale = 1.0f;
    std::array<int, 4> m_baseCorners{0, 1, 2, 3};
    CLoaderSettings* m_settings = nullptr;
};
