/*
 * Turns the outcome of a point-set import into the texts shown before and after it: what Replace
 * takes away, what a merge added, filled or left out, and which rows carry former names.
 * FindReplaceLoss compares a specimen's stored landmarks with the file's rows and gathers the
 * differences in a CReplaceLoss, SumReplaceLosses joins those of several specimens, and the
 * describing functions put them into words without changing any data. Functions that take ready
 * lines set a lead above them and cap their number. Where a function can return an empty string,
 * that means there is nothing to tell.
 */
#include "project/DescribeMergeAndReplace.h"

#include "project/AddPointSetToLandmarkData.h"
#include "project/DescribePointSetImport.h"
#include "project/IsSampleRowName.h"
#include "project/ListNames.h"
#include "project/SameWithinRounding.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/FileTitleKey.h"
#include "landmarks/SameFileTitle.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "toolbox/CSimplePointSet.h"

namespace
{

// The most landmarks one line names; it counts the others.
constexpr std::size_t kMaxLandmarksNamed = 5;
// The most specimens the merge question names line by line; it counts the others.
constexpr std::size_t kMaxQuestionLines = 5;

std::string Count(int n, const std::string& one, const std::string& many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "a", "a and b", "a, b and c".
std::string JoinParts(const std::vector<std::string>& parts)
{
    std::string text;
    // The first place is tested before the last, so a single part gets no "and" in front of it.
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text;
}

// The lead followed by the lines, at most most of them.
std::string Paragraph(const std::string& lead, const std::vector<std::string>& lines,
                      std::size_t most = kMaxSpecimenLines)
{
    // Without lines the lead is dropped too; callers take the empty text as nothing to tell.
    if (lines.empty())
        return {};
    std::string text = lead;
    for (std::size_t i = 0; i < lines.size() && i < most; ++i)
        text += "\n" + lines[i];
    // With most at 5, 7 lines show five and end with "... and 2 more specimens."
    if (lines.size() > most)
        text += "\n... and " + std::to_string(lines.size() - most) + " more specimens.";
    return text;
}

// "landmark 4", "landmarks 4 and 6", "landmarks 1, 2, 3, 4, 5 and 3 more" of numbers counted from 1.
std::string NameLandmarks(const std::vector<int>& numbers)
{
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < numbers.size() && i < kMaxLandmarksNamed; ++i)
        parts.push_back(std::to_string(numbers[i]));
    // The remainder goes in as a last part, so that JoinParts puts its "and" before it: 8 numbers
    // name five, then "and 3 more".
    if (numbers.size() > kMaxLandmarksNamed)
        parts.push_back(std::to_string(numbers.size() - kMaxLandmarksNamed) + " more");
    // numbers must not be empty, or the text ends after "landmarks "; the callers test for that
    // first.
    return (numbers.size() == 1 ? "landmark " : "landmarks ") + JoinParts(parts);
}

// "row 8", "rows 6 and 7", "rows 3, 8 to 20 and 25 to 31" of rising numbers, at most a few runs named.
std::string NameRows(const std::vector<int>& rows)
{
    std::vector<std::string> runs;
    std::size_t runCount = 0;
    for (std::size_t i = 0; i < rows.size();)
    {
        // j moves to the last row of the unbroken run that starts at i: for 8, 9, 10 it stops at
        // 10 and gives "8 to 10".
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        // Two rows in a row are two runs: "rows 6 and 7".
        if (j == i + 1)
            j = i;
        // Runs past the cap are still counted, though not worded, because the closing part needs
        // their number.
        if (++runCount <= kMaxLandmarksNamed)
            runs.push_back(std::to_string(rows[i]) + (j > i ? " to " + std::to_string(rows[j]) : ""));
        // Goes on after the last row taken. For the pair 6, 7 j was set back to i, so 7 starts a
        // run of its own in the next round.
        i = j + 1;
    }
    if (runCount > kMaxLandmarksNamed)
        runs.push_back(Count(static_cast<int>(runCount - kMaxLandmarksNamed), "more run", "more runs"));
    // The singular depends on the rows, not on the runs: the one run "8 to 20" is still "rows".
    return (rows.size() == 1 ? "row " : "rows ") + JoinParts(runs);
}

// Adds name to names unless a name of the same specimen is there. keys: the file title keys of names
// (FileTitleKey, as SameFileTitle compares), kept with them.
void AddOnce(std::vector<std::string>& names, std::unordered_set<std::string>& keys, const std::string& name)
{
    // insert reports false for a key already held, so the first spelling of a name stays, and
    // names keeps its order of arrival.
    if (keys.insert(FileTitleKey(name)).second)
        names.push_back(name);
}

// The keys of names for AddOnce.
std::unordered_set<std::string> KeysOf(const std::vector<std::string>& names)
{
    std::unordered_set<std::string> keys;
    for (const std::string& name : names)
        keys.insert(FileTitleKey(name));
    return keys;
}

// " 3 specimens paired with it lose their pairings too: ..." (lost for the note); empty without partners.
std::string DescribePartners(const std::vector<std::string>& partners, bool several, bool lost)
{
    // several tells whether the partners belong to more than one specimen ("them" or "it"); lost
    // picks the past tense of the note over the present tense of the question.
    if (partners.empty())
        return {};
    const bool one = partners.size() == 1;
    // The text has no capital or full stop of its own, since callers set it inside their sentence:
    // 2 partners of one specimen in the note give "2 specimens paired with it lost their pairings
    // too: " and the names.
    return Count(static_cast<int>(partners.size()), "specimen", "specimens") + " paired with " +
           (several ? "them" : "it") +
           (lost  ? " lost "
            : one ? " loses "
                  : " lose ") +
           (one ? "that pairing" : "their pairings") + " too: " + ListNames(partners, 3);
}

// The present rows of a file sorted by x, so that whether one holds a stored position is found without
// looking at every row. within - the rows' tolerances (ParseNumber); empty: positions compared exactly.
class CFileRows
{
public:
    // Keeps the pointer and a reference to within, so both must outlive this object, and a
    // temporary must not be passed for within beyond one expression. A null file gives no rows,
    // and Holds then answers false.
    CFileRows(const CSimplePointSet* file, const std::vector<Toolbox::CPoint<float>>& within)
        : m_file(file), m_within(within)
    {
        for (int i = 0; file != nullptr && i < file->GetCount(); ++i)
            if (!file->IsMissing(i))
                m_byX.emplace_back(file->GetPoint(i)->x, i);
        // The search in Holds relies on this order: by x, then by row index.
        std::sort(m_byX.begin(), m_byX.end());
        // One reach serves all rows, so it must be the widest tolerance; the row's own tolerance
        // is applied later, in Holds.
        for (const Toolbox::CPoint<float>& t : within)
            m_reach = std::max(m_reach, t.x);
    }
    // Whether a row holds stored (SameWithinRounding).
    bool Holds(const Toolbox::CPoint<float>& stored) const
    {
        // The window must cover the widest row tolerance and the rounding of the stored value, or
        // a matching row could be passed over before it is compared. Without tolerances it shrinks
        // to rows of exactly the same x.
        const float reach = m_within.empty() ? 0.0f : std::max(m_reach, StoredRounding(stored.x));
        // The index -1 sorts before any row index, so a row whose x lies exactly on the lower
        // bound is still found.
        auto it = std::lower_bound(m_byX.begin(), m_byX.end(), std::make_pair(stored.x - reach, -1));
        // With stored.x 10 and a reach of 0.5, the rows with x from 9.5 to 10.5 are looked at and
        // the others skipped.
        for (; it != m_byX.end() && it->first <= stored.x + reach; ++it)
        {
            const Toolbox::CPoint<float>& p = *m_file->GetPoint(it->second);
            // k is the row's index in the file, not its place in the sorted list, since within is
            // ordered as the file is. A row beyond the end of within gets a default tolerance
            // point.
            const auto k = static_cast<std::size_t>(it->second);
            if (m_within.empty()
                    ? (p.x == stored.x && p.y == stored.y && p.z == stored.z)
                    : SameWithinRounding(stored, p,
                                         k < m_within.size() ? m_within[k] : Toolbox::CPoint<float>()))
                return true;
        }
        return false;
    }

private:
    const CSimplePointSet* m_file;
    const std::vector<Toolbox::CPoint<float>>& m_within;
    float m_reach = 0; // the widest tolerance in x
    std::vector<std::pair<float, int>> m_byX;
};

} // namespace

