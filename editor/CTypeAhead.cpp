#include "editor/CTypeAhead.h"

#include "toolbox/EqualNoCase.h"

namespace
{

bool BeginsWith(const std::string& name, const std::string& lowerPrefix)
{
    return name.size() >= lowerPrefix.size() &&
           ToLowerCase(std::string_view(name).substr(0, lowerPrefix.size())) == lowerPrefix;
}

// The first index from start on, wrapping round, whose name begins with lowerPrefix; -1 for none.
int FindFrom(const std::vector<std::string>& names, int start, const std::string& lowerPrefix)
{
    const int n = static_cast<int>(names.size());
    for (int k = 0; k < n; ++k)
    {
        const int index = (start + k) % n;
        if (BeginsWith(names[static_cast<std::size_t>(index)], lowerPrefix))
            return index;
    }
    return -1;
}

// Whether text is one character repeated (UTF-8 aware enough for a repeat of one typed key).
bool IsRepeatOf(const std::string& text, const std::string& typed)
{
    if (typed.empty() || text.size() % typed.size() != 0)
        return false;
    for (std::size_t k = 0; k < text.size(); k += typed.size())
        if (text.compare(k, typed.size(), typed) != 0)
            return false;
    return true;
}

} // namespace

int CTypeAhead::Type(const std::string& typed, long time, const std::vector<std::string>& names, int current)
{
    if (!m_started || time - m_last > kPause || time < m_last)
        m_prefix.clear();
    m_started = true;
    m_last = time;
    m_prefix += typed;
    if (names.empty())
        return -1;
    const int start = current < 0 ? 0 : current;
    const std::string lower = ToLowerCase(m_prefix);
    // "mmm": the next name beginning with "m", unless a name begins with "mmm" itself.
    if (m_prefix.size() > typed.size() && IsRepeatOf(m_prefix, typed))
    {
        if (const int whole = FindFrom(names, start, lower); whole >= 0)
            return whole;
        return FindFrom(names, start + 1, ToLowerCase(typed));
    }
    // A single key moves on from the current name; a longer prefix may stay on it.
    return FindFrom(names, m_prefix.size() == typed.size() ? start + 1 : start, lower);
}

bool CTypeAhead::TakesKey(char32_t typed, long time) const
{
    if (typed < U' ' || typed == 0x7f)
        return false;
    if (typed == U' ' || typed == U'+' || typed == U'-' || typed == U'*')
        return IsTyping(time);
    return true;
}
