/*
 * Serves a plug-in operation as its host: it takes the records the plug-in hands over, checks
 * their counts before converting them, and shows them, stores them as new project items or merges
 * them into existing landmarks. Results go to the project at once, into one result group made on
 * first need, while point sets for the operation's items wait in m_stored until
 * ApplyStoredPointSets merges them. The methods that write to the project check m_left under
 * m_leaveGuard, so nothing is added once Leave has run. Refusals gather as text in
 * m_storeFailures, and GetClosingWords sums up the run, so it belongs after the write-back and any
 * NotePaneKept calls.
 */
#include "pluginhost/CPluginOperationHelperImplementation.h"

#include "landmarks/CLandmarkData.h"
#include "pluginhost/CPluginLibrary.h"
#include "pluginhost/LandmarkNumber.h"
#include "pluginhost/MergeTransferredPoints.h"
#include "pluginhost/PluginRecordBounds.h"
#include "pluginhost/PluginHostRecords.h"
#include "pluginhost/PluginRecordConversion.h"
#include "pluginhost/TemplateEdgeOnTarget.h"
#include "project/CImportQuestions.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/FirstFreeName.h"
#include "project/ListNames.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CMeshFileData.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/ValidUtf8.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
// A null text reads as empty. The bytes stay as they came, because ImportFileToProject opens a
// file by them; text for the user goes through ShownTextOf instead.
std::string TextOf(const TessorelPlugin::String* text)
{
    return text != nullptr ? PluginRecordConversion::ToStdString(*text) : std::string();
}

// A text of the plug-in as the user sees it: bytes that are no UTF-8 become replacement marks.
std::string ShownTextOf(const TessorelPlugin::String* text)
{
    return ValidUtf8(TextOf(text));
}

// Results are stored without asking: a model of an existing name is added beside it, a document of an
// existing extension replaces the old one, points merge into existing landmark data.
void PresetAnswers(CImportQuestions& questions)
{
    questions.mergeAnswer = CImportQuestions::kMerge;
    questions.overwriteAnswer = CImportQuestions::kOverwriteYesToAll;
}

// The stored points that name no landmark point of the atlas: how many, and the first one's name.
struct SLeftOut
{
    int count = 0;
    // Set only when the first point is left out, and already made valid UTF-8, so it can go
    // straight into a message.
    std::string firstName;
};

// The stored points by the atlas point they stand for; names that are no atlas point number are skipped
// and counted in leftOut.
MergeTransferredPoints::CPlacedPoints PlacedPoints(const TessorelPlugin::LANDMARKPOINTS& stored,
                                                   int atlasPoints, SLeftOut& leftOut)
{
    // Keyed by the atlas point's index counted from 0. Two stored points of the same number end in
    // one entry, the later one winning.
    MergeTransferredPoints::CPlacedPoints placed;
    for (std::int32_t i = 0; i < stored.points.count; ++i)
    {
        const TessorelPlugin::POINT& p = stored.points.data[i];
        const long n = LandmarkNumber(p.name);
        // With 20 atlas points, number 12 is placed at index 11, while 0 and 21 are left out. An
        // atlas without points leaves out every stored point.
        if (n < 1 || n > atlasPoints)
        {
            // The postfix increment compares the count from before this point, so the name is
            // taken at the first one only while the count goes on rising.
            if (leftOut.count++ == 0)
                leftOut.firstName = ValidUtf8(PluginRecordConversion::ToStdString(p.name));
            continue;
        }
        CLandmarkPoint record;
        record.position = Toolbox::CPoint<float>(p.x, p.y, p.z);
        record.normal = Toolbox::CVector<float>(p.nx, p.ny, p.nz);
        record.missing = p.missing != 0;
        record.missingSymmetry = p.missingSymmetry != 0;
        placed[static_cast<int>(n - 1)] = record;
    }
    return placed;
}

// The first present point of the set with a coordinate or normal that is not a finite number, as "point 3
// (named "12")"; "" when there is none. The write-back could not place such a point.
std::string FirstNonFinitePoint(const TessorelPlugin::Vector<TessorelPlugin::POINT>& points)
{
    // Null data ends the loop at once, whatever the count says.
    for (std::int32_t i = 0; points.data != nullptr && i < points.count; ++i)
    {
        const TessorelPlugin::POINT& p = points.data[i];
        // The normal is tested along with the position because PlacedPoints carries both into the
        // record to merge. A point marked missing passes with whatever values it holds.
        const float values[] = {p.x, p.y, p.z, p.nx, p.ny, p.nz};
        if (p.missing == 0 &&
            !std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); }))
            return "point " + std::to_string(i + 1) + " (named \"" +
                   PluginRecordConversion::ToStdString(p.name) + "\")";
    }
    return {};
}

// operation: the operation that ran and its plug-in (CPluginLibrary::DescribeOperation).
std::string ReplaceQuestion(const std::string& operation, const std::string& name, int count)
{
    // The count chooses the wording: 1 asks to replace "it with the position", 2 or more "them
    // with the positions".
    return "The operation " + operation + " placed " + std::to_string(count) + " landmark point" +
           (count == 1 ? "" : "s") + " that \"" + name + "\" already has at other places.\r\nReplace " +
           (count == 1 ? "it" : "them") + " with the position" + (count == 1 ? "" : "s") +
           " the operation placed?\r\n\r\nNo keeps the specimen's own points; the landmarks it lacks are "
           "added either way.";
}

