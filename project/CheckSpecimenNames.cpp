/*
 * Tests the names of an imported set before it is stored: the specimens first, then the title,
 * which is cut before it is tested, so that the check sees the text that would be kept.
 */
#include "project/CheckSpecimenNames.h"

#include "project/CSpecimenSet.h"
#include "project/WhyNameCannotBeStored.h"

#include "toolbox/CutUtf8.h"

std::string CheckSpecimenNames(CSpecimenSet& set, const std::string& file, std::vector<std::string>& notes)
{
    // Stops at the first refused name, with set and notes still untouched; rows are numbered from
    // 1.
    for (int i = 0; i < set.GetSpecimenCount(); ++i)
        if (const std::string why = WhyNameCannotBeStored(set.GetSpecimen(i).name); !why.empty())
            return file + ": specimen " + std::to_string(i + 1) + ": " + why +
                   ". Correct its label (or the file's name) and import the file again.";
    if (set.GetTitle().empty())
        return {};
    const std::string title = CutUtf8(set.GetTitle(), kMaxNameBytes);
    if (const std::string why = WhyNameCannotBeStored(title); !why.empty())
        return file + ": the title: " + why + ". Correct the title in the file and import it again.";
    // Must come before SetTitle, as it needs the uncut title.
    if (title.size() != set.GetTitle().size())
        notes.push_back("The title \"" + set.GetTitle() + "\" is longer than the " +
                        std::to_string(kMaxNameBytes) + " bytes a project keeps of a name and was cut to \"" +
                        title + "\".");
    set.SetTitle(title);
    return {};
}
