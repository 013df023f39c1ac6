/*
 * Rewrites the landmark data of specimens whose stored correspondences contain repeats. Reading
 * already merges the repeats and counts them, so writing the data back is the whole repair. The
 * outcome gathers in a CCorrespondenceRepair, which DescribeCorrespondenceRepair turns into a
 * message.
 */
#include "project/RepairDuplicateCorrespondences.h"

#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"

#include "landmarks/CLandmarkData.h"

#include <memory>
#include <vector>

CCorrespondenceRepair RepairDuplicateCorrespondences(CModelDatabase& database)
{
    CCorrespondenceRepair repair;
    if (!database.IsOpenForUpdate())
        return repair;
    // The ids are collected first, so no specimen is written while the database's item list is
    // being walked.
    std::vector<int> specimens;
    for (const auto& item : database.GetItems())
    {
        const int type = item->GetType();
        if ((type == CModelDatabase::kTypeModel || type == CModelDatabase::kTypePoints) &&
            database.GetCorrespondenceItem(item->GetId(), false) != 0)
            specimens.push_back(item->GetId());
    }
    for (const int id : specimens)
    {
        std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(id, &database));
        CLandmarkData data;
        bool newerVersion = false;
        // Specimens that cannot be read are passed over without an error, and those without
        // repeats are not rewritten.
        if (!storage->ReadLandmarks(data, newerVersion) || data.GetDuplicatesMergedOnRead() == 0)
            continue;
        if (!storage->WriteLandmarks(data))
        {
            // The first failed write ends the loop; the counts of specimens repaired before it
            // stay in the result.
            repair.error = "The landmark data of " + storage->GetName() +
                           " could not be written back: " + database.GetLastError();
            break;
        }
        repair.removed += data.GetDuplicatesMergedOnRead();
        ++repair.specimens;
    }
    return repair;
}

// Returns an empty text when nothing was merged and nothing failed; after a partial repair both
// paragraphs appear.
std::string DescribeCorrespondenceRepair(const CCorrespondenceRepair& repair)
{
    auto counted = [](int n, const char* one, const char* many)
    { return std::to_string(n) + " " + (n == 1 ? one : many); };
    std::string text;
    if (repair.removed > 0)
        text = "This project held " +
               counted(repair.removed, "repeated correspondence record", "repeated correspondence records") +
               " in the landmark data of " + counted(repair.specimens, "specimen", "specimens") +
               ". Each was merged into the correspondence it repeated, and the project was repaired.";
    if (!repair.error.empty())
        text += (text.empty() ? "" : "\r\n\r\n") + repair.error;
    return text;
}