std::string Points(int count)
{
    return std::to_string(count) + " landmark point" + (count == 1 ? "" : "s");
}

// The stored points left out, as a sentence: their names are no landmark numbers of the atlas.
std::string DescribeLeftOut(const SLeftOut& leftOut, int atlasPoints)
{
    // The empty text lets DescribeWrittenBack drop both the sentence and the space before it.
    if (leftOut.count == 0)
        return {};
    const std::string range = atlasPoints > 0 ? "1 to " + std::to_string(atlasPoints) : "it has none";
    const bool one = leftOut.count == 1;
    // One point reads: The stored point named "x" was left out, its name is not the number of a
    // landmark point. Three read: 3 stored points, the first named "x", were left out, their names
    // are not. The range in brackets tells which numbers would have been accepted, such as 1 to
    // 20.
    return std::string(one ? "The stored point" : std::to_string(leftOut.count) + " stored points") +
           (one ? " named \"" : ", the first named \"") + leftOut.firstName + "\", " +
           (one ? "was" : "were") + " left out: " + (one ? "its name is" : "their names are") +
           " not the number of a landmark point of the atlas (" + range + ").";
}

// The item's own unpaired landmarks the write-back paired in place of new copies, as a part of its line.
std::string DescribePairedOwn(const std::vector<std::pair<int, int>>& paired)
{
    const bool one = paired.size() == 1;
    std::string text = std::to_string(paired.size()) + " of its own unpaired landmark" + (one ? "" : "s") +
                       " paired with the template's in place of " + (one ? "a new copy" : "new copies") +
                       " (";
    // Indexes count from 0 and names from s1: the pairs (4, 2) and (6, 3) become "s5 with the
    // template's s3 and s7 with the template's s4". With three or more, commas separate all but
    // the last two.
    for (std::size_t i = 0; i < paired.size(); ++i)
        text += (i == 0                   ? ""
                 : i + 1 == paired.size() ? " and "
                                          : ", ") +
                ("s" + std::to_string(paired[i].first + 1)) + " with the template's s" +
                std::to_string(paired[i].second + 1);
    return text + ")";
}

// Of the single point pairs paired (own, template's) that the write-back wrote into written, those kept
// holds too, in the correspondence of the same names.
std::vector<std::pair<int, int>> PairsKept(const std::vector<std::pair<int, int>>& paired,
                                           const CLandmarkData& written, const CLandmarkData& kept)
{
    std::vector<std::pair<int, int>> held;
    for (const auto& pair : paired)
        for (int i = 0; i < written.GetNumberOfCorrespondences(); ++i)
        {
            const COneWayCurveCorrespondence& wrote = *written.GetCorrespondence(i);
            // Passes over correspondences that do not hold this pair, so that the comparison below
            // starts from the one the pair was really written into.
            if (wrote.FindSinglePointPair(pair.first, pair.second) < 0)
                continue;
            for (int k = 0; k < kept.GetNumberOfCorrespondences(); ++k)
            {
                const COneWayCurveCorrespondence& mine = *kept.GetCorrespondence(k);
                // Both names must match as well as the point numbers: the same two numbers under
                // another pair of names join other landmarks.
                if (mine.GetNameA() == wrote.GetNameA() && mine.GetNameB() == wrote.GetNameB() &&
                    mine.FindSinglePointPair(pair.first, pair.second) >= 0)
                {
                    held.push_back(pair);
                    break;
                }
            }
            // The first written correspondence holding the pair decides. Whether or not kept has
            // its counterpart, later ones are not tried, so a pair is not listed twice.
            break;
        }
    return held;
}

// What the write-back did to one item, as the closing words say it.
std::string DescribeWrittenBack(const std::string& name, const MergeTransferredPoints::CCounts& counts,
                                std::int32_t storedPoints, const SLeftOut& leftOut, int atlasPoints)
{
    // Points that differed and were not replaced stayed where the item had them: 5 differing with
    // 0 replaced means 5 kept, 5 differing with 5 replaced means none.
    const int kept = counts.differing - counts.replaced;
    const std::string leftOutText = DescribeLeftOut(leftOut, atlasPoints);
    // Nothing changed in the item. The reasons are tried from the plainest on: no points stored at
    // all, then every stored point left out, then points that were usable but led to no change.
    if (counts.added == 0 && counts.replaced == 0 && counts.pairedOwn.empty())
    {
        const std::string text = "Nothing was transferred to \"" + name + "\"";
        if (storedPoints <= 0)
            return text + ": the plug-in stored no points for it.";
        if (leftOut.count == storedPoints)
            return text + ". " + leftOutText;
        // A mixed set can end here too: of 10 stored points, 2 may be left out and 8 already in
        // place, so the sentence about those left out is added at the end.
        return text + ": " +
               (kept > 0 ? "it keeps its own places of the " + Points(kept) + " the plug-in placed elsewhere."
                         : "it already held every transferred landmark point at its place.") +
               (leftOutText.empty() ? "" : " ") + leftOutText;
    }
    std::vector<std::string> parts;
    if (counts.added > 0)
        parts.push_back(Points(counts.added) + " added");
    if (counts.replaced > 0)
        parts.push_back(Points(counts.replaced) + " moved to the transferred places");
    if (!counts.pairedOwn.empty())
        parts.push_back(DescribePairedOwn(counts.pairedOwn));
    if (kept > 0)
        parts.push_back(Points(kept) + " kept at its own places");
    std::string text = "\"" + name + "\": ";
    // Three parts join as "3 landmark points added, 2 landmark points moved to the transferred
    // places and 1 landmark point kept at its own places". At least one part exists here, since
    // the case without any returned above.
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text + "." + (leftOutText.empty() ? "" : " ") + leftOutText;
}
} // namespace

