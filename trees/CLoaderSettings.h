#pragma once

#include <array>

class CTreeLoadingInterface;

// The tree window's settings that the mesh loaders read: the window's tree loader, whose switches
// (scale all models, align to the base plane) the setters and readers reach, and the reference frame
// onto whose rectangle the base plane is aligned. The window owns the block; loaders borrow it.
class CLoaderSettings
{
public:
    // The tree loader the switches belong to (borrowed; null while the window has none).
    void SetTreeLoader(CTreeLoadingInterface* treeLoader) { m_treeLoader = treeLoader; }
    CTreeLoadingInterface* GetTreeLoader() const { return m_treeLoader; }

    // The reference frame: min x, max x, min y, max y, min z, max z. Setting it sets the flag.
    void SetReferenceFrame(const std::array<float, 6>& frame);
    // Clears the flag; the six values stay.
    void ClearReferenceFrame() { m_hasReferenceFrame = false; }
    bool HasReferenceFrame() const { return m_hasReferenceFrame; }
    const std::array<float, 6>& GetReferenceFrame() const { return m_referenceFrame; }

    // The tree loader's switches. Without a tree loader the setters do nothing and the readers answer
    // false.
    void SetScaleAllModels(bool on);
    void SetFrankfurtAlignment(bool on);
    bool IsScaleAllModels() const { return m_treeLoader != nullptr && m_scaleAllModels; }
    bool IsFrankfurtAlignment() const { return m_treeLoader != nullptr && m_frankfurtAlignment; }

private:
    CTreeLoadingInterface* m_treeLoader = nullptr;
    bool m_hasReferenceFrame = false;
    std::array<float, 6> m_referenceFrame{};
    bool m_scaleAllModels = false;
    bool m_frankfurtAlignment = false;
};
