#pragma once

#include "toolbox/MathMatrixBase.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One start's answer of the Motani search: I, J, K, A, B and the error, and the correction they make.
struct CMotaniAnswer
{
    std::array<float, 6> values{};
    MathMatrixBase<float> matrix;
};

// Errors within this of the lowest count as reached equally.
constexpr float kEqualMotaniErrors = 1e-3f;
// Corrections whose matrices, each brought to determinant 1, differ by more than this in some element
// shape the specimen differently.
constexpr float kDistinctMotaniShapes = 0.02f;

// Whether a Motani error is as low as the pairs allow: within kEqualMotaniErrors of none, or at most
// kNoiseExplainedShare above noiseError, what the pairs' noise leaves under any correction. An error that
// limits holding variables leave is above it.
bool ReachesNoiseLevel(float error, float noiseError);

// The corrections that reach the search's lowest error (within kEqualMotaniErrors) and shape the specimen
// differently (kDistinctMotaniShapes; the size of a correction is not compared, as the error does not see
// it), the lowest first, then in the order of answers. Where the lowest error reaches the pairs' noise
// (ReachesNoiseLevel), errors within kNoiseExplainedShare of noiseError above it count as reached too:
// the noise blurs differences that small. Where it lies above (limits left it there), the noise does not
// make answers equal. More than one means the pairs do not fix the answer: pairs made mirror images say
// nothing of the proportions within the mirror plane nor of the size across it. Cost: the answers times
// the distinct corrections. noiseError: the error that the pairs' noise leaves under any correction (0
// for exact pairs).
std::vector<CMotaniAnswer> FindEqualMotaniAnswers(const std::vector<CMotaniAnswer>& answers,
                                                  float noiseError = 0);

// "I 60, J 30, K 0, A 121%, B 100%".
std::string FormatMotaniVariables(const std::array<float, 6>& values);

// The words for three or more equal answers: that the error surface is flat, how many corrections reach
// the lowest error (or one within the pairs' noise of it), two of them,
// why none is the answer and what to do.
// withinNoise: the answers were judged equal within the pairs' noise (a noiseError above 0). limits: the
// search's; the advice to hold a variable names only those among K, A and B that they leave free.
std::string DescribeOpenMotaniAnswer(const std::vector<CMotaniAnswer>& equal, bool withinNoise,
                                     const std::array<std::int32_t, 10>& limits);

// The words for exactly two equal answers: both named, that the first is shown (it reached the lower
// error, or came first), and the question whether to show the second instead. They make every pair
// equally far from the centre only where both errors reach the pairs' noise (ReachesNoiseLevel with
// noiseError); otherwise they fit the pairs equally well.
std::string DescribeTwoMotaniAnswers(const std::vector<CMotaniAnswer>& equal, float noiseError = 0);