void* CPluginOperationHelperImplementation::GetMainWindow()
{
    return mainWindow;
}

bool CPluginOperationHelperImplementation::SetProgress(std::int32_t step, std::int32_t total)
{
    return progress.SetProgress(step, total);
}

bool CPluginOperationHelperImplementation::SetStatusText(const TessorelPlugin::String* text)
{
    // A null text counts as readable and clears the status, and so does a refused one, which is
    // noted as well. The pointer from c_str() belongs to a temporary that lives only until this
    // call returns.
    return progress.SetText(IsReadable(text, "A status text") ? ShownTextOf(text).c_str() : "");
}

void CPluginOperationHelperImplementation::ShowMessage(const TessorelPlugin::String* text)
{
    if (!IsReadable(text, "A message"))
        return;
    // Held messages come out later as paragraphs of GetClosingWords. An empty one is dropped here,
    // as it would only leave a gap between the others.
    if (m_holdMessages)
    {
        if (const std::string held = ShownTextOf(text); !held.empty())
            m_heldMessages.push_back(held);
    }
    else if (callbacks.showMessage)
        callbacks.showMessage(ShownTextOf(text));
}

bool CPluginOperationHelperImplementation::ShowResult(const TessorelPlugin::MESH* mesh,
                                                      const TessorelPlugin::LANDMARKPOINTS* points,
                                                      bool resetView)
{
    CMesh convertedMesh;
    CLandmarkData convertedPoints;
    std::string meshRefusal;
    std::string pointsRefusal;
    // An empty mesh counts as none: the test stops before TakeMesh, so it raises no refusal. The
    // same holds for a point count of 0 below.
    const bool hasMesh = mesh != nullptr && !PluginHostRecords::IsEmptyMesh(*mesh) &&
                         TakeMesh(*mesh, "The mesh of a result to show", convertedMesh, meshRefusal);
    const bool hasPoints =
        points != nullptr && points->points.count != 0 &&
        TakePoints(*points, "The points of a result to show", convertedPoints, pointsRefusal);
    // Pane C says why it shows less than the plug-in handed over, not what the empty rest looks like.
    std::string note;
    if (!meshRefusal.empty())
        note = "the mesh the plug-in gave was not taken: " + meshRefusal + ".";
    // When both parts are refused the two sentences are joined by "And"; when only the points are,
    // their sentence stands alone.
    if (!pointsRefusal.empty())
        note += (note.empty() ? "" : " And ") + std::string("the points the plug-in gave were not taken: ") +
                pointsRefusal + ".";
    // The pointers lead to locals of this method, so they hold only during the callback; a
    // receiver that shows the result later needs its own copy. A refused part arrives as null with
    // its reason in the note.
    if (callbacks.showResult)
        callbacks.showResult(hasMesh ? &convertedMesh : nullptr, hasPoints ? &convertedPoints : nullptr,
                             resetView, note);
    return true;
}

// Target is CMesh for showing and CMeshFileData for storing. The counts are checked before the
// conversion walks the data. On false, refusal holds the reason and the same reason has already
// been added to m_storeFailures, so callers need not note it again.
template <typename Target>
bool CPluginOperationHelperImplementation::TakeMesh(const TessorelPlugin::MESH& mesh, const char* what,
                                                    Target& converted, std::string& refusal)
{
    if (!IsReadable(mesh, what, &refusal))
        return false;
    if (PluginHostRecords::ConvertPluginMesh(mesh, converted))
        return true;
    // Asked only after a refusal: the conversion's own checks run over the cores.
    refusal = PluginHostRecords::WhyMeshRefused(mesh);
    NoteRefused(what, refusal);
    return false;
}

bool CPluginOperationHelperImplementation::TakePoints(const TessorelPlugin::LANDMARKPOINTS& points,
                                                      const char* what, CLandmarkData& converted,
                                                      std::string& refusal)
{
    if (!IsReadable(points, what, &refusal))
        return false;
    // Only the point list is converted; the record's own name and item id play no part in the
    // landmark data.
    if (PluginHostRecords::ConvertPluginPoints(points.points, converted))
        return true;
    refusal = PluginHostRecords::WhyPointsRefused(points.points);
    NoteRefused(what, refusal);
    return false;
}

