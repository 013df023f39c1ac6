#include "project/FitSpecimenNames.h"

#include "project/CSpecimenSet.h"

#include "toolbox/CutUtf8.h"
#include "toolbox/EqualNoCase.h"

#include <algorithm>
#include <map>

namespace
{
std::string CutNote(const std::string& what, const std::string& name, const std::string& cut,
                    std::size_t maxBytes)
{
    return what + " \"" + name + "\" is longer than the " + std::to_string(maxBytes) +
           " bytes a project keeps of a name and was cut to \"" + cut + "\".";
}
} // namespace

bool FitSpecimenNames(CSpecimenSet& set, std::size_t maxBytes, std::vector<std::string>& notes,
                      std::string& error)
{
    std::vector<CSpecimenSet::CSpecimen> specimens;
    specimens.reserve(static_cast<std::size_t>(set.GetSpecimenCount()));
    std::vector<std::string> cutNotes;
    // The first full name seen for each cut name, ignoring case as the project's name lookups do.
    std::map<std::string, std::string> fullNames;
    for (int i = 0; i < set.GetSpecimenCount(); ++i)
    {
        specimens.push_back(set.GetSpecimen(i));
        const std::string& name = set.GetSpecimen(i).name;
        const std::string cut = CutUtf8(name, maxBytes);
        const auto [seen, added] = fullNames.emplace(ToLowerCase(cut), name);
        if (!added && !EqualNoCase(seen->second, name))
        {
            error = "The specimens \"" + seen->second + "\" and \"" + name + "\" are longer than the " +
                    std::to_string(maxBytes) +
                    " bytes a project keeps of a name, and both would be stored as \"" + cut +
                    "\". Shorten one of their names; nothing of the file was imported.";
            return false;
        }
        if (cut.size() == name.size())
            continue;
        cutNotes.push_back(CutNote("The specimen name", name, cut, maxBytes));
        specimens.back().name = cut;
    }
    const std::string title = CutUtf8(set.GetTitle(), maxBytes);
    if (title.size() != set.GetTitle().size())
        cutNotes.push_back(CutNote("The title", set.GetTitle(), title, maxBytes));
    set.SetSpecimens(specimens);
    set.SetTitle(title);
    notes.insert(notes.end(), cutNotes.begin(), cutNotes.end());
    return true;
}
