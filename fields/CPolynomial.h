#pragma once

#include <cstdint>
#include <vector>

// A sparse polynomial in x, y and z with float coefficients: a list of terms coefficient * x^ex * y^ey *
// z^ez. The list may hold repeated monomials and zero coefficients; only Add sorts and merges. A polynomial
// without terms evaluates to 1 (callers that need "no value" test IsEmpty). Value semantics.
class CPolynomial
{
public:
    struct Term
    {
        float coefficient = 0;
        std::uint8_t ex = 0;
        std::uint8_t ey = 0;
        std::uint8_t ez = 0;
        std::uint8_t zero = 0;

        // ex + 256 ey + 65536 ez: orders terms and identifies equal monomials.
        std::uint32_t Key() const { return ex + 256u * ey + 65536u * ez; }
    };

    CPolynomial() = default;
    virtual ~CPolynomial() = default;
    CPolynomial(const CPolynomial&) = default;
    CPolynomial& operator=(const CPolynomial&) = default;

    int GetSize() const { return static_cast<int>(m_terms.size()); }
    bool IsEmpty() const { return m_terms.empty(); }
    const Term& GetTerm(int i) const { return m_terms[i]; }
    const std::vector<Term>& GetTerms() const { return m_terms; }

    // Appends one term (exponents 0..255).
    void AddTerm(float coefficient, int ex, int ey, int ez);

    // The value of term i: float(float(z^ez) * float(float(y^ey) * float(float(x^ex) * coefficient))), the
    // powers in double.
    float EvaluateTerm(int i, float x, float y, float z) const { return EvaluateTerm(m_terms[i], x, y, z); }
    static float EvaluateTerm(const Term& term, float x, float y, float z);
    // 1 for an empty polynomial, else the sum of the term values in list order (in float).
    float Evaluate(float x, float y, float z) const;

    // The term set of a degree, every coefficient 0: every monomial x^i y^j z^k with i + j + k <= degree,
    // by total degree, then by decreasing exponent of x, then of y (1, x, y, z, x^2, xy, xz, y^2, yz, z^2).
    void SetDegree(int degree);
    // Removes the first min(n, size) terms; n <= 0 does nothing.
    void RemoveFirstTerms(int n);
    // SetDegree(degree), RemoveFirstTerms(n), then term i gets values[i]. values must have one entry per
    // term; extra entries are ignored and missing ones leave 0.
    void SetCoefficients(const std::vector<float>& values, int degree, int n);
    // Appends copies of the other's terms (appending a polynomial to itself does nothing).
    void AppendTerms(const CPolynomial& other);

    // Every coefficient times the factor; a factor of 0 gives a polynomial without terms.
    CPolynomial Multiply(float factor) const;
    // Every coefficient times float(1 / divisor); a divisor of 0 gives an unchanged copy.
    CPolynomial Divide(float divisor) const;
    // Both term lists, sorted by key and merged so that every key occurs once (cancelled terms stay).
    CPolynomial Add(const CPolynomial& other) const;
    // Partial derivatives. sources[k] receives the position of the term that result term k came from.
    CPolynomial DifferentiateX(std::vector<int>& sources) const;
    CPolynomial DifferentiateY(std::vector<int>& sources) const;
    CPolynomial DifferentiateZ(std::vector<int>& sources) const;

private:
    CPolynomial Differentiate(int axis, std::vector<int>& sources) const;

    std::vector<Term> m_terms;
};