CReplaceLoss& CReplaceLoss::operator+=(const CReplaceLoss& other)
{
    pairings += other.pairings;
    dimensions += other.dimensions;
    curves += other.curves;
    patches += other.patches;
    // The landmark numbers of different specimens run together here, so in a sum the sizes of
    // these lists still count landmarks, but a number no longer tells whose landmark it is.
    blanked.insert(blanked.end(), other.blanked.begin(), other.blanked.end());
    moved.insert(moved.end(), other.moved.begin(), other.moved.end());
    dropped.insert(dropped.end(), other.dropped.begin(), other.dropped.end());
    sampleRows.insert(sampleRows.end(), other.sampleRows.begin(), other.sampleRows.end());
    // The keys are not kept in the object, so they are made again from partners on each call.
    std::unordered_set<std::string> keys = KeysOf(partners);
    for (const std::string& partner : other.partners)
        AddOnce(partners, keys, partner);
    return *this;
}

CReplaceLoss SumReplaceLosses(const std::vector<CReplaceLoss>& losses)
{
    CReplaceLoss sum;
    // One key set serves the whole loop; adding with += would build it anew from the growing
    // partner list for each loss.
    std::unordered_set<std::string> keys;
    for (const CReplaceLoss& loss : losses)
    {
        sum.pairings += loss.pairings;
        sum.dimensions += loss.dimensions;
        sum.curves += loss.curves;
        sum.patches += loss.patches;
        sum.blanked.insert(sum.blanked.end(), loss.blanked.begin(), loss.blanked.end());
        sum.moved.insert(sum.moved.end(), loss.moved.begin(), loss.moved.end());
        sum.dropped.insert(sum.dropped.end(), loss.dropped.begin(), loss.dropped.end());
        sum.sampleRows.insert(sum.sampleRows.end(), loss.sampleRows.begin(), loss.sampleRows.end());
        for (const std::string& partner : loss.partners)
            AddOnce(sum.partners, keys, partner);
    }
    return sum;
}

