#pragma once

#include <string>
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
    // The specimens paired with it, which lose that pairing too (a pairing is kept on both sides), each
    // once, in the order found.
    std::vector<std::string> partners;

    bool IsEmpty() const { return pairings == 0 && dimensions == 0 && curves == 0 && patches == 0; }
    // Adds the counts, and the partners not held yet. [O(partners + other.partners)]
    CReplaceLoss& operator+=(const CReplaceLoss& other);
};

// The losses added up as += adds them, in time linear in all their partners.
CReplaceLoss SumReplaceLosses(const std::vector<CReplaceLoss>& losses);

// The pairings, dimensions, curves and patches that data holds; as partners the names B of its
// correspondences that pair anything, other than data's own specimen (model name, when set).
CReplaceLoss FindReplaceLoss(const CLandmarkData& data);

// The loss by count, the kinds that are not 0 only: "2 pairings, 1 dimension (the calibration with it),
// 3 curves and 1 patch". Empty for an empty loss.
std::string DescribeReplaceLoss(const CReplaceLoss& loss);

// The merge question's paragraph on what Replace removes from the named specimens besides their
// landmarks, and the partners that lose their pairing with them, by count and name (three named); empty
// when they hold nothing else. In: names - the specimens (ListNames, three named).
std::string DescribeReplaceLossQuestion(const std::vector<std::string>& names, const CReplaceLoss& loss);

// A line of the import note's paragraph on Replace: "name: <DescribeReplaceLoss>", followed by the
// partners that lost their pairing with it ("; 2 specimens paired with it lost that pairing too: ...").
std::string DescribeReplaceLossLine(const std::string& name, const CReplaceLoss& loss);

// The import note's paragraph naming the specimens that a Replace left without what they held
// (DescribeReplaceLossLine). Empty without lines.
std::string DescribeReplaceLossNote(const std::vector<std::string>& lines);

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

// The import note's sentence on the rows of curve and patch samples (IsSampleRowName) that a merge left
// out of the specimens named, which held landmarks; empty without names or rows.
std::string DescribeSampleRowsLeftOut(int rows, const std::vector<std::string>& names);

// The import note's paragraph over the DescribeAddedLandmarks lines; empty without lines.
std::string DescribeAddedLandmarksNote(const std::vector<std::string>& lines);
