// Importing point-set text files: each specimen's points become landmark data of the item of its name.

#include "project/CModelDatabase.h"

#include "project/AddPointSetToLandmarkData.h"
#include "project/CDatabaseLock.h"
#include "project/CImportQuestions.h"
#include "project/CSpecimenSet.h"
#include "project/DescribePointSetImport.h"
#include "project/FitSpecimenNames.h"
#include "project/KeepRepeatedLabelsApart.h"
#include "project/ListNames.h"
#include "project/SplitPath.h"
#include "project/WhyNameCannotBeShown.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CLandmarkReadError.h"

#include "toolbox/CMemoryFile.h"

#include <algorithm>

namespace
{

constexpr const char* kMergeText = "Do you want to merge new points into existing correspondences?";

// "The specimen "a" from f.dta already has ..." for the specimens that meet landmarks of the project
// (at most three by name); source is the file, or empty when the points come from no file.
std::string MergeQuestionText(const std::vector<std::string>& names, const std::string& source)
{
    std::string text = (names.size() == 1 ? "The specimen " : "The specimens ") + ListNames(names, 3);
    if (!source.empty())
        text += " from " + source;
    text += names.size() == 1 ? " already has" : " already have";
    return text + " landmarks in the project.\n\n" + kMergeText;
}

// Why the tree could not show the set's title or a specimen's name, naming the file; empty when it can.
std::string RefuseUnshowableNames(const CSpecimenSet& set, const std::string& file)
{
    if (!set.GetTitle().empty())
        if (const std::string why = WhyNameCannotBeShown(set.GetTitle()); !why.empty())
            return file + ": the title: " + why + ". Correct the title in the file and import it again.";
    for (int i = 0; i < set.GetSpecimenCount(); ++i)
        if (const std::string why = WhyNameCannotBeShown(set.GetSpecimen(i).name); !why.empty())
            return file + ": specimen " + std::to_string(i + 1) + ": " + why +
                   ". Correct its label (or the file's name) and import the file again.";
    return {};
}

} // namespace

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
    std::string fileName, folder, extension;
    SplitPath(path, folder, fileName, extension);
    std::vector<std::string> notes;
    if (!FitSpecimenNames(set, kNameFieldSize - 1, notes, error))
    {
        m_lastError = fileName + extension + ": " + error;
        UpdateFileUnlocked();
        lock.Release();
        questions.Report(m_lastError);
        return false;
    }
    if (error = RefuseUnshowableNames(set, fileName + extension); !error.empty())
    {
        m_lastError = error;
        UpdateFileUnlocked();
        lock.Release();
        questions.Report(error);
        return false;
    }
    KeepRepeatedLabelsApart(set, kNameFieldSize - 1, notes);
    const CSpecimenSet named = set;
    // The specimens whose items already hold landmarks (an empty landmark set, as a mesh imported without
    // a landmark file brings, takes the points without a question).
    const auto findMeeting = [this](const CSpecimenSet& specimens, int under)
    {
        std::vector<std::string> names;
        for (int i = 0; i < specimens.GetSpecimenCount(); ++i)
        {
            const std::string& name = specimens.GetSpecimen(i).name;
            const int specimen = FindNamedItem(name, under, false);
            const int child = specimen != 0 ? FindChildByExtension(specimen, ".corr") : 0;
            if (child != 0 && HoldsLandmarksUnlocked(child))
                names.push_back(name);
        }
        return names;
    };
    CPointSetPlace place = PlacePointSet(set, parent, fileName + extension);
    // The merge question is asked once, before anything of the file is stored, so that the file is
    // stored under one lock and a failure can take all of it back.
    const std::vector<std::string> meeting = findMeeting(set, place.target != 0 ? place.target : parent);
    if (!meeting.empty() && questions.mergeAnswer == CImportQuestions::kMergeAsk)
    {
        lock.Release();
        AskMergeQuestion(MergeQuestionText(meeting, fileName + extension), questions);
        lock.Take("CModelDatabase::ImportPoints (merge)");
        set = named;
        place = PlacePointSet(set, parent, fileName + extension);
    }
    if (!meeting.empty() && questions.mergeAnswer == CImportQuestions::kMergeCancel)
    {
        questions.cancelled = true;
        UpdateFileUnlocked();
        return false;
    }
    notes.insert(notes.end(), place.notes.begin(), place.notes.end());
    const std::string what = "The points of " + fileName + extension;
    CUndoScope undo(*this, true);
    int target = place.target;
    if (!place.groupName.empty())
    {
        CDataItem* group = NewItem(kTypeGroup, place.groupName, {}, parent, 0);
        if (!group)
            return StoreFailed(lock, undo, what, questions);
        target = group->GetId();
    }
    groupId = set.GetTitle().empty() ? 0 : target;
    std::vector<std::string> unreadable;
    for (int i = 0; i < set.GetSpecimenCount(); ++i)
    {
        std::string readError;
        if (StorePoints(set.GetSpecimen(i).points, set.GetSpecimen(i).name, target, questions, readError))
            continue;
        if (questions.cancelled)
        {
            undo.RollBack();
            return false;
        }
        if (readError.empty())
            return StoreFailed(lock, undo, what, questions);
        unreadable.push_back(readError);
    }
    if (!UpdateFileUnlocked())
        return StoreFailed(lock, undo, what, questions);
    undo.Keep();
    std::vector<int> stored;
    for (int i = 0; i < set.GetSpecimenCount(); ++i)
        if (const int item = FindNamedItem(set.GetSpecimen(i).name, target, false); item != 0)
            stored.push_back(item);
    lock.Release();
    for (const std::string& text : unreadable)
        questions.Report(text);
    // Landmarks given to a specimen whose mesh lies far from them (other units, another specimen).
    if (questions.describeOffSurface)
        if (std::string text = questions.describeOffSurface(stored); !text.empty())
            notes.push_back(std::move(text));
    if (const std::string remarks = DescribePointSetImport(fileName + extension, set, notes);
        !remarks.empty())
        questions.Note(remarks);
    return true;
}

