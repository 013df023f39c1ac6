/*
 * Gives each row whose label an earlier row holds a name of its own, and reports all of them in
 * one note. A first pass copies the specimens and gathers their names in lower case; a second
 * takes the rows in order, gets a free name from KeptApartName and looks for an identical earlier
 * row. The set is written back only if some row was renamed.
 */
#include "project/KeepRepeatedLabelsApart.h"

#include "project/CSpecimenSet.h"
#include "project/DescribePointSetImport.h"
#include "project/KeptApartName.h"
#include "project/ListNames.h"

#include "toolbox/EqualNoCase.h"

#include <algorithm>
#include <map>
#include <set>

namespace
{

// The most repeated labels the first sentence names; it counts the others.
constexpr std::size_t kMaxLabelsNamed = 5;

// Coordinates must be exactly equal, without tolerance. A landmark missing in both sets counts as
// equal whatever its coordinates, one missing in a single set as different.
bool SameValues(const CSimplePointSet& a, const CSimplePointSet& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (int i = 0; i < a.GetCount(); ++i)
    {
        if (a.IsMissing(i) != b.IsMissing(i))
            return false;
        if (a.IsMissing(i))
            continue;
        const Toolbox::CPoint<float>& p = *a.GetPoint(i);
        const Toolbox::CPoint<float>& q = *b.GetPoint(i);
        if (p.x != q.x || p.y != q.y || p.z != q.z)
            return false;
    }
    return true;
}

std::string DescribeRepeats(const std::vector<std::string>& labels, const std::vector<std::string>& lines)
{
    std::string text = (labels.size() == 1 ? "The label " : "The labels ") +
                       ListNames(labels, kMaxLabelsNamed) + (labels.size() == 1 ? " is" : " are each") +
                       " held by more than one row. Every row was kept as a specimen of its own; a repeated "
                       "label was given a number:";
    // Rows past kMaxSpecimenLines are only counted, which bounds the length of the message.
    for (std::size_t i = 0; i < lines.size() && i < kMaxSpecimenLines; ++i)
        text += "\n" + lines[i];
    if (lines.size() > kMaxSpecimenLines)
        text += "\n... and " + std::to_string(lines.size() - kMaxSpecimenLines) + " more rows.";
    return text;
}

} // namespace

void KeepRepeatedLabelsApart(CSpecimenSet& set, std::size_t maxBytes, std::vector<std::string>& notes)
{
    std::vector<CSpecimenSet::CSpecimen> specimens;
    std::vector<std::string> written; // each row's label as the file gives it
    // Holds the names of all rows before any is renamed, so a new name cannot clash with a later
    // row. For rows "a", "a", "a (2)" the second becomes "a (3)" and the third keeps its name.
    std::set<std::string> taken;
    for (int i = 0; i < set.GetSpecimenCount(); ++i)
    {
        specimens.push_back(set.GetSpecimen(i));
        written.push_back(specimens.back().name);
        taken.insert(ToLowerCase(specimens.back().name));
    }
    // The rows seen so far of each label.
    std::map<std::string, std::vector<std::size_t>> rowsOf;
    std::vector<std::string> labels;
    std::vector<std::string> lines;
    for (std::size_t row = 0; row < specimens.size(); ++row)
    {
        CSpecimenSet::CSpecimen& specimen = specimens[row];
        // The name is still the one in the file here, since a row is renamed only in its own turn.
        std::vector<std::size_t>& earlier = rowsOf[ToLowerCase(specimen.name)];
        earlier.push_back(row);
        if (earlier.size() == 1)
            continue;
        // A label is listed once, at its second row, in the spelling of its first.
        if (earlier.size() == 2)
            labels.push_back(written[earlier.front()]);
        const std::string& label = written[row];
        // The number of rows is enough as a bound: taken never holds more names than there are
        // rows, and one more number than that is tried, so one is free.
        specimen.name =
            KeptApartName(label, maxBytes, specimens.size(),
                          [&](const std::string& name) { return taken.count(ToLowerCase(name)) == 0; });
        taken.insert(ToLowerCase(specimen.name));
        std::string line = "Row " + std::to_string(row + 1) + " (\"" + label + "\") was imported as \"" +
                           specimen.name + "\".";
        // Rows "A" and "a" count as the same label for renaming, but an exact repeat needs the
        // same spelling too. The first match ends the search, so the line names the earliest such
        // row.
        for (std::size_t other : earlier)
        {
            if (other != row && written[other] == label &&
                SameValues(specimens[other].points, specimen.points))
            {
                line += " It repeats row " + std::to_string(other + 1) +
                        " exactly, label and values: you may delete it.";
                break;
            }
        }
        lines.push_back(line);
    }
    if (lines.empty())
        return;
    set.SetSpecimens(specimens);
    notes.push_back(DescribeRepeats(labels, lines));
}
