/*
 * Puts the questions that come before an export and records the outcome in the parameters and the
 * item lists. Control enters at AskBeforeExport, which calls one helper per check; a helper
 * gathers its cases, returns true when there are none, and otherwise puts them into one message. A
 * false from a helper ends the sequence at once. The order matters: the unpaired check may shorten
 * items.pointItems, and the landmark and surface checks then work on the shortened list. Some
 * notes are made in the parameters before the answer is known, so they count only when the whole
 * sequence returns true.
 */
#include "project/AskBeforeExport.h"

#include "project/CExportParameters.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/FindCalibrationMismatch.h"
#include "project/FindLeftOutLandmarks.h"
#include "project/FindUnpairedSpecimens.h"
#include "project/RunExport.h"

#include "landmarks/CDimension.h"

#include <algorithm>

namespace
{

// Has no leading space or line break, so the message that uses it adds its own separator: a space
// in the unpaired report, a blank line in the landmark question.
const char* const kPairRemedy = "Pair them with the atlas in Edit > Correspondences... (the atlas in A, the "
                                "specimen in B).";

std::string NameOf(const CExportParameters& p, int item)
{
    return p.database->GetItem(item).GetName();
}

std::string NameList(const CExportParameters& p, const std::vector<int>& items)
{
    std::string text;
    // The separator goes in front of every name but the first: two items named a and b give "a,
    // b", and an empty list gives an empty text.
    for (const int item : items)
        text += (text.empty() ? "" : ", ") + NameOf(p, item);
    return text;
}

// The items' names, each on a line of its own, indented.
std::string NameLines(const CExportParameters& p, const std::vector<int>& items)
{
    std::string text;
    for (const int item : items)
        text += "\r\n\t" + NameOf(p, item);
    return text;
}

// Asks text (when there is an asker); true to go on.
bool Ask(CExportParameters& p, const std::string& text)
{
    return !p.ask || p.ask(text);
}

// Erases the ids that occur in removed and keeps the order of the rest, so a list in id order
// stays in id order. Ids that items does not hold have no effect.
void Remove(std::vector<int>& items, const std::vector<int>& removed)
{
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](int item)
                               { return std::find(removed.begin(), removed.end(), item) != removed.end(); }),
                items.end());
}

// The passes over the specimens report as one phase: pass part of parts fills its share of the bar, so
// the time left does not start again between them.
class CPassProgress
{
public:
    // The callback is handed the address of this object, so the object has to stay where it is for
    // as long as a search uses Manager().
    CPassProgress(const CProgressManager& whole, int part, int parts)
        : m_whole(whole), m_part(part), m_parts(parts)
    {
        m_manager.SetProgressCallback(&CPassProgress::Report, this);
    }
    const CProgressManager& Manager() const { return m_manager; }

private:
    static bool Report(int step, int total, void* data)
    {
        const auto& self = *static_cast<CPassProgress*>(data);
        // Part 1 of 2 at step 30 of 100 is shown as 1 * 100 + 30 = 130 of 200. The answer of the
        // whole manager goes back to the search unchanged.
        return self.m_whole.SetProgress(self.m_part * total + step, self.m_parts * total);
    }

    // Held by reference, so the manager given to the constructor must outlive this object.
    const CProgressManager& m_whole;
    int m_part;
    int m_parts;
    CProgressManager m_manager;
};

// The leave-out offer's list of the specimens that pair nothing, each group under its cause.
std::string DescribeUnpaired(const CExportParameters& p, const CUnpairedSpecimens& found)
{
    std::string text;
    if (!found.unreadable.empty())
        text = "The landmarks of these specimens cannot be read (the stored landmark data is damaged or "
               "written by a newer version):" +
               NameLines(p, found.unreadable);
    // The blank line is added only when the unreadable group already stands above this one.
    if (!found.unpaired.empty())
        text += (text.empty() ? "" : "\r\n\r\n") +
                std::string("These specimens have no correspondence with ") + "the atlas \"" +
                NameOf(p, p.atlasId) + "\" for the exported primitives:" + NameLines(p, found.unpaired);
    return text;
}