void CModelDatabase::AskMergeQuestion(const std::string& text, CImportQuestions& questions)
{
    if (questions.mergeQuestion)
        questions.mergeQuestion(text, &questions.mergeAnswer);
    else
        questions.mergeAnswer = CImportQuestions::kMerge;
}

bool CModelDatabase::ImportPoints2(const CSimplePointSet& points, const std::string& name, int parent,
                                   CImportQuestions& questions)
{
    if (!CanWrite())
        return false;
    CDatabaseLock lock(*this, "CModelDatabase::ImportPoints2");
    const int specimen = FindNamedItem(name, parent, false);
    const int child = specimen != 0 ? FindChildByExtension(specimen, ".corr") : 0;
    if (child != 0 && questions.mergeAnswer == CImportQuestions::kMergeAsk && HoldsLandmarksUnlocked(child))
    {
        lock.Release();
        AskMergeQuestion(MergeQuestionText({name}, {}), questions);
        lock.Take("CModelDatabase::ImportPoints2 (loop1)");
    }
    CUndoScope undo(*this, true);
    std::string readError;
    if (StorePoints(points, name, parent, questions, readError))
    {
        if (UpdateFileUnlocked())
            return true;
        return StoreFailed(lock, undo, "The points of " + name, questions);
    }
    if (questions.cancelled || !readError.empty())
    {
        // Nothing was written. Messages are shown without the lock: the user may take time to close them.
        UpdateFileUnlocked();
        lock.Release();
        if (!readError.empty())
            questions.Report(readError);
        return false;
    }
    return StoreFailed(lock, undo, "The points of " + name, questions);
}

bool CModelDatabase::StorePoints(const CSimplePointSet& points, const std::string& name, int parent,
                                 CImportQuestions& questions, std::string& readError)
{
    int specimen = FindNamedItem(name, parent, false);
    int child = specimen != 0 ? FindChildByExtension(specimen, ".corr") : 0;
    // Landmark data without a point or correspondence (a mesh imported without a landmark file) takes the
    // points as a merge, whatever the answer: there is nothing to merge with or replace.
    const bool holds = child != 0 && HoldsLandmarksUnlocked(child);
    if (holds && questions.mergeAnswer == CImportQuestions::kMergeAsk)
        questions.mergeAnswer = CImportQuestions::kMerge;
    if (holds && questions.mergeAnswer == CImportQuestions::kMergeCancel)
    {
        questions.cancelled = true;
        return false;
    }
    CLandmarkData data;
    if (child != 0 && (!holds || questions.mergeAnswer == CImportQuestions::kMerge))
    {
        Toolbox::CMemoryFile stored;
        bool newerVersion = false;
        if (!GetFileDataUnlocked(child, stored) || !data.Read(stored, newerVersion))
        {
            readError = CLandmarkReadError::GetText(newerVersion, false);
            return false;
        }
    }
    // A landmark file is taken as written: each of its landmarks keeps its own point and index.
    AddPointSetToLandmarkData(points, data, true);
    Toolbox::CMemoryFile stream;
    stream.SetLittleEndian(IsLittleEndian());
    if (!data.Write(stream))
    {
        m_lastError = "There is not enough memory for the landmark data of " + name + ".";
        return false;
    }
    if (specimen == 0)
    {
        CDataItem* item = NewItem(kTypePoints, name, {}, parent, 0);
        if (!item)
            return false;
        specimen = item->GetId();
    }
    if (child != 0)
        return SetFileDataUnlocked(child, stream);
    const unsigned reserve = std::max(2u * static_cast<unsigned>(stream.Tell()), 1000u);
    return CreateFileItem(kTypeDocument, kCorrespondenceName, name + ".corr", specimen, stream, reserve,
                          false, child);
}

bool CModelDatabase::HoldsLandmarksUnlocked(int child)
{
    Toolbox::CMemoryFile stored;
    CLandmarkData data;
    bool newerVersion = false;
    if (!GetFileDataUnlocked(child, stored) || !data.Read(stored, newerVersion))
        return true;
    return data.GetNumberOfPoints() > 0 || data.GetNumberOfCorrespondences() > 0;
}
