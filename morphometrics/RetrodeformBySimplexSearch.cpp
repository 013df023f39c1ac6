#include "morphometrics/RetrodeformBySimplexSearch.h"

#include "morphometrics/AssessRetrodeformationPairs.h"
#include "morphometrics/CRetrodeformationOutcome.h"
#include "morphometrics/CRetrodeformationRequest.h"
#include "morphometrics/FindEqualMotaniAnswers.h"
#include "morphometrics/MeasurePairAsymmetry.h"
#include "morphometrics/RetroLimits.h"
#include "morphometrics/RetrodeformClosedForm.h"
#include "platform/Random.h"
#include "toolbox/DiagnosticsFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

constexpr std::array<double, 5> kGridSteps = {45, 45, 45, 50, 50};

// The number of grid values of variable j, at least 1.
int StartCount(const std::array<double, 10>& bounds, int j)
{
    const int count = static_cast<int>((bounds[2 * j + 1] - bounds[2 * j]) / kGridSteps[j]) + 1;
    return std::max(count, 1);
}

// Writes the best values into the diagnostics folder, when one is named; a failure is not reported.
void WriteDiagnostics(const std::array<float, 6>& best)
{
    const auto path = Toolbox::DiagnosticsFile("optimum.dat");
    if (!path)
        return;
    std::ofstream out(*path);
    char line[256];
    std::snprintf(line, sizeof line, "optimum, %f, %f, %f, %f, %f, %f\n", best[0], best[1], best[2], best[3],
                  best[4], best[5]);
    out << line;
}

// Runs the grid's searches; stops early when progress answers false.
class CGridSearch
{
public:
    CGridSearch(const CRetrodeformationRequest& request, CRetrodeformationOutcome& outcome,
                const std::array<double, 10>& bounds, MotaniPairErrorFunction pairError)
        : m_request(request), m_outcome(outcome), m_bounds(bounds),
          m_simplex(request.points, request.centre, bounds, m_random, pairError)
    {
        m_total = 1;
        for (int j = 0; j < 5; ++j)
            m_total *= StartCount(bounds, j);
        m_total += 1;
    }

    void Run()
    {
        m_request.progress.SetText("Performing retrodeformation...");
        CMotaniSimplex::Vector start{};
        Visit(0, start);
        m_outcome.errorEvaluations = m_simplex.GetEvaluations();
    }

    int GetTotal() const { return m_total; }
    // Every start's answer, in loop order.
    const std::vector<CMotaniAnswer>& GetAnswers() const { return m_answers; }

private:
    // Loops variable j over its grid; the innermost variable runs a search at every value.
    bool Visit(int j, CMotaniSimplex::Vector& start)
    {
        for (double value = m_bounds[2 * j]; value <= m_bounds[2 * j + 1]; value += kGridSteps[j])
        {
            start[j] = value;
            if (!(j < 4 ? Visit(j + 1, start) : Search(start)))
                return false;
        }
        return true;
    }

    bool Search(const CMotaniSimplex::Vector& start)
    {
        if (!m_request.progress.SetProgress(m_step++, m_total))
        {
            m_outcome.cancelled = true;
            return false;
        }
        std::array<float, 6> answer{};
        m_simplex.Minimize(start, answer, m_matrix);
        m_answers.push_back({answer, m_matrix});
        if (!m_found || answer[5] < m_outcome.motani[5])
        {
            m_outcome.motani = answer;
            m_outcome.matrix = m_matrix;
            m_found = true;
        }
        return true;
    }

    const CRetrodeformationRequest& m_request;
    CRetrodeformationOutcome& m_outcome;
    std::array<double, 10> m_bounds;
    Platform::CRandom15 m_random{1};
    CMotaniSimplex m_simplex;
    MathMatrixBase<float> m_matrix = CRetrodeformationOutcome::Identity();
    std::vector<CMotaniAnswer> m_answers;
    int m_total = 0;
    int m_step = 1;
    bool m_found = false;
};

// The error that the pairs' noise leaves under any correction: the Motani error (at the best answer's A
// and B) of the closed form's correction, which undoes any linear distortion of mirror pairs, so that
// what it leaves is noise (or a mislabelling). 0 where the closed form finds no correction.
float NoiseExplainedError(const CRetrodeformationRequest& request, const std::array<float, 6>& best)
{
    CRetrodeformationOutcome closed;
    if (!RetrodeformClosedForm(request, closed) || closed.noCorrection)
        return 0;
    const MathMatrixBase<float>& m = closed.matrix;
    const auto length = [&](const Toolbox::CPoint<float>& p)
    {
        double squares = 0;
        for (int r = 0; r < 3; ++r)
        {
            double v = 0;
            for (int c = 0; c < 3; ++c)
                v += double(m.GetValue(r, c)) * (p[c] - request.centre.GetValue(c, 0));
            squares += v * v;
        }
        return std::sqrt(squares);
    };
    const int n = request.points.GetCount() / 2;
    double sum = 0;
    for (int k = 0; k < n; ++k)
        if (!request.points.IsMissing(2 * k) && !request.points.IsMissing(2 * k + 1))
            sum += std::abs(std::log10(length(*request.points.GetPoint(2 * k)) /
                                       length(*request.points.GetPoint(2 * k + 1))));
    const double error = std::sqrt(double(best[3]) * best[4]) / 100 * (100.0 / n) * sum;
    return std::isfinite(error) ? static_cast<float>(error) : 0.0f;
}

} // namespace