// Gives the id of the operation's result group, making the group on the first call and reusing it
// afterwards; 0 means there is none. Both callers hold m_leaveGuard, which keeps Leave from
// running between the making of the group and the storing into it.
int CPluginOperationHelperImplementation::GetResultGroup()
{
    if (resultGroupId != 0 || database == nullptr)
        return resultGroupId;
    std::string name = kResultGroupName;
    // A group of the plain name may hold the results of an earlier run, so a name already in use
    // is never taken over; a numbered one is looked for instead.
    if (database->FindItemLocked(name, 0, false) != 0)
    {
        name = FirstFreeName(*database, "Plugin Result (%d)", 9999);
        if (database->FindItemLocked(name, 0, false) != 0)
            return 0; // every numbered name is taken: never reuse a group of another operation
    }
    int id = 0;
    // A failed AddGroup leaves resultGroupId at 0: the caller stores nothing, and the next result
    // tries again.
    if (database->AddGroup(name, 0, id))
    {
        resultGroupId = id;
        m_resultGroupName = name;
    }
    return resultGroupId;
}

std::string CPluginOperationHelperImplementation::ResultItemName(const std::string& name, int group)
{
    // The database stores into an item of the same name wherever it finds one, a specimen elsewhere or the
    // result group itself; a result gets a name of its own unless the name is already one of the group's.
    if (group == 0 || database->FindItemLocked(name, group, true) != 0 ||
        database->FindItemLocked(name, 0, false) == 0)
        return name;
    // The name becomes part of a format pattern, so its percent signs are doubled: "50% cut" turns
    // into "50%% cut (%d)". Left single, they would be read as format directives.
    std::string pattern;
    for (const char c : name)
        pattern += c == '%' ? std::string("%%") : std::string(1, c);
    const std::string unique = FirstFreeName(*database, (pattern + " (%d)").c_str(), 9999);
    // The name found is looked up once more, since the search can end with every number taken. The
    // empty string tells AddResultToProject to store nothing rather than write into an item that
    // is not its own.
    return database->FindItemLocked(unique, 0, false) == 0 ? unique : std::string();
}

// Checks and conversion come first and without m_leaveGuard, so Leave has to wait only for the
// storing itself. True means the item is in the project; a false is explained in m_storeFailures
// unless the user has left or there is no database.
bool CPluginOperationHelperImplementation::AddResultToProject(const TessorelPlugin::MESH* mesh,
                                                              const TessorelPlugin::LANDMARKPOINTS* points,
                                                              const TessorelPlugin::String* name)
{
    // A part the host refuses refuses the whole result: nothing of it is stored. An empty mesh or point
    // list stands for none.
    if (name != nullptr && !IsReadable(name, "The name of a result"))
        return false;
    const bool meshGiven = mesh != nullptr && !PluginHostRecords::IsEmptyMesh(*mesh);
    const bool pointsGiven = points != nullptr && points->points.count != 0;
    // The mesh is only written as PLY: it goes from the record to the file without a mesh in between.
    CMeshFileData convertedMesh;
    CLandmarkData landmarks;
    std::string refusal;
    if ((meshGiven && !TakeMesh(*mesh, "The mesh of a result", convertedMesh, refusal)) ||
        (pointsGiven && !TakePoints(*points, "The points of a result", landmarks, refusal)))
        return false;
    if (!meshGiven && !pointsGiven)
    {
        NoteRefused("A result", "it holds neither a mesh nor points");
        return false;
    }
    bool stored = false;
    // Held until the item is stored. Leave then runs either before, and the result is dropped
    // here, or after, and deletes the group together with the finished item. Without it, an item
    // could appear after the group was removed.
    std::unique_lock leaveGuard(m_leaveGuard);
    if (m_left)
    {
        m_droppedOnLeave = true;
        return false;
    }
    // Item names of the project are UTF-8 text.
    const std::string givenName = ShownTextOf(name);
    if (database != nullptr)
    {
        const int group = GetResultGroup();
        const std::string itemName = ResultItemName(givenName.empty() ? kResultGroupName : givenName, group);
        CImportQuestions questions;
        PresetAnswers(questions);
        if (itemName.empty())
            stored = false; // every numbered form of the name is taken
        else if (group != 0 && meshGiven)
        {
            Toolbox::CMemoryFile meshFile;
            Toolbox::CMemoryFile landmarkFile;
            std::string error;
            int id = 0;
            // Each step runs only if the one before succeeded, so a mesh that could not be written
            // is never imported. The landmark file is written even when the plug-in gave no
            // points; it then holds an empty landmark set.
            stored = CPlyFile::Write(meshFile, convertedMesh, true, CProgressManager(), error) &&
                     landmarks.Write(landmarkFile) &&
                     database->ImportModel(meshFile, landmarkFile, itemName, ".ply", group, questions, id);
        }
        else if (group != 0)
        {
            // Points without a mesh become a plain point set built from coordinates alone. The
            // record can be read directly because TakePoints has accepted it above.
            CSimplePointSet set;
            for (std::int32_t i = 0; i < points->points.count; ++i)
            {
                const TessorelPlugin::POINT& p = points->points.data[i];
                set.AddPoint(Toolbox::CPoint<float>(p.x, p.y, p.z), false, 0);
            }
            stored = database->ImportPoints2(set, itemName, group, questions);
        }
        // The failure names the result as the plug-in called it, while m_storedResults takes the
        // name it really has in the project, numbered if need be.
        if (!stored)
            NoteStoreFailure("the result \"" + (givenName.empty() ? kResultGroupName : givenName) + "\"");
        else
            m_storedResults.push_back(itemName);
    }
    // Released before the callback, so that a receiver calling IsLeft or Leave does not wait for a
    // lock this call still holds. The callback also runs when storing failed, as the result group
    // may have been made all the same.
    leaveGuard.unlock();
    if (callbacks.projectChanged)
        callbacks.projectChanged();
    return stored;
}

