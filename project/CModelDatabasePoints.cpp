// Importing point-set text files: each specimen's points become landmark data of the item of its name.

#include "project/CModelDatabase.h"

#include "project/AddPointSetToLandmarkData.h"
#include "project/CDatabaseLock.h"
#include "project/CImportQuestions.h"
#include "project/CSpecimenSet.h"
#include "project/CheckSpecimenNames.h"
#include "project/DescribeMergeAndReplace.h"
#include "project/DescribePointSetImport.h"
#include "project/FindSampleRun.h"
#include "project/IsSampleRowName.h"
#include "project/KeepRepeatedLabelsApart.h"
#include "project/KeptApartName.h"
#include "project/ListNames.h"
#include "project/SplitPath.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CLandmarkReadError.h"
#include "landmarks/FileTitleKey.h"
#include "landmarks/SameFileTitle.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/Windows1252ToUtf8.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace
{

const CTracedSamples kNoSamples;

constexpr const char* kMergeText = "Do you want to merge new points into existing correspondences?";

// "The specimen "a" from f.dta already has ..." for the specimens that meet landmarks of the project
// (at most three by name); source is the file, or empty when the points come from no file. Before the
// question: what Replace would remove, a line a specimen (lossLines) with the partners of loss, and the
// names among them that the program gave repeated labels (given), whose rows meet by their order, not by
// a label of their own.
std::string MergeQuestionText(const std::vector<std::string>& names, const std::string& source,
                              const std::vector<std::string>& lossLines, const CReplaceLoss& loss,
                              const std::vector<std::string>& given,
                              const std::vector<std::pair<std::string, std::string>>& former = {})
{
    std::string text;
    if (!names.empty())
    {
        text = (names.size() == 1 ? "The specimen " : "The specimens ") + ListNames(names, 3);
        if (!source.empty())
            text += " from " + source;
        text += names.size() == 1 ? " already has" : " already have";
        text += " landmarks in the project.";
    }
    if (const std::string renamed = DescribeFormerNamesQuestion(former); !renamed.empty())
        text += (text.empty() ? "" : "\n\n") + renamed;
    if (!given.empty())
        text += "\n\n" + std::string(given.size() == 1 ? "The name " : "The names ") + ListNames(given, 3) +
                (given.size() == 1 ? " is a name" : " are names") +
                " the program gives to a label that repeats in a file: merging pairs such rows by their "
                "order among the rows of that label, not by a label of their own.";
    if (const std::string lost = DescribeReplaceLossQuestion(lossLines, loss); !lost.empty())
        text += "\n\n" + lost;
    return text + "\n\n" + kMergeText;
}

// Keeps among loss.partners the specimens of the project other than the one named, each under its
// project name: a partner that is gone loses nothing.
void KeepPartnersInProject(const CModelDatabase& database, const std::string& name, CReplaceLoss& loss)
{
    std::vector<std::string> kept;
    for (const std::string& partner : loss.partners)
    {
        if (SameFileTitle(partner, name))
            continue;
        if (const int specimen = database.FindSpecimenByTitle(partner); specimen != 0)
            kept.push_back(database.GetItem(specimen).GetName());
    }
    loss.partners = std::move(kept);
}

// The rows of points that are no samples of curves and patches by their names (all rows when the names do
// not name every row), with their tolerances and their rows in points; left - the rows left out.
struct CLandmarkRows
{
    CSimplePointSet points;
    std::vector<Toolbox::CPoint<float>> within;
    std::vector<int> rows;
    std::vector<int> left;
};

CLandmarkRows KeepLandmarkRows(const CSimplePointSet& points,
                               const std::vector<Toolbox::CPoint<float>>& within,
                               const std::vector<std::string>& rowNames)
{
    const bool named = static_cast<int>(rowNames.size()) == points.GetCount();
    CLandmarkRows kept;
    for (int i = 0; i < points.GetCount(); ++i)
    {
        if (named && IsSampleRowName(rowNames[static_cast<std::size_t>(i)]))
        {
            kept.left.push_back(i);
            continue;
        }
        kept.points.AddPoint(*points.GetPoint(i), points.IsMissing(i), points.GetFlag(i));
        if (static_cast<std::size_t>(i) < within.size())
            kept.within.push_back(within[static_cast<std::size_t>(i)]);
        kept.rows.push_back(i);
    }
    return kept;
}

// The rows named as samples (left, rows of points) whose traced sample of the same name they lie off,
// beyond the file's rounding. Rows given as missing, and rows whose sample was not traced, are not
// compared.
std::vector<CChangedSampleRow> FindChangedSampleRows(const CSimplePointSet& points,
                                                     const std::vector<Toolbox::CPoint<float>>& within,
                                                     const std::vector<std::string>& rowNames,
                                                     const std::vector<int>& left,
                                                     const CTracedSamples& samples)
{
    std::unordered_map<std::string, const Toolbox::CPoint<float>*> traced;
    for (const CTracedSample& sample : samples)
        traced.emplace(sample.name, &sample.position);
    std::vector<CChangedSampleRow> changed;
    for (const int i : left)
    {
        const auto k = static_cast<std::size_t>(i);
        const auto found = traced.find(rowNames[k]);
        if (points.IsMissing(i) || found == traced.end() ||
            LiesOnSample(*points.GetPoint(i), k < within.size() ? &within[k] : nullptr, *found->second))
            continue;
        changed.push_back({rowNames[k], rowNames[k], SampleDistance(*points.GetPoint(i), *found->second)});
    }
    return changed;
}

// Leaves out of kept the rows of curve and patch samples of a file that does not name its rows, as an
// export writes them after the single points (FindSampleRun: whole curves and patches traced on the
// specimen, recognised by their values), when a merge into held landmarks would add among them; a file
// whose rows all restate held landmarks leaves out nothing. Out: changed - the rows left out that lie off
// their sample.
void LeaveOutSampleRows(CLandmarkRows& kept, const CLandmarkData& data, const CTracedSamples& samples,
                        std::vector<CChangedSampleRow>& changed)
{
    const CSampleRun run = FindSampleRun(kept.points, kept.within, samples);
    const int first = run.first;
    if (first >= kept.points.GetCount())
        return;
    CLandmarkData trial = data;
    CAddedLandmarks added;
    AddPointSetToLandmarkData(kept.points, trial, true, &added, kept.within);
    if (std::none_of(added.points.begin(), added.points.end(), [&](int i) { return i >= first; }))
        return;
    for (std::size_t n = 0; n < run.off.size(); ++n)
    {
        CChangedSampleRow row = run.off[n];
        row.row = std::to_string(kept.rows[static_cast<std::size_t>(run.offRows[n])] + 1);
        changed.push_back(std::move(row));
    }
    for (int i = first; i < kept.points.GetCount(); ++i)
        kept.left.push_back(kept.rows[static_cast<std::size_t>(i)]);
    kept.points.Resize(first);
    kept.within.resize(std::min(kept.within.size(), static_cast<std::size_t>(first)));
    kept.rows.resize(static_cast<std::size_t>(first));
}

using CRenamed = std::vector<std::pair<std::string, std::string>>;

// Whether every conflict (at least one) is a name a specimen carries now that one other specimen had
// before, which the file gives under no other name, and no other row goes to that one (merged, or another
// such conflict): either answer then puts one row on one specimen.
bool AllAskable(const std::vector<CFormerNameConflict>& conflicts, const CRenamed& merged)
{
    std::unordered_set<std::string> before;
    for (const auto& [name, now] : merged)
        before.insert(FileTitleKey(now));
    for (const CFormerNameConflict& c : conflicts)
        if (!c.present || c.formerOf.size() != 1 || !c.alsoGiven.empty() ||
            !before.insert(FileTitleKey(c.formerOf.front())).second)
            return false;
    return !conflicts.empty();
}

// Asks for each conflict (all askable) which specimen its rows are: Yes keeps the name, No adds the
// specimen called so before to merged. Returns false, at the first Cancel, when the user cancelled; the
// conflicts are then left as they were.
bool AskWhichRenamed(const std::string& file, CImportQuestions& questions,
                     std::vector<CFormerNameConflict>& conflicts, CRenamed& merged)
{
    CRenamed chosen;
    for (const CFormerNameConflict& c : conflicts)
    {
        const std::string text = DescribeRenamedRowQuestion(file, c.name, c.formerOf.front());
        const Platform::MessageAnswer answer = questions.choose(text);
        if (answer == Platform::MessageAnswer::No)
            chosen.emplace_back(c.name, c.formerOf.front());
        else if (answer != Platform::MessageAnswer::Yes)
            return false;
    }
    merged.insert(merged.end(), chosen.begin(), chosen.end());
    conflicts.clear();
    return true;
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
    // Messages name the file as the user reads it (a name in another encoding read as the labels are).
    bool converted = false;
    fileName = Utf8OrWindows1252(fileName, converted);
    std::vector<std::string> notes;
    if (error = CheckSpecimenNames(set, fileName + extension, notes); !error.empty())
    {
        m_lastError = error;
        UpdateFileUnlocked();
        lock.Release();
        questions.Report(error);
        return false;
    }
    const CSpecimenSet labelled = set;
    KeepRepeatedLabelsApart(set, kNameFieldSize - 1, notes);
    const CSpecimenSet named = set;
    CPointSetPlace place = PlacePointSet(set, parent, fileName + extension);
    // A specimen the file gives under a name it had before it was renamed is that specimen: the file's
    // rows go to it, after the question has named both names.
    CFormerNames former = MatchFormerNamesUnlocked(set, place.target != 0 ? place.target : parent);
    // A name one specimen carries now and one other had before: the user says which the rows are.
    if (questions.choose && AllAskable(former.conflicts, former.merged))
    {
        lock.Release();
        const bool answered =
            AskWhichRenamed(fileName + extension, questions, former.conflicts, former.merged);
        lock.Take("CModelDatabase::ImportPoints (renamed)");
        if (!answered)
        {
            questions.cancelled = true;
            UpdateFileUnlocked();
            return false;
        }
        set = named;
        place = PlacePointSet(set, parent, fileName + extension);
    }
    // A name that could be either of two specimens, or two rows of one renamed specimen, would put one
    // animal's landmarks into another's: nothing of the file is stored.
    if (!former.conflicts.empty())
    {
        m_lastError = fileName + extension + ": " + DescribeFormerNameConflicts(former.conflicts);
        UpdateFileUnlocked();
        lock.Release();
        questions.Report(m_lastError);
        return false;
    }
    UsePresentNames(set, former);
    // The merge question is asked once, before anything of the file is stored, so that the file is
    // stored under one lock and a failure can take all of it back.
    std::vector<bool> keptApart;
    for (int i = 0; i < named.GetSpecimenCount(); ++i)
        keptApart.push_back(named.GetSpecimen(i).name != labelled.GetSpecimen(i).name);
    const CMeeting meeting = FindMeeting(set, keptApart, place.target != 0 ? place.target : parent);
    // An answer kept from an earlier file of the run covers neither names the program gave nor what
    // Replace removes from this file's specimens: the question is asked again for them.
    // Nor does it cover specimens the file gives under their former names.
    const bool askAgain = (questions.mergeAnswer == CImportQuestions::kMerge && !meeting.given.empty()) ||
                          (questions.mergeAnswer == CImportQuestions::kReplace && !meeting.loss.IsEmpty()) ||
                          !former.merged.empty();
    const bool meets = !meeting.names.empty() || !former.merged.empty();
    if (meets &&
        (questions.mergeAnswer == CImportQuestions::kMergeAsk || (askAgain && questions.mergeQuestion)))
    {
        lock.Release();
        AskMergeQuestion(MergeQuestionText(meeting.names, fileName + extension, meeting.lossLines,
                                           meeting.loss, meeting.given, former.merged),
                         questions);
        lock.Take("CModelDatabase::ImportPoints (merge)");
        set = named;
        place = PlacePointSet(set, parent, fileName + extension);
        UsePresentNames(set, former);
    }
    if (meets && questions.mergeAnswer == CImportQuestions::kMergeCancel)
    {
        questions.cancelled = true;
        UpdateFileUnlocked();
        return false;
    }
    std::vector<CTracedSamples> samples;
    if (!meeting.names.empty() &&
        TraceRestatedSamples(set, place.target != 0 ? place.target : parent, questions, lock, samples))
    {
        set = named;
        place = PlacePointSet(set, parent, fileName + extension);
        UsePresentNames(set, former);
    }
    notes.insert(notes.end(), place.notes.begin(), place.notes.end());
    const std::string what = "The points of " + fileName + extension;
    CUndoScope undo(*this, true);
    int target = place.target;
    // The title's group is made for specimens the file brings new: a file whose specimens are all in the
    // project (the study's own export merged back) leaves no empty group.
    const bool bringsNew = [&]
    {
        for (int i = 0; i < set.GetSpecimenCount(); ++i)
            if (FindNamedItem(set.GetSpecimen(i).name, parent, false) == 0)
                return true;
        return false;
    }();
    if (!place.groupName.empty() && bringsNew)
    {
        CDataItem* group = NewItem(kTypeGroup, place.groupName, {}, parent, 0);
        if (!group)
            return StoreFailed(lock, undo, what, questions);
        target = group->GetId();
    }
    else if (!place.groupName.empty())
        target = parent;
    groupId = set.GetTitle().empty() || target == parent ? 0 : target;
    CPointsStoreNotes stored;
    std::string failure;
    if (!StoreSpecimens(set, target, questions, stored, failure, samples))
    {
        groupId = 0;
        if (questions.cancelled || questions.stopped)
        {
            // Nothing of the file stays: the project is as it was before the file.
            if (questions.cancelled)
            {
                undo.RollBack();
                return false;
            }
            return TakeBackStopped(lock, undo, what, questions);
        }
        if (!failure.empty())
            m_lastError = failure;
        return StoreFailed(lock, undo, what, questions);
    }
    if (!UpdateFileUnlocked())
        return StoreFailed(lock, undo, what, questions);
    // All of the file is written: the last moment a Cancel takes it back. Past it the file stays whole
    // (the caller's bar stands at the file's end and claims no time for what follows).
    const int count = set.GetSpecimenCount();
    if (questions.keepGoing && !questions.keepGoing(count, count))
    {
        groupId = 0;
        return TakeBackStopped(lock, undo, what, questions);
    }
    undo.Keep();
    const std::vector<int> storedItems = stored.items;
    // New specimens are counted where the file also met stored ones (a merge says all it did).
    lock.Release();
    if (meets && !stored.created.empty())
        notes.push_back(DescribeNewSpecimens(stored.created));
    if (const std::string renamed = DescribeFormerNamesMerged(former.merged, !stored.replaced.empty());
        !renamed.empty())
        notes.push_back(renamed);
    for (const std::string& paragraph :
         {DescribeSampleRowsLeftOut(stored.sampleRows, stored.sampled),
          DescribeChangedSampleRowsNote(stored.changedSamples), DescribeAddedLandmarksNote(stored.added),
          DescribeFilledLandmarksNote(stored.filled),
          DescribeReplaceLossNote(stored.replaced, stored.lost, stored.removedLandmarks)})
    {
        if (!paragraph.empty())
            notes.push_back(paragraph);
    }
    // A merge that changed nothing says so: the file met the project and brought nothing new. A run of
    // several files says it once for all such files that have nothing else to tell.
    if (!meeting.names.empty() && stored.replaced.empty() && stored.created.empty() && stored.added.empty() &&
        stored.filled.empty())
    {
        if (questions.gatherUnchanged && notes.empty() && set.GetReadNotes().empty())
            questions.unchanged.push_back(fileName + extension);
        else
            notes.push_back(DescribeNothingMerged(count, !stored.changedSamples.empty()));
    }
    // Landmarks given to a specimen whose mesh lies far from them (other units, another specimen).
    if (questions.describeOffSurface)
        if (std::string text = questions.describeOffSurface(storedItems, CImportedMesh()); !text.empty())
            notes.push_back(std::move(text));
    if (const std::string remarks = DescribePointSetImport(fileName + extension, set, notes);
        !remarks.empty())
        questions.Note(remarks);
    return true;
}

bool CModelDatabase::StoreSpecimens(const CSpecimenSet& set, int target, CImportQuestions& questions,
                                    CPointsStoreNotes& stored, std::string& failure,
                                    const std::vector<CTracedSamples>& samples)
{
    const int count = set.GetSpecimenCount();
    std::string name;
    try
    {
        for (int i = 0; i < count; ++i)
        {
            if (questions.keepGoing && !questions.keepGoing(i, count))
            {
                questions.stopped = true;
                return false;
            }
            const CSpecimenSet::CSpecimen& specimen = set.GetSpecimen(i);
            name = specimen.name;
            std::string readError;
            const auto k = static_cast<std::size_t>(i);
            if (StorePoints(specimen.points, name, target, questions, readError, stored, specimen.within,
                            set.GetRowNames(), k < samples.size() ? samples[k] : kNoSamples))
                continue;
            if (!readError.empty())
                failure =
                    "the landmarks the project holds for \"" + name + "\" could not be read: " + readError;
            return false;
        }
    }
    catch (const std::exception& error)
    {
        failure = "storing the points of \"" + name + "\" failed (" + error.what() + ")";
        return false;
    }
    return true;
}

CModelDatabase::CMeeting CModelDatabase::FindMeeting(const CSpecimenSet& specimens,
                                                     const std::vector<bool>& keptApart, int under)
{
    CMeeting meeting;
    // The losses are added up at the end: one partner list of a paired atlas names the whole study.
    std::vector<CReplaceLoss> losses;
    for (int i = 0; i < specimens.GetSpecimenCount(); ++i)
    {
        const std::string& name = specimens.GetSpecimen(i).name;
        const int specimen = FindNamedItem(name, under, false);
        const int child = specimen != 0 ? FindChildByExtension(specimen, ".corr") : 0;
        // An empty landmark set, as a mesh imported without a landmark file brings, takes the points
        // without a question.
        CReplaceLoss loss;
        if (child == 0 || !HoldsLandmarksUnlocked(child, &loss, &specimens.GetSpecimen(i).points,
                                                  specimens.GetSpecimen(i).within, specimens.GetRowNames()))
            continue;
        meeting.names.push_back(name);
        if (!loss.IsEmpty())
        {
            meeting.losing.push_back(name);
            meeting.lossLines.push_back(name + ": " + DescribeReplaceLoss(loss));
        }
        losses.push_back(std::move(loss));
        // A name given to a repeated label: in this file, or by an earlier import (its label is the
        // name of a specimen beside it).
        const std::string base = KeptApartBase(name);
        const int labelItem = base.empty() ? 0 : FindNamedItem(base, under, false);
        const bool earlier = labelItem != 0 && (GetItem(labelItem).GetType() == kTypeModel ||
                                                GetItem(labelItem).GetType() == kTypePoints);
        if (earlier || keptApart[static_cast<std::size_t>(i)])
            meeting.given.push_back(name);
    }
    meeting.loss = SumReplaceLosses(losses);
    // Partners that the file replaces as well are named among those.
    std::unordered_set<std::string> replaced;
    for (const std::string& name : meeting.names)
        replaced.insert(FileTitleKey(name));
    std::erase_if(meeting.loss.partners,
                  [&](const std::string& partner) { return replaced.count(FileTitleKey(partner)) != 0; });
    return meeting;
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
    if (!CanWrite() || !AcceptName(name, questions))
        return false;
    CDatabaseLock lock(*this, "CModelDatabase::ImportPoints2");
    const int specimen = FindNamedItem(name, parent, false);
    const int child = specimen != 0 ? FindChildByExtension(specimen, ".corr") : 0;
    CReplaceLoss loss;
    if (child != 0 && questions.mergeAnswer == CImportQuestions::kMergeAsk &&
        HoldsLandmarksUnlocked(child, &loss, &points))
    {
        lock.Release();
        const std::vector<std::string> lines =
            loss.IsEmpty() ? std::vector<std::string>{}
                           : std::vector<std::string>{name + ": " + DescribeReplaceLoss(loss)};
        AskMergeQuestion(MergeQuestionText({name}, {}, lines, loss, {}), questions);
        lock.Take("CModelDatabase::ImportPoints2 (loop1)");
    }
    CUndoScope undo(*this, true);
    std::string readError;
    CPointsStoreNotes stored;
    if (StorePoints(points, name, parent, questions, readError, stored))
    {
        if (!UpdateFileUnlocked())
            return StoreFailed(lock, undo, "The points of " + name, questions);
        undo.Keep();
        lock.Release();
        std::string note;
        for (const std::string& paragraph :
             {DescribeAddedLandmarksNote(stored.added), DescribeFilledLandmarksNote(stored.filled),
              DescribeReplaceLossNote(stored.replaced, stored.lost, stored.removedLandmarks)})
            if (!paragraph.empty())
                note += (note.empty() ? "" : "\n\n") + paragraph;
        if (!note.empty())
            questions.Note(note);
        return true;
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
                                 CImportQuestions& questions, std::string& readError,
                                 CPointsStoreNotes& notes, const std::vector<Toolbox::CPoint<float>>& within,
                                 const std::vector<std::string>& rowNames, const CTracedSamples& samples)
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
    const bool replace = holds && questions.mergeAnswer != CImportQuestions::kMerge;
    CLandmarkData data;
    std::vector<std::string> partners; // who loses a pairing with the specimen by a Replace
    std::vector<unsigned char> held;           // the stored landmark data's bytes
    if (child != 0)
    {
        Toolbox::CMemoryFile stored;
        bool newerVersion = false;
        const bool read = GetFileDataUnlocked(child, stored) && data.Read(stored, newerVersion);
        // Replace needs the stored data only to name what it removes: damaged data is replaced all the same.
        if (!read && !replace)
        {
            readError = CLandmarkReadError::GetText(newerVersion, false);
            return false;
        }
        if (read && replace)
        {
            CReplaceLoss loss = FindReplaceLoss(data, &points, within, rowNames);
            // A file without row names: the rows of samples are known by their values.
            if (loss.sampleRows.empty() && !samples.empty())
            {
                const CSampleRun run = FindSampleRun(points, within, samples);
                for (int i = run.first; i < points.GetCount(); ++i)
                    if (!points.IsMissing(i))
                        loss.sampleRows.push_back(i + 1);
            }
            KeepPartnersInProject(*this, name, loss);
            if (!loss.IsEmpty())
                notes.lost.push_back(DescribeReplaceLossLine(name, loss));
            notes.removedLandmarks +=
                static_cast<int>(loss.blanked.size() + loss.moved.size() + loss.dropped.size());
            partners = std::move(loss.partners);
        }
        if (read)
            held.assign(stored.GetBuffer(), stored.GetBuffer() + stored.GetSize());
        if (replace)
        {
            data = CLandmarkData();
            notes.replaced.push_back(name);
        }
    }
    // A landmark file is taken as written: each of its landmarks keeps its own point and index.
    const int heldSingles = data.GetNumberOfSinglePoints();
    CAddedLandmarks added;
    // Rows named as samples restate curves and patches; a specimen without any (its landmarks replaced by
    // a file's rows) holds such rows as landmarks of its own, and meets them as any other row.
    const bool sampled = data.GetNumberOfCurves() > 0 || data.GetNumberOfPatches() > 0 ||
                         data.GetNumberOfFlexiblePatches() > 0;
    if (holds && !replace)
    {
        CLandmarkRows kept = KeepLandmarkRows(points, within, sampled ? rowNames : std::vector<std::string>{});
        std::vector<CChangedSampleRow> changed =
            FindChangedSampleRows(points, within, rowNames, kept.left, samples);
        if (!samples.empty() && kept.left.empty())
            LeaveOutSampleRows(kept, data, samples, changed);
        AddPointSetToLandmarkData(kept.points, data, true, &added, kept.within);
        for (std::vector<int>* indices : {&added.points, &added.refilled, &added.filled})
            for (int& index : *indices)
                index = kept.rows[static_cast<std::size_t>(index)];
        // Rows off their traced sample are said on their own: only those on it restate the specimen.
        if (const int left = static_cast<int>(kept.left.size() - changed.size()); left > 0)
        {
            notes.sampled.push_back(name);
            notes.sampleRows = std::max(notes.sampleRows, left);
        }
        if (const std::string line = DescribeChangedSampleRows(name, changed); !line.empty())
            notes.changedSamples.push_back(line);
    }
    else
        AddPointSetToLandmarkData(points, data, true, &added, within);
    if (holds && !replace)
    {
        if (const std::string line = DescribeAddedLandmarks(name, points, added, heldSingles); !line.empty())
            notes.added.push_back(line);
        if (const std::string line = DescribeFilledLandmarks(name, added.filled); !line.empty())
            notes.filled.push_back(line);
    }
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
        notes.created.push_back(name);
    }
    notes.items.push_back(specimen);
    // Landmark data the file left as it was is not written again: a merge that changes nothing leaves
    // the project file as it was.
    const auto length = static_cast<std::size_t>(stream.Tell());
    if (child != 0 && held.size() == length && std::equal(held.begin(), held.end(), stream.GetBuffer()))
        return DropPairingsWith(name, partners);
    if (child != 0)
        return SetFileDataUnlocked(child, stream) && DropPairingsWith(name, partners);
    const unsigned reserve = std::max(2u * static_cast<unsigned>(stream.Tell()), 1000u);
    return CreateFileItem(kTypeDocument, kCorrespondenceName, name + ".corr", specimen, stream, reserve,
                          false, child);
}