CReplaceLoss FindReplaceLoss(const CLandmarkData& data, const CSimplePointSet* file,
                             const std::vector<Toolbox::CPoint<float>>& within,
                             const std::vector<std::string>& rowNames)
{
    CReplaceLoss loss;
    // Replace keeps nothing the file does not give: a measured landmark goes unless a row of the file
    // holds its position, whichever row that is.
    const CFileRows rows(file, within);
    // s is the landmark's number among the single points, while point is its index among all
    // points of the set; the file's rows are matched to s.
    for (int s = 0; s < data.GetNumberOfSinglePoints(); ++s)
    {
        const int point = data.GetSinglePoint(s).GetPointIndex();
        // No loss is noted for a landmark without a valid point, for one that was missing already,
        // or for one whose position stands in any row: stored landmark 2 found in row 5 is kept.
        if (point < 0 || point >= data.GetNumberOfPoints() || data.GetPoint(point).missing ||
            rows.Holds(data.GetPoint(point).position))
            continue;
        // The row of the same number just decides the wording. With a file of 4 rows, stored
        // landmark 6 is dropped, and landmark 3 is blanked when row 3 is missing, else moved. A
        // null file drops them all. The numbers are stored counted from 1.
        if (file == nullptr || s >= file->GetCount())
            loss.dropped.push_back(s + 1);
        else
            (file->IsMissing(s) ? loss.blanked : loss.moved).push_back(s + 1);
    }
    // Sample rows are told just for a specimen that has curves or patches for them to be samples
    // of.
    const bool sampled = data.GetNumberOfCurves() > 0 || data.GetNumberOfPatches() > 0 ||
                         data.GetNumberOfFlexiblePatches() > 0;
    // Names and rows are matched by index, so a name list of another length, such as an empty one,
    // gives no sample rows.
    if (file != nullptr && sampled && static_cast<int>(rowNames.size()) == file->GetCount())
        for (std::size_t row = 0; row < rowNames.size(); ++row)
            if (IsSampleRowName(rowNames[row]))
                loss.sampleRows.push_back(static_cast<int>(row) + 1);
    std::unordered_set<std::string> keys;
    // This counts all correspondences, also those without pairs; partners, filled below, takes
    // just those with pairs, so the two numbers can differ.
    loss.pairings = data.GetNumberOfCorrespondences();
    loss.dimensions = data.GetNumberOfDimensions();
    loss.curves = data.GetNumberOfCurves();
    loss.patches = data.GetNumberOfPatches() + data.GetNumberOfFlexiblePatches();
    for (int i = 0; i < data.GetNumberOfCorrespondences(); ++i)
    {
        const COneWayCurveCorrespondence& c = *data.GetCorrespondence(i);
        const bool pairs = c.GetNumberOfSinglePointPairs() > 0 || c.GetNumberOfCurvePairs() > 0 ||
                           c.GetNumberOfPatchPairs() > 0 || c.GetNumberOfFlexiblePatchPairs() > 0;
        // A correspondence of the specimen with itself has no partner to lose anything. Without a
        // model name that cannot be told, and the named specimen is taken as a partner.
        if (pairs && !c.GetNameB().empty() &&
            (data.GetModelName().empty() || !SameFileTitle(c.GetNameB(), data.GetModelName())))
            AddOnce(loss.partners, keys, c.GetNameB());
    }
    return loss;
}

