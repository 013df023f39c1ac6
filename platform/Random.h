#pragma once

// The program's 15-bit pseudo-random generator: the recurrence of the C standard's example rand(), so
// that sequences are the same on every C library and values run exactly from 0 to 32767.
namespace Platform
{

constexpr int kRand15Max = 32767;

// A generator with its own state; use one per task that needs reproducible or private numbers.
class CRandom15
{
public:
    explicit CRandom15(unsigned seed = 1) : m_state(seed) {}

    // Restarts the sequence; seed 1 gives the sequence of a fresh generator.
    void Seed(unsigned seed) { m_state = seed; }

    // Next value in 0..kRand15Max.
    int Next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<int>((m_state / 65536u) % 32768u);
    }

private:
    unsigned m_state;
};

// The process-wide generator that stands in for rand()/srand(); safe to call from any thread.
int Rand15();
void SeedRand15(unsigned seed);

} // namespace Platform
