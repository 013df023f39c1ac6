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

// The corrections that reach the search's lowest error (within kEqualMotaniErrors, or within
// kNoiseExplainedShare of noiseError where that is more) and shape the specimen differently
// (kDistinctMotaniShapes; the size of a correction is not compared, as the error does not see it), the lowest
// first, then in the order of answers. More than one means the pairs do not fix the answer: pairs made mirror
// images say nothing of the proportions within the mirror plane nor of the size across it. Cost: the answers
// times the distinct corrections. noiseError: the error that the pairs' noise leaves under any correction (0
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
// error, or came first), and the question whether to show the second instead.
std::string DescribeTwoMotaniAnswers(const std::vector<CMotaniAnswer>& equal);
