#pragma once

#include <ostream>

namespace cpt
{

// The console progress of one pass over n items: a title and "0% completed", then a step every tenth of
// the items, rewritten in place with backspaces, and "100% completed" at the end.
class PassProgress
{
public:
    // indent is "\t\t" or "\t" before the zero line; tail is written after the final "100% completed ".
    PassProgress(std::ostream& out, const char* title, int count, const char* indent, const char* tail = "");
    // Call after item number position (0-based) was processed.
    void step(int position);
    // Writes the final line.
    void finish();

private:
    std::ostream& m_out;
    int m_count;
    int m_percent = 10;
    int m_threshold;
    const char* m_tail;
};

} // namespace cpt