bool AskUnpairedSpecimens(CExportParameters& p, CExportCheckItems& items)
{
    // Without an asker the search itself is skipped, so no specimen is removed here, and
    // AskLeftOutLandmarks counts its own pass as the only one.
    if (!p.ask)
        return true;
    const CPassProgress progress(p.progress, 0, 2);
    const CUnpairedSpecimens found =
        FindUnpairedSpecimens(*p.database, p.atlasId, items.pointItems, p.selection, progress.Manager());
    // Tested before found is looked at, so a stop during the search is not taken for a result.
    if (!ContinueExport(p, 0, 1))
        return false;
    if (found.Empty())
        return true;
    std::vector<int> unpaired = found.unreadable;
    unpaired.insert(unpaired.end(), found.unpaired.begin(), found.unpaired.end());
    const std::string text = DescribeUnpaired(p, found);
    // Tried on a copy, so items stays whole until the answer is known. The atlas is taken out as
    // well, because it does not count as a specimen: with atlas 1, point items {1, 4, 7} and
    // unpaired {4, 7} nothing is kept, while with unpaired {4} specimen 7 remains.
    std::vector<int> kept = items.pointItems;
    Remove(kept, unpaired);
    Remove(kept, {p.atlasId});
    // With no specimen left there is no choice to offer, so this branch reports instead of asking
    // and still returns true.
    if (kept.empty())
    {
        // The remedy of pairing speaks of the unpaired only, also where records that cannot be read are
        // listed beside them.
        std::string remedy;
        if (!found.unpaired.empty())
            remedy = found.unreadable.empty()
                         ? std::string(" ") + kPairRemedy
                         : " Pair those without a correspondence with the atlas in Edit > "
                           "Correspondences... (the atlas in A, the specimen in B).";
        p.questions.Report(text + "\r\n\r\nNo landmark point file is written." + remedy);
        const std::string reason =
            found.unreadable.empty() ? "no specimen chosen has a correspondence with the atlas"
            : found.unpaired.empty() ? "the landmarks of the specimens chosen cannot be read"
                                     : "the specimens chosen have no correspondence with the atlas or "
                                       "landmarks that can be read";
        // Makes one entry per point format that was asked for, both with the same reason.
        for (const auto& [written, code] : {std::pair{items.ntsys, CExportParameters::kNtsys},
                                            std::pair{items.pointFiles, CExportParameters::kPoints}})
            if (written)
                p.notWritten.emplace_back(code, reason);
        // The empty list makes AskBeforeExport pass over the landmark and surface checks.
        // coordinateItems is not touched, so the calibration check still runs on it.
        items.pointItems.clear();
        items.ntsys = items.pointFiles = false;
        return true;
    }
    if (!p.ask(text +
               "\r\n\r\nExport the other specimens and leave these out?\r\nYes: export the others.   No: "
               "cancel the export."))
        return false;
    // Noted once per format: a specimen left out of both NTSys and the point files gets two
    // entries.
    for (const int item : unpaired)
    {
        if (items.ntsys)
            p.leftOut.emplace_back(CExportParameters::kNtsys, NameOf(p, item));
        if (items.pointFiles)
            p.leftOut.emplace_back(CExportParameters::kPoints, NameOf(p, item));
    }
    Remove(items.pointItems, unpaired);
    return true;
}

bool AskLeftOutLandmarks(CExportParameters& p, const CExportCheckItems& items)
{
    // Second of two passes when the unpaired specimens were looked for, else the only one.
    const CPassProgress progress(p.progress, p.ask ? 1 : 0, p.ask ? 2 : 1);
    const std::vector<CLeftOutLandmark> leftOut =
        FindLeftOutLandmarks(*p.database, p.atlasId, items.pointItems, p.selection, progress.Manager());
    // As in the unpaired check, this comes before the result is used, so nothing is noted after a
    // stop.
    if (!ContinueExport(p, 0, 1))
        return false;
    if (leftOut.empty())
        return true;
    std::string list;
    for (const CLeftOutLandmark& landmark : leftOut)
    {
        // The entry is added with an empty list and then filled through back(). This happens
        // before the question, so the landmarks are noted without an asker too.
        p.leftOutLandmarks.emplace_back(landmark.label, std::vector<std::string>());
        for (const int item : landmark.lacking)
            p.leftOutLandmarks.back().second.push_back(NameOf(p, item));
        list += "\r\n\t" + landmark.label + ": not paired in " + NameList(p, landmark.lacking);
    }
    return Ask(p, "Landmark points are written only for the atlas landmarks every exported specimen pairs. "
                  "These landmarks of the atlas \"" +
                      NameOf(p, p.atlasId) + "\" are left out of every specimen:" + list + "\r\n\r\n" +
                      kPairRemedy +
                      "\r\n\r\nExport without these landmarks?\r\nYes: export without them.   No: cancel the "
                      "export.");
}

