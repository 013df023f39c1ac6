#pragma once

#include "project/CTracedSample.h"

#include "toolbox/CPoint.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

class CLandmarkData;
class CSimplePointSet;
struct CAddedLandmarks;

// What a Replace answer takes from one specimen's (or several specimens') stored landmark data besides
// its landmarks.
struct CReplaceLoss
{
    int pairings = 0;   // correspondences with other specimens (the atlas among them)
    int dimensions = 0; // measured dimensions, and with them the calibration
    int curves = 0;
    int patches = 0; // patches and flexible patches
    // The landmarks (numbered from 1) held measured that the file replacing them gives as missing.
    std::vector<int> blanked;
    // The landmarks (numbered from 1) held measured whose row of the file holds another position.
    std::vector<int> moved;
    // The landmarks (numbered from 1) held measured past the rows of the file replacing them.
    std::vector<int> dropped;
    // The file's rows (numbered from 1) named as samples of curves and patches (IsSampleRowName), which
    // Replace stores as single points of their own.
    std::vector<int> sampleRows;
    // The specimens paired with it, which lose that pairing too (a pairing is kept on both sides), each
    // once, in the order found.
    std::vector<std::string> partners;

    bool IsEmpty() const
    {
        return pairings == 0 && dimensions == 0 && curves == 0 && patches == 0 && blanked.empty() &&
               moved.empty() && dropped.empty() && sampleRows.empty();
    }
    // Adds the counts, and the partners not held yet. [O(partners + other.partners)]
    CReplaceLoss& operator+=(const CReplaceLoss& other);
};

// The losses added up as += adds them, in time linear in all their partners.
CReplaceLoss SumReplaceLosses(const std::vector<CReplaceLoss>& losses);

// The pairings, dimensions, curves and patches that data holds; as partners the names B of its
// correspondences that pair anything, other than data's own specimen (model name, when set). With file
// (the points that replace data, taken as written: row i becomes single point i), the single points data
// holds measured whose position no present row of the file holds (within its rounding, as
// SameWithinRounding compares; within empty: exactly): as blanked those whose row the file gives as
// missing, as moved those whose row holds another position, as dropped those past the file's rows; and
// as sampleRows the rows rowNames names as samples (one name per row, else none).
CReplaceLoss FindReplaceLoss(const CLandmarkData& data, const CSimplePointSet* file = nullptr,
                             const std::vector<Toolbox::CPoint<float>>& within = {},
                             const std::vector<std::string>& rowNames = {});

// The loss by count, the kinds that are not 0 only: "measured landmark 4, which the file gives as
// missing, measured landmark 5, whose row of the file holds another point, and measured landmarks 6 and
// 7, which the file does not give, 2 pairings, 1 dimension (the calibration with it), 3 curves and 1
// patch", then what becomes of rows of samples ("; rows 8 to 31 of the file, samples of curves and
// patches, become single points of their own"). Empty for an empty loss (for one specimen's loss: the
// landmark numbers of a sum are those of several specimens).
std::string DescribeReplaceLoss(const CReplaceLoss& loss);

// The merge question's paragraph on what Replace removes: a line per specimen ("name: <loss>"), at most
// a few of them and "... and N more specimens.", then the partners of total that lose their pairing with
// them, by count and name (three named); empty without lines.
std::string DescribeReplaceLossQuestion(const std::vector<std::string>& lines, const CReplaceLoss& total);

// A line of the import note's paragraph on Replace: "name: <DescribeReplaceLoss>", followed by the
// partners that lost their pairing with it ("; 2 specimens paired with it lost that pairing too: ...").
std::string DescribeReplaceLossLine(const std::string& name, const CReplaceLoss& loss);

// The import note's paragraph on a Replace: the specimens whose stored landmarks the file replaced (three
// named), those that lost what the file does not give (DescribeReplaceLossLine lines), then the count of
// measured landmarks removed (removed: blanked and dropped of every specimen). Empty without replaced
// specimens.
std::string DescribeReplaceLossNote(const std::vector<std::string>& replaced,
                                    const std::vector<std::string>& lines, int removed = 0);