std::string CPluginOperationHelperImplementation::DescribeOperation() const
{
    return plugin != nullptr ? plugin->DescribeOperation(operationIndex) : "the plug-in operation";
}

void CPluginOperationHelperImplementation::NoteRefused(const std::string& what, const std::string& why)
{
    m_storeFailures += what + " from " + DescribeOperation() + " was not taken: " + why + ".\r\n";
}

// Takes whole records and passes the refusal on through reason when the caller wants to show it;
// in either case it is noted in m_storeFailures.
template <typename Record>
bool CPluginOperationHelperImplementation::IsReadable(const Record& record, const char* what,
                                                      std::string* reason)
{
    std::string why;
    if (PluginRecordBounds::HoldsCounts(record, why))
        return true;
    NoteRefused(what, why);
    if (reason != nullptr)
        *reason = why;
    return false;
}

// A null text passes, as TextOf reads it as empty. Calls with a text pointer land here and not in
// the template, because a plain function wins over a template that matches equally well; the
// template would take the pointer itself for a record.
bool CPluginOperationHelperImplementation::IsReadable(const TessorelPlugin::String* text, const char* what)
{
    std::string why;
    if (text == nullptr || PluginRecordBounds::HoldsCount(*text, why))
        return true;
    NoteRefused(what, why);
    return false;
}

void CPluginOperationHelperImplementation::NoteStoreFailure(const std::string& what)
{
    m_storeFailures += "Could not add " + what + " to the project.";
    // The database is asked for its last error, so this has to be called right after the failed
    // step, before another database call can replace the reason.
    const std::string reason = database != nullptr ? database->GetLastError() : std::string();
    if (!reason.empty())
        m_storeFailures += " " + reason;
    m_storeFailures += "\r\n";
}

bool CPluginOperationHelperImplementation::ImportFileToProject(const TessorelPlugin::String* path)
{
    if (path != nullptr && !IsReadable(path, "The path of a file to import"))
        return false;
    const std::string file = TextOf(path);
    // The file is opened once just to learn that it can be read, and closed again at once. A path
    // that fails here is answered false without a note in m_storeFailures.
    if (database == nullptr || file.empty() || !std::ifstream(file, std::ios::binary).is_open())
        return false;
    bool stored = false;
    std::unique_lock leaveGuard(m_leaveGuard);
    if (m_left)
    {
        m_droppedOnLeave = true;
        return false;
    }
    // Without a group, stored remains false and the failure is noted below like one of the import
    // itself.
    if (const int group = GetResultGroup(); group != 0)
    {
        CImportQuestions questions;
        PresetAnswers(questions);
        int id = 0;
        stored = database->ImportDocumentFile(file, group, questions, id);
    }
    if (!stored)
        NoteStoreFailure("the file " + ValidUtf8(file));
    else
        m_storedResults.push_back(ValidUtf8(std::filesystem::path(file).filename().string()));
    leaveGuard.unlock();
    if (callbacks.projectChanged)
        callbacks.projectChanged();
    return stored;
}

// Keeps a set for ApplyStoredPointSets and changes nothing in the project. The order of the checks
// matters: ownership of the item first, then the counts, and only then the points, which must not
// be read before their count is known to hold.
bool CPluginOperationHelperImplementation::StoreNamedPointSet(std::int32_t itemId,
                                                              const TessorelPlugin::LANDMARKPOINTS* points)
{
    const bool isAtlas = itemId == atlasId;
    const bool isItem = std::find(itemIds.begin(), itemIds.end(), itemId) != itemIds.end();
    std::string itemName;
    // An item that is foreign or cannot be looked up is still named in the refusal, as "item 7"
    // for id 7.
    if (database == nullptr || !(isAtlas || isItem) || !database->TryGetItemName(itemId, itemName))
        itemName = "item " + std::to_string(itemId);
    const std::string what = "The point set for \"" + itemName + "\"";
    // Every refusal is said, the atlas's included: a set the plug-in meant to be kept and that was not
    // fails the run, so that nothing of a result written in part reaches the project.
    if (points == nullptr)
    {
        NoteRefused(what, "no points were given");
        return false;
    }
    if (!isAtlas && !isItem)
    {
        NoteRefused(what, "the item is not one of the operation's items");
        return false;
    }
    if (!IsReadable(*points, what.c_str()))
        return false;
    if (points->points.count < 0)
    {
        NoteRefused(what, "the point count is " + std::to_string(points->points.count));
        return false;
    }
    // A point the write-back could not place refuses the set: none of its points are written back.
    if (const std::string bad = FirstNonFinitePoint(points->points); !bad.empty())
    {
        NoteRefused(what, bad + " has a coordinate that is not a finite number");
        return false;
    }
    // The atlas is the template: its landmarks are never written back, and a sound set for it (a plug-in
    // handing every set back alike) is answered false without failing the run.
    if (isAtlas)
    {
        // Kept apart from the refusals, since this set was sound; GetClosingWords tells of it when
        // the run succeeded and no write-back was refused.
        m_atlasSetLeft = "The point set " + DescribeOperation() + " gave for the atlas \"" + itemName +
                         "\" was not written back: the atlas is the operation's template, whose landmarks a "
                         "run never changes.";
        return false;
    }
    // A second set for the same item takes the place of the first. A set of 0 points makes an
    // entry too, so the closing words can say that the plug-in stored no points for that item.
    TessorelPlugin::LANDMARKPOINTS& kept = m_stored[itemId];
    // Read within the count: null data or a negative count keeps no points.
    kept.points.Assign(points->points.data, points->points.count);
    // A set without a name leaves the name from an earlier set of this item in place.
    if (points->name.data != nullptr)
        kept.name = points->name;
    kept.itemId = points->itemId;
    return true;
}