std::string DescribeReplaceLoss(const CReplaceLoss& loss)
{
    std::vector<std::string> parts;
    // Every kind of measured landmarks in one part, so that the list's "and" does not split them.
    std::vector<std::string> kinds;
    if (!loss.blanked.empty())
        kinds.push_back("measured " + NameLandmarks(loss.blanked) + ", which the file gives as missing");
    if (!loss.moved.empty())
        kinds.push_back("measured " + NameLandmarks(loss.moved) +
                        (loss.moved.size() == 1 ? ", whose row of the file holds another point"
                                                : ", whose rows of the file hold other points"));
    if (!loss.dropped.empty())
        kinds.push_back("measured " + NameLandmarks(loss.dropped) + ", which the file does not give");
    std::string measured;
    // The clauses hold commas of their own, hence ", and " before the last: blanked 4 with dropped
    // 6 and 7 gives "measured landmark 4, which the file gives as missing, and measured landmarks
    // 6 and 7, which the file does not give".
    for (std::size_t i = 0; i < kinds.size(); ++i)
        measured += (i == 0 ? "" : i + 1 == kinds.size() ? ", and " : ", ") + kinds[i];
    if (!measured.empty())
        parts.push_back(measured);
    if (loss.pairings > 0)
        parts.push_back(Count(loss.pairings, "pairing", "pairings"));
    if (loss.dimensions > 0)
        parts.push_back(
            Count(loss.dimensions, "dimension", "dimensions") +
            (loss.dimensions == 1 ? " (the calibration with it)" : " (the calibration with them)"));
    if (loss.curves > 0)
        parts.push_back(Count(loss.curves, "curve", "curves"));
    if (loss.patches > 0)
        parts.push_back(Count(loss.patches, "patch", "patches"));
    std::string text = JoinParts(parts);
    // Sample rows are a remark on what is stored, not a loss, so they follow a semicolon, or stand
    // alone when nothing is lost. The std::string is needed because two character pointers cannot
    // be added.
    if (!loss.sampleRows.empty())
        text += (text.empty() ? "" : "; ") + std::string("the file's ") +
                Count(static_cast<int>(loss.sampleRows.size()), "row", "rows") +
                " of curve and patch samples (" + NameRows(loss.sampleRows) +
                ") are stored as single points of their own, not as samples";
    return text;
}

std::string DescribeReplaceLossQuestion(const std::vector<std::string>& lines, const CReplaceLoss& total)
{
    std::string text =
        Paragraph("Replace also removes what the file does not give:", lines, kMaxQuestionLines);
    // Without lines there is no question, even if total names partners.
    if (text.empty())
        return {};
    // With more than one line the partners are those of several specimens, so the sentence says
    // "them".
    if (const std::string partners = DescribePartners(total.partners, lines.size() > 1, false);
        !partners.empty())
        text += "\nThe " + partners + ".";
    return text;
}

