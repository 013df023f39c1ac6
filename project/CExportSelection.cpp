/*
 * Works out which export formats a selection of project items allows and turns the chosen formats
 * into export jobs. Initialize gathers the items with their descendants and derives m_flags and
 * m_extensions from them; GetFormatEntries offers these as codes, and BuildJobs pairs the codes
 * the user picked with the items that Qualifies accepts. A data-file code is an index into
 * m_extensions, so codes are valid only until the next Initialize. The last functions prepare the
 * folder and the atlas primitives and use none of that state.
 */
#include "project/CExportSelection.h"

#include "project/CBlobInDatabase.h"
#include "project/CExportParameters.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveSelection.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace
{
// The lambda takes unsigned char because tolower is undefined for negative char values, which
// bytes outside ASCII can have.
bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Whether the item is part of a blob kept in the project (a tree's or a pair's morph): one of its
// ancestors is a blob group. Its documents are the blob's storage, not files of the user's.
bool IsBlobPart(const CModelDatabase& database, int id)
{
    // Climbs from the parent to the top level (0) and looks in each group for a child with the
    // counts name. That child marks the whole group, so its siblings and anything nested deeper
    // are blob parts as well. An item at the top level has no group to search and answers false.
    for (int group = database.GetItem(id).GetParent(); group != 0;
         group = database.GetItem(group).GetParent())
        for (const int child : database.GetChildren(group))
            if (database.GetItem(child).GetName() == CMeshBlend::CBlobInDatabase::kCountsName)
                return true;
    return false;
}

// Whether the document is the project's own record rather than a file of the user's: a blob's storage or
// a specimen's former names.
bool IsProjectRecord(const CModelDatabase& database, int id)
{
    return EqualIgnoringCase(database.GetItem(id).GetName(), CModelDatabase::kFormerNamesName) ||
           IsBlobPart(database, id);
}
} // namespace

void CExportSelection::AddWithNamedDescendants(const std::vector<int>& selected)
{
    // The project's children per parent and each parent's low-resolution model, gathered once: asked per
    // item, a study of thousands would walk the whole project for each of them.
    std::unordered_map<int, std::vector<int>> children;
    for (const auto& item : m_database->GetItems())
        if (item && item->GetType() != CModelDatabase::kTypeHole)
            children[item->GetParent()].push_back(item->GetId());
    std::unordered_map<int, int> lowResOf;
    const auto lowRes = [&](int parent)
    {
        // emplace stores 0 first and tells whether the parent is new, so FindLowResModel runs once
        // per parent, even when it finds nothing.
        const auto [found, added] = lowResOf.emplace(parent, 0);
        if (added)
            found->second = m_database->FindLowResModel(parent);
        return found->second;
    };
    // Both pushes go in reverse, so items come off the stack in their given order, with a parent
    // ahead of its children.
    std::vector<int> stack(selected.rbegin(), selected.rend());
    while (!stack.empty())
    {
        const int id = stack.back();
        stack.pop_back();
        // Id 0 is the top level: it is not an item to export, but its children are still pushed,
        // so selecting it takes in the whole project.
        if (id != 0)
        {
            const CModelDatabase::CDataItem& item = m_database->GetItem(id);
            // A low-resolution copy of a model is part of that model, not a specimen of its own.
            const bool isLowRes = item.GetType() == CModelDatabase::kTypeModel && item.GetParent() != 0 &&
                                  lowRes(item.GetParent()) == id;
            // The continue also passes over the push below, so what lies under an unnamed item or
            // a low-resolution model is not reached through it.
            if (item.GetName().empty() || isLowRes)
                continue;
            m_items.push_back(id);
        }
        if (const auto found = children.find(id); found != children.end())
            stack.insert(stack.end(), found->second.rbegin(), found->second.rend());
    }
}

