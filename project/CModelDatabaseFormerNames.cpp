// Finding the specimens of the project that were renamed after they were paired: their own pairing
// records still carry the name they had.

#include "project/CModelDatabase.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/FileTitleKey.h"
#include "landmarks/SameFileTitle.h"

#include "toolbox/CMemoryFile.h"

#include <unordered_set>

std::vector<std::pair<std::string, std::string>>
CModelDatabase::FindFormerNamesUnlocked(const std::vector<std::string>& names)
{
    std::vector<std::pair<std::string, std::string>> found;
    if (names.empty())
        return found;
    // The specimens of names themselves were just made: their landmarks are not read.
    std::unordered_set<std::string> made;
    for (const std::string& name : names)
        made.insert(FileTitleKey(name));
    for (const auto& item : m_items)
    {
        const int type = item->GetType();
        if ((type != kTypeModel && type != kTypePoints) || made.count(FileTitleKey(item->GetName())) != 0)
            continue;
        const std::string& now = item->GetName();
        const int child = FindChildByExtension(item->GetId(), ".corr");
        Toolbox::CMemoryFile stored;
        CLandmarkData data;
        bool newerVersion = false;
        if (child == 0 || !GetFileDataUnlocked(child, stored) || !data.Read(stored, newerVersion))
            continue;
        // The records of a renamed specimen all carry its former name as their own (name A); a record
        // under its present name shows it was paired since, under that name.
        std::string former;
        bool one = true;
        for (int c = 0; c < data.GetNumberOfCorrespondences() && one; ++c)
        {
            const std::string& own = data.GetCorrespondence(c)->GetNameA();
            if (own.empty())
                continue;
            one = !SameFileTitle(own, now) && (former.empty() || SameFileTitle(own, former));
            former = own;
        }
        if (!one || former.empty())
            continue;
        for (const std::string& name : names)
            if (SameFileTitle(former, name))
                found.emplace_back(name, now);
    }
    return found;
}