std::int32_t CPluginOperationHelperImplementation::Reserved(std::int32_t, std::int32_t)
{
    return 0;
}

// Works in two passes: all items are merged in memory with the questions asked on the way, then
// the items are written and the atlas last. False means that something could not be read or
// written, with a line in report; a refusal by the user or a run that was left counts as true.
bool CPluginOperationHelperImplementation::ApplyStoredPointSets(std::string& report,
                                                                const CPrimitiveSelection* selection)
{
    if (m_stored.empty())
        return true;
    if (!AgreeToWriteBackAfterStop())
    {
        RefuseWriteBack("you chose not to keep the results of a run you asked to stop");
        return true;
    }
    CLandmarkData atlas;
    bool newerVersion = false;
    std::unique_ptr<CMeshBlend::CMeshDatabase> atlasItem(
        CMeshBlend::CMeshDatabase::Create(atlasId, database));
    if (database == nullptr || !atlasItem || !atlasItem->ReadLandmarks(atlas, newerVersion))
    {
        report += "Could not read the landmarks of the atlas; no point set was written back.\r\n";
        return false;
    }
    const CLandmarkData atlasBefore = atlas;
    const std::string atlasModelName = atlas.GetModelName();
    // The merge sees each side under its project item name, because correspondences are found by
    // the other item's name. The names the records came with are put back before writing, so the
    // write-back does not rename a model.
    atlas.SetModelName(atlasItem->GetName());
    bool allWritten = true;
    bool atlasPaired = false;
    // Every item is merged, and every question answered, before anything is written.
    struct SMerged
    {
        std::unique_ptr<CMeshBlend::CMeshDatabase> item;
        CLandmarkData before;
        CLandmarkData data;
        SWrittenBack said;
        std::vector<std::pair<int, int>> pairedOwn;
    };
    std::vector<SMerged> merged;
    for (const auto& [itemId, stored] : m_stored)
    {
        std::unique_ptr<CMeshBlend::CMeshDatabase> item(CMeshBlend::CMeshDatabase::Create(itemId, database));
        CLandmarkData data;
        if (!item || !item->ReadLandmarks(data, newerVersion))
        {
            report += "Could not read the landmarks of " + (item ? item->GetName() : std::to_string(itemId)) +
                      ".\r\n";
            allWritten = false;
            // One unreadable item does not hold up the others; it only turns the answer to false.
            continue;
        }
        // Copied before the model name is changed, so it is the record exactly as the project held
        // it.
        CLandmarkData before = data;
        const std::string modelName = data.GetModelName();
        data.SetModelName(item->GetName());
        SLeftOut leftOut;
        const MergeTransferredPoints::CPlacedPoints placed =
            PlacedPoints(stored, atlas.GetNumberOfPoints(), leftOut);
        // First on copies, to learn whether the user's own points would be moved.
        CLandmarkData atlasTrial = atlas;
        CLandmarkData trial = data;
        // A dry run with replace off, of which only the differing count is used. The atlas is
        // copied as well, because a merge may add pairings to it.
        const int differing =
            MergeTransferredPoints::Merge(atlasTrial, trial, placed, selection, false).differing;
        // Asked only when the item's own points would move. Without an askYesNo callback the
        // answer is no, and the item keeps its places.
        const bool replace =
            differing > 0 && callbacks.askYesNo &&
            callbacks.askYesNo(ReplaceQuestion(DescribeOperation(), item->GetName(), differing));
        const auto edge = m_templateEdges.find(itemId);
        // The limit grows with the edge recorded for the item: an edge of 2.0 gives twice
        // kSameLandmarkEdges. An item without one gets 0.
        const float same = edge != m_templateEdges.end() ? kSameLandmarkEdges * edge->second : 0.0f;
        // This time on the real records. The atlas is shared by all items, so pairings added for
        // one are already in it when the next is merged, and it needs writing only once at the
        // end.
        const auto counts = MergeTransferredPoints::Merge(atlas, data, placed, selection, replace, same);
        atlasPaired = atlasPaired || counts.primitives > 0;
        data.SetModelName(modelName);
        const std::string line = DescribeWrittenBack(item->GetName(), counts, stored.points.count, leftOut,
                                                     atlas.GetNumberOfPoints());
        // The line is worded now, while the stored set and the points left out are at hand, but it
        // reaches m_writtenBack only if the item is written.
        merged.push_back(
            {std::move(item), std::move(before), std::move(data), {itemId, {}, line, {}}, counts.pairedOwn});
    }
    atlas.SetModelName(atlasModelName);
    // Taken only after the last question, so the user can still leave while one is open. From here
    // on Leave waits until all items and the atlas are written.
    const std::lock_guard leaveGuard(m_leaveGuard);
    if (m_left)
    {
        m_droppedOnLeave = true; // the user's word: nothing is written back
        return true;
    }
    for (SMerged& one : merged)
    {
        if (!one.item->WriteLandmarks(one.data))
        {
            report += "Could not write the landmarks of " + one.item->GetName() + ".\r\n";
            allWritten = false;
            continue;
        }
        one.said.name = one.item->GetName();
        // States before and after are kept so that NotePaneKept can compare them with a pane
        // later. The id is read from one.said here, so said may be moved away only afterwards.
        m_landmarksWritten[one.said.itemId] = {std::move(one.before), std::move(one.data),
                                               std::move(one.pairedOwn)};
        m_writtenBack.push_back(std::move(one.said));
    }
    // The atlas is written only when a merge reported new primitives; otherwise its record is left
    // untouched.
    if (atlasPaired && !atlasItem->WriteLandmarks(atlas))
    {
        report += "Could not write the correspondences of the atlas " + atlasItem->GetName() + ".\r\n";
        allWritten = false;
    }
    else if (atlasPaired)
        m_landmarksWritten[atlasId] = {atlasBefore, atlas, {}};
    return allWritten;
}

