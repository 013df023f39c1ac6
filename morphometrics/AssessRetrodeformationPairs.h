#pragma once

#include <string>

class CSimplePointSet;
struct CRetrodeformationOutcome;

// How well a set of dimension pairs (points 2k and 2k + 1, both present) determines a retrodeformation.
// Mirror-image pairs under a linear map tell the map apart only in the directions the pair points span:
// the pairs' differences fix the mirror normal, the spread of their midpoints the mirror plane. Pairs whose
// points lie in one plane (a flattened fossil), or too few pairs, leave a direction undetermined, and the
// methods then answer whatever rounding makes of it.
struct CRetrodeformationPairsVerdict
{
    enum EKind
    {
        kDetermined,   // the pairs span all three directions well
        kWeak,         // nearly in one plane: the result is shown with the warning
        kUndetermined, // too few pairs, or in one plane: every method refuses with the words
    };
    EKind kind = kUndetermined;
    // Empty for kDetermined; the cause and what to do otherwise.
    std::string words;
    // The distinct complete pairs: a pair joining the same two points as one before it counts once.
    int pairs = 0;
    // The pair points' spread across their flattest direction over the spread along their widest (square
    // root of the ratio of the smallest to the largest eigenvalue of their scatter about its centre); 0
    // with fewer than two points.
    double thickness = 0;
};

// The fewest complete pairs a retrodeformation takes (the pairs dialog asks for as many).
constexpr int kMinimumRetrodeformationPairs = 4;
// At or below this thickness the pairs count as lying in one plane.
constexpr double kFlatPairsThickness = 0.01;
// Below this thickness the pairs count as nearly in one plane.
constexpr double kThinPairsThickness = 0.05;

// Judges the complete pairs of points. Cost: linear in the point count plus one 3 x 3 eigen-decomposition.
CRetrodeformationPairsVerdict AssessRetrodeformationPairs(const CSimplePointSet& points);

// The start of every method: fails the outcome with the verdict's words when the pairs do not determine a
// deformation; puts them into the outcome's warning when the pairs are weak. Returns false on failure.
bool CheckRetrodeformationPairs(const CSimplePointSet& points, CRetrodeformationOutcome& outcome);