std::string DescribeReplaceLossLine(const std::string& name, const CReplaceLoss& loss)
{
    // The line speaks of one specimen after the replace, hence "it" and the past tense in the
    // partner text.
    std::string line = name + ": " + DescribeReplaceLoss(loss);
    if (const std::string partners = DescribePartners(loss.partners, false, true); !partners.empty())
        line += "; " + partners;
    return line;
}

std::string DescribeReplaceLossNote(const std::vector<std::string>& replaced,
                                    const std::vector<std::string>& lines, int removed)
{
    // replaced alone decides whether there is a note; lines and removed then each add a paragraph
    // when they have something to tell.
    if (replaced.empty())
        return {};
    std::string text = "The file's landmarks replaced the stored landmarks of " +
                       Count(static_cast<int>(replaced.size()), "specimen", "specimens") + ": " +
                       ListNames(replaced, 3) + ".";
    if (const std::string lost = Paragraph("These specimens lost what the file does not give:", lines);
        !lost.empty())
        text += "\n" + lost;
    if (removed > 0)
        text += "\nReplace removed " + Count(removed, "measured landmark", "measured landmarks") +
                " in all that the file does not give or gives as missing.";
    return text;
}

std::string DescribeFilledLandmarks(const std::string& name, const std::vector<int>& rows)
{
    if (rows.empty())
        return {};
    std::vector<int> numbers;
    // These rows count from 0, unlike the numbers in CReplaceLoss, which count from 1 already: row
    // 3 becomes "landmark 4".
    for (const int row : rows)
        numbers.push_back(row + 1);
    return name + ": " + NameLandmarks(numbers);
}

std::string DescribeFilledLandmarksNote(const std::vector<std::string>& lines)
{
    return Paragraph("The merge gave the file's values to landmarks the project held as missing:", lines);
}

std::string DescribeNothingMerged(int count, bool besidesChanged)
{
    // With besidesChanged the sentence points to "the rows above", so the caller has to place the
    // text about those rows before it.
    return std::string("The merge added nothing: ") + (besidesChanged ? "but for the rows above, " : "") +
           "the project already held every landmark of the file's " + Count(count, "specimen", "specimens") +
           ".";
}

std::string DescribeAddedLandmarks(const std::string& name, const CSimplePointSet& points,
                                   const CAddedLandmarks& added, int heldSingles)
{
    const std::vector<int>& indices = added.points;
    if (indices.empty())
        return {};
    const std::string lead =
        name + ": " + Count(static_cast<int>(indices.size()), "landmark", "landmarks") + " added";
    // When all points of the file were added and none refilled a deleted one, no row matched a
    // stored landmark; one sentence says so instead of a reason for each.
    if (indices.size() == static_cast<std::size_t>(points.GetCount()) && added.refilled.empty())
        return lead + ": none of the file's landmarks is one of the stored ones";
    std::vector<std::string> reasons;
    for (std::size_t i = 0; i < indices.size() && i < kMaxLandmarksNamed; ++i)
    {
        const int index = indices[i];
        const std::string landmark = "landmark " + std::to_string(index + 1);
        // This test comes first because a refilled landmark can lie below heldSingles and would
        // then be called different from a stored one that was deleted. With heldSingles 10, index
        // 11 gives "landmark 12 is new", while index 3 is either missing or differs.
        if (std::find(added.refilled.begin(), added.refilled.end(), index) != added.refilled.end())
            reasons.push_back(landmark + " takes the place of the deleted one");
        else if (index >= heldSingles)
            reasons.push_back(landmark + " is new");
        else if (points.IsMissing(index))
            reasons.push_back(landmark + " is missing, so it could not be matched");
        else
            reasons.push_back(landmark + " differs from the stored one");
    }
    if (indices.size() > kMaxLandmarksNamed)
        reasons.push_back(std::to_string(indices.size() - kMaxLandmarksNamed) + " more");
    return lead + ": " + JoinParts(reasons);
}

std::string DescribeNewSpecimens(const std::vector<std::string>& names)
{
    if (names.empty())
        return {};
    return "The file added " + Count(static_cast<int>(names.size()), "new specimen", "new specimens") + ": " +
           ListNames(names, 3) + ".";
}