// Ends the storing for good: once m_left is set, later results, imports and write-backs are
// dropped. The result group is deleted with what it holds. True also when there was no group to
// delete.
bool CPluginOperationHelperImplementation::Leave()
{
    const std::lock_guard leaveGuard(m_leaveGuard);
    m_left = true;
    // An existing group means that results may be thrown away now; a drop noted earlier stays
    // noted.
    m_droppedOnLeave = m_droppedOnLeave || resultGroupId != 0;
    return resultGroupId == 0 || database == nullptr || database->DeleteItem(resultGroupId);
}

bool CPluginOperationHelperImplementation::HasDroppedOnLeave() const
{
    const std::lock_guard leaveGuard(m_leaveGuard);
    return m_droppedOnLeave;
}

bool CPluginOperationHelperImplementation::IsLeft() const
{
    const std::lock_guard leaveGuard(m_leaveGuard);
    return m_left;
}

// Joins the paragraphs in a fixed order: results kept from a failed run, a refused write-back,
// held messages, landmarks not received, items written back and the atlas's set. Empty when there
// is nothing to say. It must not be called with m_leaveGuard held, as IsLeft takes it.
std::string CPluginOperationHelperImplementation::GetClosingWords(bool runFailed) const
{
    // What the project holds comes first when the result was not taken as a whole: the plug-in's own words
    // may tell of results that never reached the project.
    std::vector<std::string> paragraphs;
    if (runFailed && !m_storedResults.empty() && !IsLeft())
        paragraphs.push_back(
            "The project keeps what the operation stored before it ended" +
            (m_resultGroupName.empty() ? "" : ", in the group \"" + m_resultGroupName + "\"") + ": " +
            ListNames(m_storedResults, 5) + ".");
    if (!m_writeBackRefused.empty())
        paragraphs.push_back(m_writeBackRefused);
    // Copied by value, so trimming leaves m_heldMessages as it is: "Done" followed by two line
    // ends becomes "Done". For a message of nothing but line ends the search gives npos, and
    // adding 1 wraps to 0, which erases it all.
    for (std::string message : m_heldMessages)
    {
        // Paragraphs are set apart here: a message's own line ends at its end would widen the gap.
        message.erase(message.find_last_not_of("\r\n") + 1);
        paragraphs.push_back(message);
    }
    std::string notes;
    // A note may have nothing left to say and then gives an empty line, which is skipped; if all
    // are empty, the heading is left out too.
    for (const CUnpairedTargetNote& note : m_landmarkNotes)
        if (const std::string line = note.Describe(); !line.empty())
            notes += (notes.empty() ? "" : "\r\n") + line;
    if (!notes.empty())
        paragraphs.push_back("Landmarks the plug-in did not receive:\r\n" + notes);
    if (!m_writtenBack.empty())
    {
        std::string text = "Written back into the project:";
        // Once a pane's landmarks were kept over the written ones, the line from the write-back no
        // longer holds, so keptOver takes its place.
        for (const SWrittenBack& item : m_writtenBack)
            text += "\r\n" + (item.keptOver.empty() ? item.line : item.keptOver);
        paragraphs.push_back(text);
    }
    // Where anything was written back, the atlas's set is said to be left out; else nothing was.
    if (!runFailed && m_writeBackRefused.empty() && !m_atlasSetLeft.empty())
        paragraphs.push_back(m_atlasSetLeft);
    std::string text;
    for (const std::string& paragraph : paragraphs)
        text += (text.empty() ? "" : "\r\n\r\n") + paragraph;
    return text;
}

std::string CPluginOperationHelperImplementation::StoredItemNames()
{
    std::vector<std::string> names;
    for (const auto& [itemId, stored] : m_stored)
    {
        std::string name;
        if (database == nullptr || !database->TryGetItemName(itemId, name))
            name = "item " + std::to_string(itemId);
        names.push_back(name);
    }
    return ListNames(names, 5);
}