bool RetrodeformBySimplexSearch(const CRetrodeformationRequest& request, CRetrodeformationOutcome& outcome,
                                MotaniPairErrorFunction pairError)
{
    if (!CheckRetrodeformationPairs(request.points, outcome))
        return false;
    outcome.cancelled = false;
    outcome.matrix = CRetrodeformationOutcome::Identity();
    outcome.motani = {-1, -1, -1, -1, -1, 100000000.0f};
    // Mirror-image pairs: every correction that keeps them mirror images scores 0, so the search would
    // find many answers (or, with A or B held off 100%, only corrections that distort).
    if (ArePairsMirrorImages(request.points))
        return outcome.NeedNoCorrection();
    std::array<double, 10> bounds;
    std::copy(request.bounds.begin(), request.bounds.end(), bounds.begin());
    CGridSearch search(request, outcome, bounds, pairError);
    search.Run();
    // A variable held by its limits is not searched: the result says so, and how to free it.
    const std::string held = DescribeHeldRetroVariables(request.bounds);
    if (!held.empty())
    {
        const bool one = held.find(" and ") == std::string::npos;
        outcome.warning += std::string(outcome.warning.empty() ? "" : "\n") + "The limits held " + held +
                           " fixed, so the search did not change " + (one ? "it" : "them") +
                           " and a distortion along " + (one ? "it" : "them") +
                           " is not undone. Widen the limits under Advanced to search " +
                           (one ? "it." : "them.");
    }
    // A variable found at one of its limits: with the pairs left unequal the best correction may lie
    // beyond it; with them made equal it is said all the same, as the limit may have shaped the answer.
    const std::string atLimit = DescribeRetroVariablesAtLimits(
        request.bounds,
        {outcome.motani[0], outcome.motani[1], outcome.motani[2], outcome.motani[3], outcome.motani[4]});
    if (!atLimit.empty() && !outcome.cancelled)
    {
        const bool one = atLimit.find(" and ") == std::string::npos;
        const std::string limit = one ? "its limit" : "their limits";
        outcome.warning +=
            std::string(outcome.warning.empty() ? "" : "\n") +
            (outcome.motani[5] <= kEqualMotaniErrors
                 ? "The correction found has " + atLimit + " at " + limit +
                       ": a correction with it beyond may do as well. Widen the limits under Advanced to see."
                 : "The search stopped at the limit of " + atLimit +
                       ", so the best correction may lie beyond " + (one ? "it" : "them") +
                       " and the result may undo only part of the distortion. Widen the limits under "
                       "Advanced to search further.");
    }
    // The lowest error reached by corrections of different shapes: the pairs do not fix the answer. Two
    // are both offered (the first shown); more leave it open, and none is shown.
    const float noise = outcome.cancelled ? 0.0f : NoiseExplainedError(request, outcome.motani);
    const std::vector<CMotaniAnswer> equal = FindEqualMotaniAnswers(search.GetAnswers(), noise);
    if (equal.size() > 2 && !outcome.cancelled)
    {
        outcome.refused = outcome.matrix;
        const bool withinNoise =
            ReachesNoiseLevel(outcome.motani[5], noise) && kNoiseExplainedShare * noise > kEqualMotaniErrors;
        outcome.Fail(DescribeOpenMotaniAnswer(equal, withinNoise, request.bounds));
    }
    else if (equal.size() == 2 && !outcome.cancelled)
    {
        outcome.otherAnswer = equal[1].matrix;
        outcome.otherMotani = equal[1].values;
        outcome.answers = DescribeTwoMotaniAnswers(equal, noise);
        outcome.shownAnswer = FormatMotaniVariables(equal[0].values);
        outcome.otherAnswerName = FormatMotaniVariables(equal[1].values);
    }
    WriteDiagnostics(outcome.motani);
    request.progress.SetProgress(search.GetTotal(), search.GetTotal());
    return !outcome.failed;
}

std::string FormatMotaniResult(const std::array<float, 6>& values)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "Motani:\r\n\tI: %f\r\n\tJ: %f\r\n\tK: %f\r\n\tA: %f\r\n\tB: %f\r\n\tError: %f\n",
                  values[0], values[1], values[2], values[3], values[4], values[5]);
    return text;
}
