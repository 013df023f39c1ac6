#pragma once

#include "toolbox/MathMatrixBase.h"

#include <array>
#include <optional>
#include <string>

// What a retrodeformation answers: the corrective 3 x 3 matrix, or a failure with its message.
struct CRetrodeformationOutcome
{
    // The correction; the identity until a method writes its result. Not meant to be applied when failed
    // or cancelled.
    MathMatrixBase<float> matrix = Identity();
    bool failed = false;
    std::string message;
    // Set on success when the result stands on weak ground (the pairs, or limits that held variables
    // fixed): the words that go with the result.
    std::string warning;
    // Set when the pairs admit a second correction that makes them as symmetric as matrix does (single
    // axis: a stretch along one axis and a shrink along another; Motani: two sets of variables): that
    // correction. answers then names both,
    // says which one matrix is and by what rule, and ends asking whether to show the other instead;
    // shownAnswer and otherAnswerName name each in a few words ("the stretch by 1.60 along (...)").
    std::optional<MathMatrixBase<float>> otherAnswer;
    std::string answers;
    // Set with otherAnswer where the pairs admit many corrections as good (single axis: a family of axes,
    // each with its own factor): answers then says that pane C shows one of many, and the other answer is
    // the mildest of the other kind rather than the only other.
    bool oneOfMany = false;
    std::string shownAnswer;
    std::string otherAnswerName;
    // Simplex search only: the variables of otherAnswer.
    std::array<float, 6> otherMotani = {-1, -1, -1, -1, -1, 100000000.0f};
    // Set on success when the pairs are mirror images already (ArePairsMirrorImages): they show no
    // distortion to undo, and matrix is the identity. Nothing is offered then.
    bool noCorrection = false;
    // The chosen pairs' asymmetry (MeasurePairAsymmetry) as found and after the correction shown; -1 while
    // not measured. The same measure for every method, so that their results compare.
    double asymmetryBefore = -1;
    double asymmetryAfter = -1;
    // Whether the correction shown leaves the chosen pairs symmetric, within what their noise explains
    // (CDistortionLeft::Symmetric); false while not measured.
    bool symmetric = false;
    // The same after otherAnswer, where there is one.
    double otherAsymmetryAfter = -1;
    bool otherSymmetric = false;
    // On a failure: the correction the method found and would not show (a closed form that left the pairs
    // no more symmetric, one of many equal Motani answers), for the words on pairs that stand out after it.
    std::optional<MathMatrixBase<float>> refused;
    // The user cancelled the simplex search.
    bool cancelled = false;
    // Simplex search only: the best I, J, K, A, B and its error; -1 and 100000000 when no start was tried.
    std::array<float, 6> motani = {-1, -1, -1, -1, -1, 100000000.0f};
    // Simplex search only: how many times the error of a variable vector was evaluated.
    long long errorEvaluations = 0;

    // Marks the outcome failed with message; answers false for the caller to return.
    bool Fail(std::string text)
    {
        failed = true;
        message = std::move(text);
        return false;
    }

    // The answer for pairs that are mirror images already: the identity, marked noCorrection; answers true
    // for the caller to return.
    bool NeedNoCorrection()
    {
        matrix = Identity();
        noCorrection = true;
        return true;
    }

    static MathMatrixBase<float> Identity()
    {
        const float values[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        return MathMatrixBase<float>(3, 3, values);
    }
};