// Starts from scratch on each call. With a null database the item list stays empty, which keeps
// GetSpecimens and BuildJobs from touching the database.
void CExportSelection::Initialize(const CModelDatabase* database, const std::vector<int>& selected)
{
    m_database = database;
    m_items.clear();
    m_extensions.clear();
    m_flags = kFlagProjectCopy;
    if (database == nullptr)
        return;
    AddWithNamedDescendants(selected);
    std::sort(m_items.begin(), m_items.end());
    // An item selected together with its ancestor is gathered twice; sorting puts the equal ids
    // side by side for unique, and leaves m_items in ascending id order for the jobs.
    m_items.erase(std::unique(m_items.begin(), m_items.end()), m_items.end());
    for (int id : m_items)
    {
        const int type = database->GetItem(id).GetType();
        // Only models switch on the mesh formats. A point set sets no flag itself, though
        // Qualifies accepts it once a format is offered.
        if (type == CModelDatabase::kTypeModel)
            m_flags |= kFlagPly | kFlagStl | kFlagObj;
        if (type != CModelDatabase::kTypeDocument)
            continue;
        const std::string extension = database->GetItemExtension(id);
        // A correspondence document opens the landmark formats as well as its own, although the
        // jobs of those formats go to models and point sets.
        if (EqualIgnoringCase(extension, ".corr"))
            m_flags |= kFlagCorrespondences | kFlagNtsys | kFlagPoints | kFlagDimensions;
        else if (extension.size() > 1 && !IsProjectRecord(*database, id))
        {
            m_flags |= kFlagDataFile;
            m_extensions.push_back(extension);
        }
    }
    std::sort(m_extensions.begin(), m_extensions.end());
    m_extensions.erase(std::unique(m_extensions.begin(), m_extensions.end(), EqualIgnoringCase),
                       m_extensions.end());
}

std::vector<int> CExportSelection::GetSpecimens() const
{
    std::vector<int> specimens;
    for (int id : m_items)
    {
        const int type = m_database->GetItem(id).GetType();
        if (type == CModelDatabase::kTypeModel || type == CModelDatabase::kTypePoints)
            specimens.push_back(id);
    }
    return specimens;
}

std::vector<CExportSelection::CFormatEntry> CExportSelection::GetFormatEntries() const
{
    // The order of this table is the order of the entries offered; data files follow after it.
    static const std::pair<int, const char*> kFixed[] = {{kFlagProjectCopy, "(*.tess) Tessorel database"},
                                                         {kFlagPly, "(*.ply)   PLY Models"},
                                                         {kFlagStl, "(*.stl)   STL Models"},
                                                         {kFlagObj, "(*.obj)   OBJ Models"},
                                                         {kFlagCorrespondences, "(*.corr) Correspondences"},
                                                         {kFlagNtsys, "(*.dta)  NTsys landmark points"},
                                                         {kFlagPoints, "(*.pts)  Raw landmark points"},
                                                         {kFlagDimensions, "(*.dims) Dimension points"}};
    std::vector<CFormatEntry> entries;
    for (const auto& [flag, text] : kFixed)
        if (m_flags & flag)
            entries.push_back({text, flag});
    // The code carries the position in m_extensions: the second extension gets kDataFileBase + 1,
    // which Qualifies turns back into index 1.
    if (m_flags & kFlagDataFile)
        for (std::size_t i = 0; i < m_extensions.size(); ++i)
            entries.push_back({"(*" + m_extensions[i] + ")  Data file", kDataFileBase + static_cast<int>(i)});
    return entries;
}

CExportSelection::CEnabling CExportSelection::GetEnabling(const std::vector<int>& selectedCodes)
{
    // Codes are compared whole, not as bits, so each selected format must be its own element of
    // the list.
    auto has = [&](int code)
    { return std::find(selectedCodes.begin(), selectedCodes.end(), code) != selectedCodes.end(); };
    CEnabling enabling;
    enabling.ok = !selectedCodes.empty();
    enabling.projectCopyName = has(kFlagProjectCopy);
    enabling.ntsysName = has(kFlagNtsys);
    enabling.atlasAndPrimitives = has(kFlagNtsys) || has(kFlagPoints);
    enabling.calibrated = has(kFlagPly) || has(kFlagStl) || has(kFlagObj) || has(kFlagDimensions) ||
                          has(kFlagNtsys) || has(kFlagPoints);
    return enabling;
}