bool AskOffSurface(CExportParameters& p, const CExportCheckItems& items)
{
    // The surface check is optional: when no function is set, nothing is checked or noted.
    if (!p.findOffSurface)
        return true;
    // Works on a copy, so adding the atlas for the check does not add it to the point items. With
    // atlas 2, items {4, 7} are checked as {2, 4, 7}, while {2, 4} is checked as it stands.
    std::vector<int> checked = items.pointItems;
    if (std::find(checked.begin(), checked.end(), p.atlasId) == checked.end())
        checked.insert(checked.begin(), p.atlasId);
    std::vector<std::pair<int, int>> found;
    if (!p.findOffSurface(checked, found))
        return false;
    if (found.empty())
        return true;
    std::string list;
    for (const auto& [item, count] : found)
    {
        p.offSurface.emplace_back(NameOf(p, item), count);
        list +=
            "\r\n\t" + NameOf(p, item) + ": " + std::to_string(count) + (count == 1 ? " point" : " points");
    }
    return Ask(
        p, "These specimens have landmarks too far from their surface (the panes report them as points "
           "that project too far to the specimen surface):" +
               list +
               "\r\n\r\nExport their landmarks as they are?\r\nYes: export them.   No: cancel the export, "
               "so that you can place them on the surface.");
}

std::string UnitsName(int units)
{
    switch (units)
    {
    case CDimension::kUnitsMetres:
        return "m";
    case CDimension::kUnitsInches:
        return "in";
    case CDimension::kUnitsFeet:
        return "ft";
    // A value without a case of its own is shown as cm.
    default:
        return "cm";
    }
}

bool AskMixedCalibration(CExportParameters& p, const CExportCheckItems& items)
{
    if (!p.useCalibratedCoordinates)
        return true;
    const CCalibrationMismatch found = FindCalibrationMismatch(*p.database, items.coordinateItems);
    if (!found.Mixed())
        return true;
    std::string text = "Calibrated coordinates would mix scales: the exported specimens are not all "
                       "calibrated by a measured dimension in the same units.\r\n\r\nCalibrated in " +
                       UnitsName(found.units) + ":" + NameLines(p, found.calibrated);
    if (!found.otherUnits.empty())
        text += "\r\nCalibrated in other units:" + NameLines(p, found.otherUnits);
    if (!found.uncalibrated.empty())
        text += "\r\nWithout a calibration:" + NameLines(p, found.uncalibrated);
    if (!Ask(p, text +
                    "\r\n\r\nYes: write every specimen uncalibrated (in its model units).   No: cancel the "
                    "export."))
        return false;
    // Reached after Yes or without an asker; a No has returned above with the flag as it was.
    p.useCalibratedCoordinates = false;
    // When some specimens lack a calibration and others use different units, only the missing
    // calibration is given as the reason.
    p.uncalibrated =
        found.uncalibrated.empty()
            ? "the specimens are calibrated in different units"
            : "not every specimen is calibrated (without: " + NameList(p, found.uncalibrated) + ")";
    return true;
}

} // namespace

bool AskBeforeExport(CExportParameters& p, CExportCheckItems& items)
{
    // The point checks compare with the atlas, so they need an atlas id other than 0 and at least
    // one point item.
    if (!items.pointItems.empty() && p.atlasId != 0)
    {
        if (!AskUnpairedSpecimens(p, items))
            return false;
        // The list is tested again because the unpaired check may have emptied it. The landmark
        // question comes first, and a No to it keeps the surface check from running.
        if (!items.pointItems.empty() && (!AskLeftOutLandmarks(p, items) || !AskOffSurface(p, items)))
            return false;
    }
    // Stands outside the point branch because mesh and dimension formats write coordinates as
    // well.
    return AskMixedCalibration(p, items);
}
