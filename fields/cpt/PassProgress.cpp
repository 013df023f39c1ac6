/*
 * Prints a pass's progress in ten-percent steps, holding the next position at which to print.
 */
#include "fields/cpt/PassProgress.h"

namespace cpt
{

PassProgress::PassProgress(std::ostream& out, const char* title, int count, const char* indent,
                           const char* tail)
    : m_out(out), m_count(count), m_threshold(static_cast<int>(0.1 * count)), m_tail(tail)
{
    m_out << title << indent << " 0% completed " << std::flush;
}

void PassProgress::step(int position)
{
    // Compares for equality, so positions must arrive one by one: with count 200 the first print
    // comes at 20, the next at 40.
    if (position != m_threshold || m_percent > 90)
        return;
    m_out << "\b\b\b\b\b\b\b\b\b\b\b\b\b\b" << m_percent << "% completed " << std::flush;
    m_percent += 10;
    m_threshold = static_cast<int>(m_percent / 100.0 * m_count);
}

void PassProgress::finish()
{
    m_out << "\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b"
          << "100% completed " << m_tail << std::flush;
}

} // namespace cpt