bool CModelDatabase::DropPairingsWith(const std::string& name, const std::vector<std::string>& partners)
{
    for (const std::string& partner : partners)
    {
        const int specimen = FindSpecimenByTitle(partner);
        const int child = specimen != 0 ? FindChildByExtension(specimen, ".corr") : 0;
        Toolbox::CMemoryFile stored;
        CLandmarkData data;
        bool newerVersion = false;
        if (child == 0 || !GetFileDataUnlocked(child, stored) || !data.Read(stored, newerVersion))
            continue;
        bool changed = false;
        for (int i = 0; i < data.GetNumberOfCorrespondences(); ++i)
        {
            COneWayCurveCorrespondence& c = *data.GetCorrespondence(i);
            if (!c.HasPairs() || !data.IsOwnCorrespondence(i) || !SameFileTitle(c.GetNameB(), name))
                continue;
            COneWayCurveCorrespondence emptied;
            emptied.SetNameA(c.GetNameA());
            emptied.SetNameB(c.GetNameB());
            c = emptied;
            changed = true;
        }
        if (!changed)
            continue;
        Toolbox::CMemoryFile stream;
        stream.SetLittleEndian(IsLittleEndian());
        if (!data.Write(stream) || !SetFileDataUnlocked(child, stream))
            return false;
    }
    return true;
}

bool CModelDatabase::HoldsLandmarksUnlocked(int child, CReplaceLoss* loss, const CSimplePointSet* file,
                                            const std::vector<Toolbox::CPoint<float>>& within,
                                            const std::vector<std::string>& rowNames)
{
    Toolbox::CMemoryFile stored;
    CLandmarkData data;
    bool newerVersion = false;
    if (!GetFileDataUnlocked(child, stored) || !data.Read(stored, newerVersion))
        return true;
    if (data.GetNumberOfPoints() == 0 && data.GetNumberOfCorrespondences() == 0)
        return false;
    if (loss != nullptr)
    {
        CReplaceLoss own = FindReplaceLoss(data, file, within, rowNames);
        KeepPartnersInProject(*this, GetItem(GetItem(child).GetParent()).GetName(), own);
        *loss += own;
    }
    return true;
}
