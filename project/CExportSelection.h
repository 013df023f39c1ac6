#pragma once

#include <string>
#include <utility>
#include <vector>

class CLandmarkData;
class CModelDatabase;
class CPrimitiveSelection;

// What the export dialog offers and answers, without any window: the items an export covers, the formats
// those items allow (in list order), which controls a format choice enables, and the job list a confirmed
// choice gives RunExport.
class CExportSelection
{
public:
    // Format flags; a data-file entry carries kDataFileBase + the index of its extension.
    static constexpr int kFlagPly = 1;
    static constexpr int kFlagStl = 2;
    static constexpr int kFlagObj = 4;
    static constexpr int kFlagCorrespondences = 8;
    static constexpr int kFlagNtsys = 16;
    static constexpr int kFlagPoints = 32;
    static constexpr int kFlagDataFile = 64;
    static constexpr int kFlagProjectCopy = 128;
    static constexpr int kFlagDimensions = 256;
    static constexpr int kDataFileBase = 512;

    struct CFormatEntry
    {
        std::string text;
        int code = 0; // the format flag, or kDataFileBase + extension index
    };

    // Which controls a format choice enables.
    struct CEnabling
    {
        bool ok = false;
        bool projectCopyName = false;
        bool ntsysName = false;
        bool atlasAndPrimitives = false; // atlas, Groups, "Allow duplicates" and the four primitive kinds
        bool calibrated = false;
    };

    // Collects the export items of the selected ids (0 stands for the project: only its children) and the
    // formats they allow. database may be null: then only the project copy is offered. The documents of a
    // blob kept in the project (a tree's or a pair's morph) are its storage, and a specimen's former names
    // the project's own record: they offer no data-file entry and get no data-file job (the project copy
    // still takes them).
    void Initialize(const CModelDatabase* database, const std::vector<int>& selected);

    // The selected items with every descendant that has a name (an unnamed item and a model's
    // low-resolution child are left out with everything below them), ascending, without repeats.
    const std::vector<int>& GetExportItems() const { return m_items; }
    // The models and point sets among the export items.
    std::vector<int> GetSpecimens() const;
    int GetFormatFlags() const { return m_flags; }
    const std::vector<std::string>& GetDataExtensions() const { return m_extensions; }
    // The format list's entries, in list order.
    std::vector<CFormatEntry> GetFormatEntries() const;

    static CEnabling GetEnabling(const std::vector<int>& selectedCodes);
    // Pairs (job code, item id): for each selected code in the given order, each qualifying export item
    // in ascending id order. The mesh formats, dimensions and point formats qualify models and point sets
    // (RunExport names the point sets a mesh format leaves out).
    std::vector<std::pair<int, int>> BuildJobs(const std::vector<int>& selectedCodes) const;

    // Every primitive of the atlas, by kind (the selection of the group list that holds only -1).
    static void SelectAllPrimitives(const CLandmarkData& atlas, CPrimitiveSelection& selection);
    // Empties the kinds whose bit (1 single points, 2 curves, 4 patches, 8 flexible patches) is clear.
    static void KeepPrimitiveKinds(int bits, CPrimitiveSelection& selection);

    // The folder as the export wants it: a separator appended unless empty or already there.
    static std::string NormaliseFolder(std::string folder);

private:
    // Adds the selected items (0: the project's top, itself not added) and their descendants, skipping
    // items without a name and low-resolution copies of models, each with what lies below it.
    void AddWithNamedDescendants(const std::vector<int>& selected);
    bool Qualifies(int code, int id) const;

    const CModelDatabase* m_database = nullptr;
    std::vector<int> m_items;
    std::vector<std::string> m_extensions;
    int m_flags = 0;
};
