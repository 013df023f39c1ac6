#pragma once

#include <chrono>

// Adds the seconds between its construction and destruction to a total.
class PhaseTimer
{
public:
    explicit PhaseTimer(double& total) : m_total(total), m_start(std::chrono::steady_clock::now()) {}
    ~PhaseTimer()
    {
        m_total += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }
    PhaseTimer(const PhaseTimer&) = delete;
    PhaseTimer& operator=(const PhaseTimer&) = delete;

private:
    double& m_total;
    std::chrono::steady_clock::time_point m_start;
};