// Clearing the sets makes a later ApplyStoredPointSets return at once, so a refusal is final for
// this run. With nothing stored there is nothing to refuse, and the closing words stay silent.
void CPluginOperationHelperImplementation::RefuseWriteBack(const std::string& reason)
{
    if (m_stored.empty())
        return;
    const bool one = m_stored.size() == 1;
    // Worded before the sets are cleared, since StoredItemNames reads the names from m_stored.
    m_writeBackRefused = "Nothing was written back into " + StoredItemNames() + ": " + reason + "; " +
                         (one ? "its landmarks are" : "their landmarks are") + " as they were.";
    m_stored.clear();
}

bool CPluginOperationHelperImplementation::AgreeToWriteBackAfterStop()
{
    // Without a callback to ask, the run counts as not stopped and the write-back goes ahead
    // unasked.
    if (!callbacks.isStopAsked || !callbacks.isStopAsked())
        return true;
    const bool one = m_stored.size() == 1;
    const std::string question =
        "You asked " + DescribeOperation() +
        " to stop, but the plug-in did not stop: it ran on to its end "
        "and stored landmark points for " +
        StoredItemNames() + ".\r\nWrite them back into the project?" +
        "\r\n\r\nThese results come from a run you asked to stop. No leaves the landmarks of " +
        (one ? "the specimen" : "every specimen") + " as they are.";
    // Here a missing callback counts as no: results of a run the user asked to stop need an
    // express yes.
    return callbacks.askYesNo && callbacks.askYesNo(question);
}

void CPluginOperationHelperImplementation::AddLandmarkNotes(std::vector<CUnpairedTargetNote> notes)
{
    // Notes of several calls add up; NoteTargetPairedInPane finds them again by item id.
    for (CUnpairedTargetNote& note : notes)
        m_landmarkNotes.push_back(std::move(note));
}

// Corrects the closing words after the landmarks of a pane were kept for an item, so it has to
// follow ApplyStoredPointSets, which fills the lists it searches. An item that was not written
// back gets no line, but its note on landmarks not received is still brought up to date.
void CPluginOperationHelperImplementation::NotePaneKept(int itemId, const std::string& pane,
                                                        const CLandmarkData& kept, bool joined,
                                                        bool joinedPairingsOnly)
{
    const auto written = m_landmarksWritten.find(itemId);
    // Own landmarks that the write-back paired are mentioned only as far as the kept landmarks
    // still hold those pairs; a pane that replaced them may have lost some.
    const std::vector<std::pair<int, int>> pairedOwn =
        written != m_landmarksWritten.end()
            ? PairsKept(written->second.pairedOwn, written->second.after, kept)
            : std::vector<std::pair<int, int>>();
    const auto said = [&](const std::string& name)
    {
        return "\"" + name + "\": holds the landmarks of pane " + pane + " (" +
               Points(kept.GetNumberOfPoints()) + "), kept at your answer" +
               (!joined ? " in place of those written back"
                        : std::string(", joined by the ") +
                              (joinedPairingsOnly ? "pairings" : "landmarks and pairings") +
                              " written back (the pane's changes win where both changed a landmark)") +
               (pairedOwn.empty() ? "" : ", and " + DescribePairedOwn(pairedOwn)) + ".";
    };
    const auto item = std::find_if(m_writtenBack.begin(), m_writtenBack.end(),
                                   [itemId](const SWrittenBack& w) { return w.itemId == itemId; });
    // Items written back have a line to replace. The atlas is recorded in m_landmarksWritten
    // without a line of its own, so the second branch adds one for it.
    if (item != m_writtenBack.end())
        item->keptOver = said(item->name);
    else if (written != m_landmarksWritten.end())
        m_writtenBack.push_back({itemId, kept.GetModelName(), "", said(kept.GetModelName())});
    NoteTargetPairedInPane(itemId, pane, kept);
}

void CPluginOperationHelperImplementation::NoteTargetPairedInPane(int itemId, const std::string& pane,
                                                                  const CLandmarkData& kept)
{
    const auto note = std::find_if(m_landmarkNotes.begin(), m_landmarkNotes.end(),
                                   [itemId](const CUnpairedTargetNote& n) { return n.itemId == itemId; });
    if (note == m_landmarkNotes.end() || database == nullptr)
        return;
    // The template's records as the project holds them now: a pane showing it settled first.
    const std::unique_ptr<CMeshBlend::CMeshDatabase> atlasItem(
        CMeshBlend::CMeshDatabase::Create(atlasId, database));
    CLandmarkData atlas;
    bool newerVersion = false;
    // If the atlas cannot be read, the note stays as it was and goes on listing the landmarks as
    // not received.
    if (!atlasItem || !atlasItem->ReadLandmarks(atlas, newerVersion))
        return;
    // Correspondences are found by the other item's name.
    atlas.SetModelName(atlasItem->GetName());
    // A copy, because the search needs the target under the name the note knows it by, while kept
    // may carry another model name and belongs to the caller.
    CLandmarkData target = kept;
    target.SetModelName(note->name);
    note->NotePairedInPane(atlas, target, pane);
}