bool CExportSelection::Qualifies(int code, int id) const
{
    const int type = m_database->GetItem(id).GetType();
    const bool specimen = type == CModelDatabase::kTypeModel || type == CModelDatabase::kTypePoints;
    const bool document = type == CModelDatabase::kTypeDocument;
    switch (code)
    {
    case kFlagProjectCopy:
        return true;
    case kFlagPly:
    case kFlagStl:
    case kFlagObj:
        // Point sets get a job too: the export leaves them out and names them, as they have no mesh.
    case kFlagDimensions:
    case kFlagNtsys:
    case kFlagPoints:
        return specimen;
    case kFlagCorrespondences:
        return document && EqualIgnoringCase(m_database->GetItemExtension(id), ".corr");
    default:
        break;
    }
    // For a code below kDataFileBase the cast wraps to a huge index. It does no harm because the
    // conditions run left to right, and both range checks come before m_extensions is read.
    const std::size_t index = static_cast<std::size_t>(code - kDataFileBase);
    return code >= kDataFileBase && index < m_extensions.size() && document &&
           EqualIgnoringCase(m_database->GetItemExtension(id), m_extensions[index]) &&
           !IsProjectRecord(*m_database, id);
}

// Jobs are grouped by format in the order of selectedCodes, with ids ascending inside each group.
// Choosing PLY and then NTSys for models 3 and 8 gives (1, 3), (1, 8), (5, 3), (5, 8).
std::vector<std::pair<int, int>> CExportSelection::BuildJobs(const std::vector<int>& selectedCodes) const
{
    auto jobCode = [](int code)
    {
        switch (code)
        {
        case kFlagProjectCopy:
            return CExportParameters::kProjectCopy;
        case kFlagPly:
            return CExportParameters::kPly;
        case kFlagStl:
            return CExportParameters::kStl;
        case kFlagObj:
            return CExportParameters::kObj;
        case kFlagCorrespondences:
            return CExportParameters::kCorrespondences;
        case kFlagNtsys:
            return CExportParameters::kNtsys;
        case kFlagPoints:
            return CExportParameters::kPoints;
        case kFlagDimensions:
            return CExportParameters::kDimensions;
        // Data-file codes all become kDataFile: the extension has done its work in Qualifies, and
        // the job's item id is enough to tell the documents apart.
        default:
            return CExportParameters::kDataFile;
        }
    };
    std::vector<std::pair<int, int>> jobs;
    if (m_database == nullptr)
        return jobs;
    for (int code : selectedCodes)
        for (int id : m_items)
            if (Qualifies(code, id))
                jobs.emplace_back(jobCode(code), id);
    return jobs;
}

std::string CExportSelection::NormaliseFolder(std::string folder)
{
    // An empty folder stays empty, since adding the separator would turn it into the root
    // directory; "out" becomes "out/" and "out/" is left alone.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

void CExportSelection::SelectAllPrimitives(const CLandmarkData& atlas, CPrimitiveSelection& selection)
{
    // Writes the indices 0 to count - 1 over whatever the list held, so a count of 3 gives 0, 1,
    // 2. A negative count is raised to 0 first, because the cast to size_t would otherwise ask for
    // an enormous list.
    auto fill = [](std::vector<int>& list, int count)
    {
        list.resize(static_cast<std::size_t>(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            list[static_cast<std::size_t>(i)] = i;
    };
    fill(selection.singlePoints, atlas.GetNumberOfSinglePoints());
    fill(selection.curves, atlas.GetNumberOfCurves());
    fill(selection.patches, atlas.GetNumberOfPatches());
    fill(selection.flexiblePatches, atlas.GetNumberOfFlexiblePatches());
}

// Each bit keeps one kind: 1 single points, 2 curves, 4 patches, 8 flexible patches. With bits = 5
// the single points and patches stay and the other two lists are emptied. Nothing is ever added,
// so the selection has to be filled beforehand.
void CExportSelection::KeepPrimitiveKinds(int bits, CPrimitiveSelection& selection)
{
    if (!(bits & 1))
        selection.singlePoints.clear();
    if (!(bits & 2))
        selection.curves.clear();
    if (!(bits & 4))
        selection.patches.clear();
    if (!(bits & 8))
        selection.flexiblePatches.clear();
}
