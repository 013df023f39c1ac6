#pragma once

#include <string>
#include <vector>

// Type-ahead in a list of names: the keys typed in quick succession make a prefix, and the name that
// begins with it (letter case ignored) is the one to select.
class CTypeAhead
{
public:
    // Keys further apart than this start a new prefix.
    static constexpr long kPause = 1000;

    // Adds the typed text (one key's character, UTF-8) at time (milliseconds, as the key events count
    // them) and answers the index in names (in display order) of the name to select, -1 for none.
    // current: the index selected now (-1 for none). The same character typed again and again steps
    // through the names beginning with it after current; any other prefix takes the first name from
    // current on (wrapping round) that begins with the whole prefix. A prefix that no name begins with
    // is kept, so that a later key does not begin a search of its own.
    int Type(const std::string& typed, long time, const std::vector<std::string>& names, int current);

    // Whether a key at time continues the prefix typed so far (a space then belongs to the name).
    bool IsTyping(long time) const
    {
        return m_started && !m_prefix.empty() && time >= m_last && time - m_last <= kPause;
    }

    // Whether the key of character typed (a Unicode code point) at time belongs to a name and so to
    // type-ahead: any printable character but the keys a tree answers itself - space, "+" (expand), "-"
    // (collapse) and "*" (expand all) - which belong to a name only while a prefix is being typed
    // (IsTyping). Control characters never do.
    bool TakesKey(char32_t typed, long time) const;

    // The prefix typed so far.
    const std::string& GetPrefix() const { return m_prefix; }

private:
    std::string m_prefix;
    long m_last = 0;
    bool m_started = false;
};
