#pragma once

#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"
#include "trees/CMeshLoadingInterface.h"

#include <array>
#include <mutex>

// The accurate mesh loader: a ring of ten full meshes, each with its landmark points, centre, scale and
// base-plane corners. The accurate tree loader thread takes the next entry (NextBuffer), fills it, and
// releases the older ones (ReleaseBuffers); readers see the entry last handed out.
class CMeshDoubler : public CMeshLoadingInterface
{
public:
    static constexpr int kRingSize = 10;

    // Which ring entry is current; set by the first NextBuffer.
    struct CStateObject
    {
        CMeshDoubler* owner = nullptr;
        int index = 0;
        // True once NextBuffer has run.
        virtual bool IsSet() const { return owner != nullptr; }
        virtual ~CStateObject() = default;
    };

    CMeshDoubler();

    void SetLoaderSettings(CLoaderSettings* settings) override { m_settings = settings; }
    CLoaderSettings* GetLoaderSettings() const override { return m_settings; }
    void ScaleAboutCentre() override { ScaleAboutCentre(m_state.index); }
    // Indices outside the ring do nothing here and below.
    void ScaleAboutCentre(int index) override;
    void AlignToBasePlane() override { AlignToBasePlane(m_state.index); }
    void AlignToBasePlane(int index) override;

    // Current = (current + 1) mod 10; the entry becomes the one readers see.
    void NextBuffer() override;
    // Clears the ring meshes 0 .. release start except the current one, then advances release start by
    // one (mod 10), so older entries give back their memory while the current one stays drawable.
    void ReleaseBuffers() override;

    CMesh* GetMesh() override { return &m_meshes[Current()]; }
    bool IsReady() const override { return m_state.IsSet(); }
    // The doubler does not morph.
    bool GetBlend(float*) const override { return false; }
    bool SetBlend(float) override { return false; }
    bool SetTargetMesh(const CMesh&) override { return false; }

    CSimplePointSet& GetLandmarkPoints() override { return m_points[Current()]; }
    // The current points: a ring entry has one shape.
    CSimplePointSet& GetSourcePoints() override { return m_points[Current()]; }
    CSimplePointSet& GetTargetPoints() override { return m_points[Current()]; }
    std::array<float, 3>& GetCentre() override { return m_centres[Current()]; }
    float& GetScale() override { return m_scales[Current()]; }
    std::array<int, 4>& GetBaseCorners() override { return m_corners[Current()]; }
    bool IsPreview() const override { return false; }

    // The ring index most recently handed out (0 before the first NextBuffer).
    int GetCurrentIndex() const { return m_current; }
    // Ring entry index (0..9) for the loader thread and tests.
    CMesh& GetRingMesh(int index) { return m_meshes[static_cast<std::size_t>(index)]; }

private:
    std::size_t Current() const { return static_cast<std::size_t>(m_state.index); }
    static bool InRing(int index) { return index >= 0 && index < kRingSize; }

    CStateObject m_state;
    std::array<CMesh, kRingSize> m_meshes;
    std::array<CSimplePointSet, kRingSize> m_points;
    std::array<std::array<float, 3>, kRingSize> m_centres{};
    std::array<float, kRingSize> m_scales{};
    std::array<std::array<int, 4>, kRingSize> m_corners{};
    int m_releaseStart = 0;
    int m_current = 0;
    CLoaderSettings* m_settings = nullptr;
    std::mutex m_releaseGuard;
};
