#pragma once

#include <memory>
#include <vector>

namespace Toolbox
{
class CGenericFile;
}
class CLandmarkData;

// The link of a landmark set to an atlas specimen: a copy of the atlas's landmark set (owned, never
// shared), its scale, and pairs of (atlas point, own point). Placed pairs are settled on this specimen;
// floating pairs are atlas points brought over but not yet placed by the user. The nested atlas set never
// has an atlas of its own.
class CLandmarkAtlasLink
{
public:
    struct CAtlasPair
    {
        int atlasPoint = -1;
        int ownPoint = -1;
        bool operator==(const CAtlasPair&) const = default;
    };

    // Scale 0, no pairs, no atlas, no nested set.
    CLandmarkAtlasLink();
    ~CLandmarkAtlasLink();
    // Copies own a copy of the nested set.
    CLandmarkAtlasLink(const CLandmarkAtlasLink& other);
    CLandmarkAtlasLink& operator=(const CLandmarkAtlasLink& other);
    CLandmarkAtlasLink(CLandmarkAtlasLink&& other) noexcept;
    CLandmarkAtlasLink& operator=(CLandmarkAtlasLink&& other) noexcept;

    // Clears the nested set (it stays allocated), empties both pair lists, has-atlas false; the scale stays.
    void Clear();
    // Clears the link, then holds a copy of atlas (without the atlas's own atlas link) and the scale, and
    // sets has-atlas.
    void SetAtlas(const CLandmarkData& atlas, float scale);

    bool HasAtlas() const { return m_hasAtlas; }
    float GetScale() const { return m_scale; }
    // The nested atlas set, or null.
    const CLandmarkData* GetAtlasData() const { return m_atlasData.get(); }
    CLandmarkData* GetAtlasData() { return m_atlasData.get(); }
    std::vector<CAtlasPair>& GetPlacedPairs() { return m_placedPairs; }
    const std::vector<CAtlasPair>& GetPlacedPairs() const { return m_placedPairs; }
    std::vector<CAtlasPair>& GetFloatingPairs() { return m_floatingPairs; }
    const std::vector<CAtlasPair>& GetFloatingPairs() const { return m_floatingPairs; }

    // Stream section: has-atlas (bool); when set the scale, the placed and floating pair counts, the
    // placed then the floating pairs (atlas point, own point), and the atlas set as a complete nested
    // stream. False when a transfer failed.
    bool Write(Toolbox::CGenericFile& file) const;
    // Reads the section. A false has-atlas clears the link. Otherwise reads the nested set into a fresh
    // set that replaces the one held; the byte order and version word of the file are restored after the
    // nested stream.
    // Out: newerVersion - set when the nested stream has a version this program cannot read.
    // Returns false when a value could not be read or is damaged: a count beyond the bytes left, a nested
    // set with an atlas of its own, or an atlas point index outside the nested set.
    bool Read(Toolbox::CGenericFile& file, bool& newerVersion);

    // Drops every pair whose own point is not below pointCount or is negative.
    void RemovePairsBeyond(int pointCount);
    // Drops every pair whose own point is point; lowers own points above it by one.
    void OnPointErased(int point);

private:
    float m_scale = 0;
    std::vector<CAtlasPair> m_placedPairs;
    std::vector<CAtlasPair> m_floatingPairs;
    bool m_hasAtlas = false;
    std::unique_ptr<CLandmarkData> m_atlasData;
};
