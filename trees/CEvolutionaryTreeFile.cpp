/*
 * Writes a tree to a text file and reads it back. Writing walks the nodes in order, one line per
 * node followed by one line per child branch, and turns ages into branch lengths. Reading cuts the
 * bytes into numbered lines, parses them into a local node list, then links children by name while
 * adding up depths from the branch lengths. The depths become ages at the very end, shifted by the
 * youngest age that may follow the end line. The member tree is replaced after the checks have
 * passed, so a refused file leaves it as it was.
 */
#include "trees/CEvolutionaryTree.h"

#include "toolbox/CGenericFile.h"
#include "toolbox/EqualNoCase.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace
{

// The same limit is spelled out in the error text of ReadFile, so the two must change together.
constexpr std::size_t kMaxLineLength = 1023;

bool WriteLine(Toolbox::CGenericFile& file, const std::string& text)
{
    const std::string line = text + "\r\n";
    return file.WriteCharArray(line.data(), unsigned(line.size()));
}

// A file's lines: CR and LF end a line, empty lines are dropped; a last line without an end is kept.
struct CLine
{
    std::string text;
    int number; // 1-based, counting every line end
};

std::vector<CLine> SplitLines(const std::vector<char>& bytes)
{
    std::vector<CLine> lines;
    std::string current;
    int number = 1;
    for (const char c : bytes)
    {
        if (c == '\r' || c == '\n')
        {
            if (!current.empty())
                lines.push_back({current, number});
            current.clear();
            if (c == '\n')
                ++number;
            continue;
        }
        current.push_back(c);
    }
    if (!current.empty())
        lines.push_back({current, number});
    return lines;
}

// Reads the tokens of one line from a cursor.
class CTokenReader
{
public:
    explicit CTokenReader(const std::string& line) : m_line(line) {}

    void SkipSpaces()
    {
        while (m_at < m_line.size() && std::isspace(static_cast<unsigned char>(m_line[m_at])))
            ++m_at;
    }
    // A quoted text; empty at the end of the line. False for a missing or unclosed quote.
    bool ReadQuoted(std::string& token)
    {
        token.clear();
        SkipSpaces();
        // A missing token counts as an empty one: a line holding just "A" in quotes reads as a
        // node with no model and, through ReadNumber, no children.
        if (m_at >= m_line.size())
            return true;
        if (m_line[m_at] != '"')
            return false;
        const std::size_t close = m_line.find('"', m_at + 1);
        if (close == std::string::npos)
            return false;
        token = m_line.substr(m_at + 1, close - m_at - 1);
        m_at = close + 1;
        SkipSpaces();
        return true;
    }
    // The longest run of digits, signs and points, converted; 0 at the end of the line.
    double ReadNumber()
    {
        SkipSpaces();
        const std::size_t start = m_at;
        // The cursor passes the whole run even where strtod stops sooner: "1-2" gives 1 and is
        // consumed entirely. An exponent letter is not part of a run, which suits the plain %f
        // form that WriteFile produces.
        while (m_at < m_line.size() && (std::isdigit(static_cast<unsigned char>(m_line[m_at])) ||
                                        m_line[m_at] == '+' || m_line[m_at] == '-' || m_line[m_at] == '.'))
            ++m_at;
        const std::string run = m_line.substr(start, m_at - start);
        SkipSpaces();
        return std::strtod(run.c_str(), nullptr);
    }

private:
    // A reference, not a copy: the line must outlive its reader.
    const std::string& m_line;
    std::size_t m_at = 0;
};

std::string Lowered(const std::string& text)
{
    std::string lower = text;
    // The cast matters: tolower is undefined for a negative char other than EOF, which letters
    // beyond ASCII can be.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The text passed in continues the sentence after "of the tree file", so it starts with a verb and
// carries no full stop.
std::string LineError(int number, const std::string& what)
{
    return "Line " + std::to_string(number) + " of the tree file " + what + ".";
}

std::string Trimmed(const std::string& text)
{
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::size_t begin = 0, end = text.size();
    while (begin < end && space(text[begin]))
        ++begin;
    while (end > begin && space(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The youngest node's age from the line after the end line ("Youngest age 1.000000"): 0 when there is no
// such line. A line with the key whose rest is not one finite age (not below 0) as a whole is not taken:
// the age is 0 and note says so.
float ReadYoungestAge(const std::vector<CLine>& lines, std::size_t at, std::string& note)
{
    const std::string key = CEvolutionaryTree::kYoungestAgeKey;
    if (at >= lines.size() || lines[at].text.size() < key.size() ||
        !EqualNoCase(lines[at].text.substr(0, key.size()), key))
        return 0;
    const std::string rest = Trimmed(lines[at].text.substr(key.size()));
    double age = 0;
    // from_chars skips no leading spaces, hence the trimming, and reports where it stopped: "1.5
    // x" stops before the end of the text and is refused. The upper bound of 1e30 keeps the
    // conversion to float in range.
    const auto [end, failure] = std::from_chars(rest.data(), rest.data() + rest.size(), age);
    if (!rest.empty() && failure == std::errc() && end == rest.data() + rest.size() && std::isfinite(age) &&
        age >= 0 && age < 1e30)
        return float(age);
    note = "Line " + std::to_string(lines[at].number) + " of the tree file (\"" + lines[at].text +
           "\") holds no age as a whole, so it was not taken: the youngest node stands at age 0, the others "
           "by their branch lengths.";
    return 0;
}

} // namespace

bool CEvolutionaryTree::WriteFile(Toolbox::CGenericFile& file) const
{
    bool ok = WriteLine(file, "Version 1");
    for (const CNode& node : m_nodes)
    {
        // The branch lines need both a name and an id for the same index. When the two lists
        // differ in length the node is written with a count of 0, because the count must match the
        // number of lines that follow.
        const bool parallel = node.childNames.size() == node.childIds.size();
        const std::size_t count = parallel ? node.childIds.size() : 0;
        ok = ok && WriteLine(file, "\"" + node.name + "\" \"" + node.model + "\" " + std::to_string(count));
        for (std::size_t i = 0; ok && i < count; ++i)
        {
            char length[64];
            // The length is the parent's age minus the child's: ages 3 and 1 give "2.000000". The
            // buffer holds the longest finite float in %f form, 39 digits before the point.
            std::snprintf(length, sizeof(length), "%f", double(node.time - GetTime(node.childIds[i])));
            ok = WriteLine(file, std::string(length) + " \"" + node.childNames[i] + "\"");
        }
    }
    ok = ok && WriteLine(file, "\"end\"");
    // The branch lengths fix the ages only up to the youngest node's (a lone root's is its own): a youngest
    // age other than 0 follows the end line, which readers of the plain form never look past.
    const float youngest = GetYoungestTime();
    if (ok && youngest > 0)
    {
        char line[64];
        std::snprintf(line, sizeof(line), "%s %f", kYoungestAgeKey, double(youngest));
        ok = WriteLine(file, line);
    }
    return ok;
}

float CEvolutionaryTree::GetYoungestTime() const
{
    if (m_nodes.empty())
        return 0;
    // Starting from a real node rather than from 0 matters: with 0, a tree whose ages are all
    // positive would report 0.
    float youngest = m_nodes.front().time;
    for (const CNode& node : m_nodes)
        youngest = std::min(youngest, node.time);
    return youngest;
}

bool CEvolutionaryTree::ReadFile(Toolbox::CGenericFile& file)
{
    std::string error;
    return ReadFile(file, error);
}

// On failure the error is set and the note stays empty; on success the error is left untouched and
// the note may tell of a youngest age that was not taken.
bool CEvolutionaryTree::ReadFile(Toolbox::CGenericFile& file, std::string& error, std::string* note)
{
    if (note != nullptr)
        note->clear();
    std::string youngestNote;
    if (!file.Seek(0, Toolbox::CGenericFile::kSeekEnd))
    {
        error = "The tree file cannot be read.";
        return false;
    }
    const long size = file.Tell();
    std::vector<char> bytes(size > 0 ? std::size_t(size) : 0);
    if (size < 0 || !file.Seek(0, Toolbox::CGenericFile::kSeekSet) ||
        !file.ReadCharArray(bytes.data(), unsigned(bytes.size())))
    {
        error = "The tree file cannot be read.";
        return false;
    }
    const std::vector<CLine> lines = SplitLines(bytes);
    for (const CLine& line : lines)
    {
        if (line.text.size() > kMaxLineLength)
        {
            error = LineError(line.number, "is longer than 1023 characters");
            return false;
        }
    }
    std::size_t at = 0;
    // The version line is optional and its number is not checked. It cannot be confused with a
    // node line, which starts with a quote.
    if (!lines.empty() && lines[0].text.size() >= 7 && EqualNoCase(lines[0].text.substr(0, 7), "Version"))
        at = 1;

    std::vector<CNode> nodes;
    float youngest = 0;
    // Lengths and line numbers run parallel to the nodes and are indexed by node id in the linking
    // pass below.
    std::vector<std::vector<float>> lengths;
    std::vector<int> nodeLines;
    while (at < lines.size())
    {
        const CLine& line = lines[at++];
        CTokenReader reader(line.text);
        CNode node;
        if (!reader.ReadQuoted(node.name))
        {
            error = LineError(line.number, "has a name without its quotes");
            return false;
        }
        if (EqualNoCase(node.name, "end"))
        {
            // The index already points past the end line here. A file without an end line simply
            // runs out of lines and keeps a youngest age of 0.
            youngest = ReadYoungestAge(lines, at, youngestNote);
            break;
        }
        if (!reader.ReadQuoted(node.model))
        {
            error = LineError(line.number, "has a model file name without its quotes");
            return false;
        }
        const double count = reader.ReadNumber();
        // Bounding the count by the lines left makes both the conversion to int and the unchecked
        // reads below stay in range: with 10 lines and the fifth just read, at most 5 branches may
        // be announced.
        if (!(count >= 0) || count > double(lines.size() - at))
        {
            error = LineError(line.number, "announces more branch lines than the file holds");
            return false;
        }
        // The id is the node's position in the list; the linking pass relies on this to reach
        // nodes by id.
        node.id = int(nodes.size());
        std::vector<float> nodeLengths;
        for (int k = 0; k < int(count); ++k)
        {
            const CLine& edge = lines[at++];
            CTokenReader edgeReader(edge.text);
            const double length = edgeReader.ReadNumber();
            std::string child;
            if (!edgeReader.ReadQuoted(child))
            {
                error = LineError(edge.number, "has a child name without its quotes");
                return false;
            }
            // A length beyond what a float holds would make ages the file cannot write back.
            if (!std::isfinite(float(length)))
            {
                error = LineError(edge.number, "has a branch length too large to hold (at most about 3.4e38)");
                return false;
            }
            // A negative length is taken as 0, so a child never lies at a smaller depth than its
            // parent.
            nodeLengths.push_back(length < 0 ? 0.0f : float(length));
            node.childNames.push_back(child);
        }
        nodes.push_back(node);
        lengths.push_back(nodeLengths);
        nodeLines.push_back(line.number);
    }

    // Children are found through an index of the first node of each name (ignoring case).
    std::unordered_map<std::string, int> byName;
    for (const CNode& node : nodes)
        byName.emplace(Lowered(node.name), node.id);
    float greatest = 0;
    for (CNode& parent : nodes)
    {
        for (std::size_t k = 0; k < parent.childNames.size(); ++k)
        {
            // Of several nodes sharing a name the first is found, so a second branch to that name
            // meets a node that already has a parent and is refused.
            const auto found = byName.find(Lowered(parent.childNames[k]));
            const std::string where = "(branch " + std::to_string(k + 1) + " of \"" + parent.name + "\")";
            if (found == byName.end())
            {
                error = LineError(nodeLines[parent.id], "names a child that is no node " + where);
                return false;
            }
            CNode& child = nodes[found->second];
            // Children must come after their parent in the file. This rules out cycles and means a
            // parent's depth is final by the time its own children are reached.
            if (child.id <= parent.id || child.parent != -1)
            {
                error = LineError(nodeLines[parent.id],
                                  child.parent != -1 ? "names a child that already has a parent " + where
                                                     : "names a child listed before it " + where);
                return false;
            }
            child.parent = parent.id;
            // A parent at depth 1.5 with a branch of 2 puts the child at 3.5.
            child.depth = parent.depth + lengths[parent.id][k];
            // The sum with the youngest age is checked too, because the greatest depth plus that
            // age is what sets the ages at the end.
            if (!std::isfinite(child.depth) || !std::isfinite(child.depth + youngest))
            {
                error = LineError(nodeLines[parent.id], "gives branch lengths whose sum is too large to hold " + where);
                return false;
            }
            parent.childIds.push_back(child.id);
            greatest = std::max(greatest, child.depth);
        }
    }
    // Nothing below can refuse the file, so the old tree is given up here and not earlier.
    Clear();
    m_nodes = std::move(nodes);
    // Depths up to 3.5 and a youngest age of 1 give 4.5, the span from age 0 back to depth 0.
    SetTimesFromDepth(0, greatest + youngest);
    if (note != nullptr)
        *note = youngestNote;
    return true;
}