std::string DescribeFormerNameConflicts(const std::vector<CFormerNameConflict>& conflicts)
{
    if (conflicts.empty())
        return {};
    // Starts in lower case, since it reads on from words the caller puts before it.
    std::string text = "its names do not tell which specimen some of its rows belong to, as specimens were "
                       "renamed since:";
    for (std::size_t i = 0; i < conflicts.size() && i < kMaxQuestionLines; ++i)
    {
        const CFormerNameConflict& conflict = conflicts[i];
        const std::string name = "\"" + conflict.name + "\"";
        const bool one = conflict.formerOf.size() == 1;
        // Serves the first two cases below; the third has wording of its own.
        const std::string were =
            ListNames(conflict.formerOf, 3) +
            (one ? " was called so before it was renamed" : " were all called so before they were renamed");
        text += "\n- ";
        // Three cases make a name unclear: a specimen bears it now and others bore it before;
        // nobody bears it now but several did; or just one did, and the file also gives that
        // specimen under other names, so that their rows would meet in it.
        if (conflict.present)
            text += name + " is the name of a specimen now, but " + were + ".";
        else if (!one)
            text += name + " is no specimen's name now, but " + were + ".";
        else
            text += name + " is what " + ListNames(conflict.formerOf, 1) +
                    " was called before it was renamed, and the file also gives it as " +
                    ListNames(conflict.alsoGiven, 3) + ": " +
                    (conflict.alsoGiven.size() == 1 ? "both rows" : "all those rows") +
                    " would go to that one specimen.";
    }
    if (conflicts.size() > kMaxQuestionLines)
        text +=
            "\n- " +
            Count(static_cast<int>(conflicts.size() - kMaxQuestionLines), "more name is", "more names are") +
            " unclear so.";
    return text + "\nNothing of the file was imported. Give each row the name its specimen has now in the "
                  "project and import the file again.";
}

std::string DescribeRenamedRowQuestion(const std::string& file, const std::string& name,
                                       const std::string& before)
{
    const std::string quoted = "\"" + name + "\"";
    // The answers are spelled out here, so the caller must treat Yes, No and Cancel exactly as
    // these sentences say.
    return file + " gives rows as " + quoted + ". A specimen is called " + quoted + " now, and \"" + before +
           "\" was called so before it was renamed: the file may mean either.\n\nYes: the rows go to the "
           "specimen called " +
           quoted + " now.\nNo: the rows go to \"" + before + "\", called " + quoted +
           " before its rename.\nCancel: nothing of the file is imported.";
}

namespace
{
// "\"a\" (now \"b\"), \"c\" (now \"d\") and 2 more" for renamed.
std::string ListRenamed(const std::vector<std::pair<std::string, std::string>>& renamed)
{
    const std::size_t shown = std::min(renamed.size(), kMaxQuestionLines);
    std::string text;
    for (std::size_t i = 0; i < shown; ++i)
    {
        // The last shown entry gets "and" just when nothing is cut off; otherwise the remainder
        // takes it. 7 renames give five entries parted by commas, then " and 2 more".
        const bool last = i + 1 == shown && shown == renamed.size();
        text += (i == 0 ? ""
                 : last ? " and "
                        : ", ") +
                ("\"" + renamed[i].first + "\" (now \"" + renamed[i].second + "\")");
    }
    if (shown < renamed.size())
        text += " and " + std::to_string(renamed.size() - shown) + " more";
    return text;
}
} // namespace

std::string DescribeFormerNamesQuestion(const std::vector<std::pair<std::string, std::string>>& renamed)
{
    if (renamed.empty())
        return {};
    // A single rename can be explained with both names in the sentence; several are listed as
    // pairs instead.
    if (renamed.size() == 1)
    {
        const auto& [name, now] = renamed.front();
        return "The file gives \"" + name + "\", the name \"" + now +
               "\" had before it was renamed: its rows go to \"" + now + "\", not to a new specimen \"" +
               name + "\". To keep them apart, cancel and give them another label in the file.";
    }
    return "The file gives " + Count(static_cast<int>(renamed.size()), "specimen", "specimens") +
           " under the names they had before they were renamed: " + ListRenamed(renamed) +
           ". Their rows go to the renamed specimens, not to new specimens of the former names. To keep them "
           "apart, cancel and give them other labels in the file.";
}

