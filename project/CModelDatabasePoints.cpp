// Importing point-set text files: each specimen's points become landmark data of the item of its name.

#include "project/CModelDatabase.h"

#include "project/AddPointSetToLandmarkData.h"
#include "project/CDatabaseLock.h"
#include "project/CImportQuestions.h"
#include "project/CSpecimenSet.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CLandmarkReadError.h"

#include "toolbox/CMemoryFile.h"

#include <algorithm>

bool CModelDatabase::ImportPoints(const std::string& path, int parent, CImportQuestions& questions,
                                  int& groupId, const std::string& missingValue)
{
    groupId = 0;
    if (!CanWrite())
        return false;
    CDatabaseLock lock(*this, "CModelDatabase::ImportPoints");
    CSpecimenSet set;
    std::string error;
    if (!set.ReadFile(path, missingValue, error))
    {
        m_lastError = error;
        UpdateFileUnlocked();
        lock.Release();
        questions.Report(error);
        return false;
    }
    int target = parent;
    if (!set.GetTitle().empty())
    {
        target = FindNamedItem(set.GetTitle(), parent, false);
        if (target == 0)
        {
            CDataItem* group = NewItem(kTypeGroup, set.GetTitle(), {}, parent, 0);
            target = group ? group->GetId() : parent;
        }
        groupId = target;
    }
    lock.Release();
    for (int i = 0; i < set.GetSpecimenCount(); ++i)
        ImportPoints2(set.GetSpecimen(i).points, set.GetSpecimen(i).name, target, questions);
    UpdateFile();
    return true;
}

bool CModelDatabase::ImportPoints2(const CSimplePointSet& points, const std::string& name, int parent,
                                   CImportQuestions& questions)
{
    if (!CanWrite())
        return false;
    CDatabaseLock lock(*this, "CModelDatabase::ImportPoints2");
    int specimen = FindNamedItem(name, parent, false);
    if (specimen == 0)
    {
        CDataItem* item = NewItem(kTypePoints, name, {}, parent, 0);
        if (!item)
        {
            UpdateFileUnlocked();
            return false;
        }
        specimen = item->GetId();
    }
    int child = FindChildByExtension(specimen, ".corr");
    if (child != 0 && questions.mergeAnswer == CImportQuestions::kMergeAsk)
    {
        if (questions.mergeQuestion)
        {
            lock.Release();
            questions.mergeQuestion("Do you want to merge new points into existing correspondences?",
                                    &questions.mergeAnswer);
            lock.Take("CModelDatabase::ImportPoints2 (loop1)");
            child = FindChildByExtension(specimen, ".corr");
        }
        else
            questions.mergeAnswer = CImportQuestions::kMerge;
    }
    if (child != 0 && questions.mergeAnswer == CImportQuestions::kMergeCancel)
    {
        questions.cancelled = true;
        UpdateFileUnlocked();
        return false;
    }
    CLandmarkData data;
    if (child != 0 && questions.mergeAnswer == CImportQuestions::kMerge)
    {
        Toolbox::CMemoryFile stored;
        bool newerVersion = false;
        if (!GetFileDataUnlocked(child, stored) || !data.Read(stored, newerVersion))
        {
            // Messages are shown without the lock: the user may take time to close them.
            UpdateFileUnlocked();
            lock.Release();
            questions.Report(CLandmarkReadError::GetText(newerVersion, false));
            return false;
        }
    }
    AddPointSetToLandmarkData(points, data);
    Toolbox::CMemoryFile stream;
    stream.SetLittleEndian(IsLittleEndian());
    if (!data.Write(stream))
    {
        m_lastError = "There is not enough memory for the landmark data of " + name + ".";
        UpdateFileUnlocked();
        return false;
    }
    bool ok = false;
    if (child != 0)
        ok = SetFileDataUnlocked(child, stream);
    else
    {
        const unsigned reserve = std::max(2u * static_cast<unsigned>(stream.Tell()), 1000u);
        ok = CreateFileItem(kTypeDocument, kCorrespondenceName, name + ".corr", specimen, stream, reserve,
                            false, child);
    }
    return UpdateFileUnlocked() && ok;
}