// The line of a specimen whose missing landmarks a merge gave the file's values: "f05: landmark 4" or
// "f05: landmarks 4 and 6" (rows of the file, from 0). Empty without rows.
std::string DescribeFilledLandmarks(const std::string& name, const std::vector<int>& rows);

// The import note's paragraph over the DescribeFilledLandmarks lines; empty without lines.
std::string DescribeFilledLandmarksNote(const std::vector<std::string>& lines);

// The import note's sentence for a merge that changed nothing: the project already held every landmark
// of the file's count specimens (besidesChanged: but for the rows said before it, DescribeChangedSampleRows).
std::string DescribeNothingMerged(int count, bool besidesChanged = false);

// The line of a specimen that a merge added landmarks to: "F3: 1 landmark added: landmark 2 differs from
// the stored one" (at most five named, the others counted), or, when none of the set's landmarks met a
// stored one, "F1: 7 landmarks added: none of the file's landmarks is one of the stored ones". Empty when
// the merge added none.
// In:  name; points - the set merged; added - its landmarks that became new ones (AddPointSetToLandmarkData);
//      heldSingles - the single points the specimen held before.
std::string DescribeAddedLandmarks(const std::string& name, const CSimplePointSet& points,
                                   const CAddedLandmarks& added, int heldSingles);

// The import note's sentence on the specimens a merge's file added to the project: "The file added 2
// new specimens: "F5" and "F6"." (ListNames, three named). Empty without names.
std::string DescribeNewSpecimens(const std::vector<std::string>& names);
// A name of a point-set file that does not tell which specimen its row belongs to, as renames left it.
struct CFormerNameConflict
{
    std::string name;                  // the file's name
    bool present = false;              // a specimen carries name now
    std::vector<std::string> formerOf; // the present names of the specimens that were called name before
    // With one specimen in formerOf: the file's other names of it (its present name, other former names).
    std::vector<std::string> alsoGiven;
};
// Why the file was refused, after its name and a colon ("its names do not tell ..."): a line for each
// conflict (at most a few, the others counted) that names the file's rows and the specimens they could belong
// to, then what to change in the file. Empty without any.
std::string DescribeFormerNameConflicts(const std::vector<CFormerNameConflict>& conflicts);
// The question for a file's name that one specimen carries now and another (before) had before it was
// renamed: what Yes (the specimen called name now), No (before) and Cancel (nothing of file) do.
std::string DescribeRenamedRowQuestion(const std::string& file, const std::string& name,
                                       const std::string& before);
// The merge question's paragraph on the file's specimens given under the names they had before they were
// renamed, (name, present name) each: both names, and that the rows go to the renamed specimen, not to a
// new one; empty without any.
std::string DescribeFormerNamesQuestion(const std::vector<std::pair<std::string, std::string>>& renamed);
// The import note's sentence on the same, once stored (replaced: the answer was Replace); empty without any.
std::string DescribeFormerNamesMerged(const std::vector<std::pair<std::string, std::string>>& renamed,
                                      bool replaced);

// The import note's sentence on the rows of curve and patch samples (IsSampleRowName) that a merge left
// out of the specimens named, which held landmarks; empty without names or rows.
std::string DescribeSampleRowsLeftOut(int rows, const std::vector<std::string>& names);

// The import note's paragraph on rows that stand where an export writes a sample of a curve or patch but
// lie off the sample traced on the specimen's surface, which the merge left out: a line a specimen
// (DescribeChangedSampleRows), then how to move such a point; empty without lines.
std::string DescribeChangedSampleRowsNote(const std::vector<std::string>& lines);
// "f01: row C001-005 (curve 1, sample 5) lies 0.01 from the traced sample" for the rows of one specimen;
// empty without rows.
std::string DescribeChangedSampleRows(const std::string& name, const std::vector<CChangedSampleRow>& rows);

// The import note's paragraph over the DescribeAddedLandmarks lines; empty without lines.
std::string DescribeAddedLandmarksNote(const std::vector<std::string>& lines);
