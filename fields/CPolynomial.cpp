/*
 * Evaluates, builds and combines polynomials held as a flat list of terms, where list position
 * carries meaning. SetDegree lays the terms out in a fixed order, and SetCoefficients fills them
 * by position, so values and layout must agree. The arithmetic methods leave their operands alone
 * and work on a copy or a new list. Add reorders terms by key, which ends any positional match
 * with a coefficient array, while differentiation reports the source positions so that a caller
 * can keep that match.
 */
#include "fields/CPolynomial.h"

#include <algorithm>
#include <cmath>

namespace
{

// x^n in double; the small powers by multiplication, which rounds as the library's power function does.
double Power(float x, int n)
{
    const double v = x;
    switch (n)
    {
    case 0:
        // An exponent of 0 gives 1 for every x, so a constant term is unaffected by the
        // coordinates.
        return 1.0;
    case 1:
        return v;
    case 2:
        return v * v;
    default:
        return std::pow(v, n);
    }
}

bool IsZero(float factor)
{
    // True for 0 and for an infinity, which the division leaves unchanged. A tiny nonzero factor
    // such as 1e-20 does not count as zero, and NaN compares false.
    return std::fabs(factor) / 10000000.0f >= std::fabs(factor);
}

} // namespace

void CPolynomial::AddTerm(float coefficient, int ex, int ey, int ez)
{
    Term term;
    term.coefficient = coefficient;
    // Clamped before the cast, which would otherwise wrap 256 to 0; -1 becomes 0 and 300 becomes
    // 255.
    term.ex = static_cast<std::uint8_t>(std::clamp(ex, 0, 255));
    term.ey = static_cast<std::uint8_t>(std::clamp(ey, 0, 255));
    term.ez = static_cast<std::uint8_t>(std::clamp(ez, 0, 255));
    m_terms.push_back(term);
}

float CPolynomial::EvaluateTerm(const Term& t, float x, float y, float z)
{
    const float xs = static_cast<float>(Power(x, t.ex) * t.coefficient);
    const float ys = static_cast<float>(Power(y, t.ey) * xs);
    return static_cast<float>(Power(z, t.ez) * ys);
}

float CPolynomial::Evaluate(float x, float y, float z) const
{
    if (m_terms.empty())
        return 1.0f;
    float sum = 0;
    for (int i = 0; i < GetSize(); ++i)
        sum += EvaluateTerm(i, x, y, z);
    return sum;
}

void CPolynomial::SetDegree(int degree)
{
    m_terms.clear();
    degree = std::clamp(degree, 0, 255);
    for (int total = 0; total <= degree; ++total)
        for (int ex = total; ex >= 0; --ex)
            for (int ey = total - ex; ey >= 0; --ey)
                AddTerm(0.0f, ex, ey, total - ex - ey);
}

void CPolynomial::RemoveFirstTerms(int n)
{
    // A negative n converted to size_t below would become huge and erase the whole list.
    if (n <= 0)
        return;
    m_terms.erase(m_terms.begin(), m_terms.begin() + std::min<std::size_t>(n, m_terms.size()));
}

void CPolynomial::SetCoefficients(const std::vector<float>& values, int degree, int n)
{
    SetDegree(degree);
    // Values line up with the terms that remain: degree 2 gives 10 terms, and n = 4 drops 1, x, y
    // and z, so values[0] belongs to x^2.
    RemoveFirstTerms(n);
    const std::size_t count = std::min(values.size(), m_terms.size());
    for (std::size_t i = 0; i < count; ++i)
        m_terms[i].coefficient = values[i];
}

void CPolynomial::AppendTerms(const CPolynomial& other)
{
    // A vector must not insert a range of its own elements into itself.
    if (&other == this)
        return;
    m_terms.reserve(m_terms.size() + other.m_terms.size());
    m_terms.insert(m_terms.end(), other.m_terms.begin(), other.m_terms.end());
}

CPolynomial CPolynomial::Multiply(float factor) const
{
    CPolynomial result;
    if (IsZero(factor))
        return result;
    result = *this;
    for (Term& t : result.m_terms)
        t.coefficient *= factor;
    return result;
}

CPolynomial CPolynomial::Divide(float divisor) const
{
    CPolynomial result = *this;
    if (IsZero(divisor))
        return result;
    const float inverse = static_cast<float>(1.0 / divisor);
    for (Term& t : result.m_terms)
        t.coefficient *= inverse;
    return result;
}

CPolynomial CPolynomial::Add(const CPolynomial& other) const
{
    CPolynomial result = *this;
    // The target is a copy, so p.Add(p) passes the self test in AppendTerms and doubles the
    // coefficients.
    result.AppendTerms(other);
    std::vector<Term>& terms = result.m_terms;
    // Stable, so that merged sums add in list order.
    std::stable_sort(terms.begin(), terms.end(),
                     [](const Term& a, const Term& b) { return a.Key() < b.Key(); });
    // Compacts in place: out never passes i, so no unread term is overwritten. Keys 0, 1, 1, 5 end
    // as 0, 1, 5 with out = 3.
    std::size_t out = 0;
    for (std::size_t i = 0; i < terms.size(); ++i)
    {
        if (out > 0 && terms[out - 1].Key() == terms[i].Key())
            terms[out - 1].coefficient += terms[i].coefficient;
        else
            terms[out++] = terms[i];
    }
    terms.resize(out);
    return result;
}

CPolynomial CPolynomial::Differentiate(int axis, std::vector<int>& sources) const
{
    CPolynomial result;
    result.m_terms.reserve(m_terms.size());
    sources.clear();
    sources.reserve(m_terms.size());
    for (int i = 0; i < GetSize(); ++i)
    {
        Term t = m_terms[i];
        std::uint8_t& exponent = axis == 0 ? t.ex : (axis == 1 ? t.ey : t.ez);
        // Such a term has derivative 0; decrementing its exponent would wrap to 255.
        if (exponent == 0)
            continue;
        // Uses the exponent before it drops: 3x^2 becomes 6x. For 5 + 3x^2 along x, sources is
        // {1}.
        t.coefficient *= static_cast<float>(exponent);
        --exponent;
        result.m_terms.push_back(t);
        sources.push_back(i);
    }
    return result;
}

CPolynomial CPolynomial::DifferentiateX(std::vector<int>& sources) const
{
    return Differentiate(0, sources);
}

CPolynomial CPolynomial::DifferentiateY(std::vector<int>& sources) const
{
    return Differentiate(1, sources);
}

CPolynomial CPolynomial::DifferentiateZ(std::vector<int>& sources) const
{
    return Differentiate(2, sources);
}