std::string DescribeFormerNamesMerged(const std::vector<std::pair<std::string, std::string>>& renamed,
                                      bool replaced)
{
    if (renamed.empty())
        return {};
    if (renamed.size() == 1)
        return "The rows the file gives as \"" + renamed.front().first + "\" " +
               (replaced ? "went to" : "were merged into") + " \"" + renamed.front().second +
               "\", its name since it was renamed.";
    // With several renames "went to" fits a merge as well as a replace, so replaced makes no
    // difference here.
    return "The rows the file gives under former names went to the specimens renamed since: " +
           ListRenamed(renamed) + ".";
}

std::string DescribeSampleRowsLeftOut(int rows, const std::vector<std::string>& names)
{
    // Both are needed: the sentence tells how many rows were left out and of which specimens.
    if (rows <= 0 || names.empty())
        return {};
    return "The file's " + Count(rows, "row is a sample", "rows are samples") +
           " of curves and patches, as an export traces them on each specimen's surface: the merge left " +
           (rows == 1 ? "it" : "them") + " out of " + ListNames(names, 3) +
           ", whose curves and patches are landmarks of their own.";
}

namespace
{

// "curve 1, sample 5" for the sample row name "C001-005", "patch 2, sample 10" for "P002-010"; the name
// itself when it is none.
std::string NameSample(const std::string& name)
{
    const std::size_t dash = name.find('-');
    // The name must pass this test before its parts reach stoul, which throws on text without
    // digits; any other name is shown as it is.
    if (!IsSampleRowName(name) || dash == std::string::npos)
        return name;
    // The way through a number drops the leading zeros: "005" becomes "5".
    const auto number = [](const std::string& digits) { return std::to_string(std::stoul(digits)); };
    // For "C001-005" the dash is at 4, so the two parts are "001" and "005", and the text is
    // "curve 1, sample 5".
    return std::string(name[0] == 'C' ? "curve " : "patch ") + number(name.substr(1, dash - 1)) +
           ", sample " + number(name.substr(dash + 1));
}

std::string FormatDistance(double distance)
{
    char text[32];
    // Three significant digits keep small and large distances readable: 0.012345 gives "0.0123"
    // and 1234.5 gives "1.23e+03". The buffer has room for the longest such text.
    std::snprintf(text, sizeof text, "%.3g", distance);
    return text;
}

} // namespace

std::string DescribeChangedSampleRows(const std::string& name, const std::vector<CChangedSampleRow>& rows)
{
    std::vector<std::string> parts;
    // The cap on named landmarks is used for rows too: of 7 rows five are described and the last
    // part is "2 more".
    for (std::size_t i = 0; i < rows.size() && i < kMaxLandmarksNamed; ++i)
        parts.push_back("row " + rows[i].row + " (" + NameSample(rows[i].sample) + ") lies " +
                        FormatDistance(rows[i].distance) + " from the traced sample");
    if (rows.size() > kMaxLandmarksNamed)
        parts.push_back(std::to_string(rows.size() - kMaxLandmarksNamed) + " more");
    // Without rows the name is left out as well, so that no line with a bare name is made.
    return parts.empty() ? std::string() : name + ": " + JoinParts(parts);
}

std::string DescribeChangedSampleRowsNote(const std::vector<std::string>& lines)
{
    if (lines.empty())
        return {};
    return Paragraph(
        "These rows stand where an export writes samples of curves and patches, but they lie off "
        "the samples traced on the specimen's surface. A sample follows from the landmarks of its "
        "curve or patch, so the merge did not store these rows: to move a sample, move the "
        "landmarks of its curve or patch; to keep such a point as a landmark of its own, give its "
        "row a name of its own in a file with row names (not C...-... or P...-...) and merge the "
        "file again.",
        lines);
}

std::string DescribeAddedLandmarksNote(const std::vector<std::string>& lines)
{
    // Without lines Paragraph drops this lead, and the note is empty.
    return Paragraph("The merge kept the stored landmarks and added those of the file that differ from them, "
                     "so these specimens now hold more landmarks than before:",
                     lines);
}
