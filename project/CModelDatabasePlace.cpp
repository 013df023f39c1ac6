// Where the specimens of a point-set file go: a group for the file's title, and for each specimen an item
// that is a specimen (model or point set) or a new point set, never a group, document or tree.

#include "project/CModelDatabase.h"

#include "project/CSpecimenSet.h"
#include "project/KeptApartName.h"

#include "toolbox/EqualNoCase.h"

#include <set>

namespace
{

// "a group", "a document", ... for the notes.
std::string KindOf(int type)
{
    switch (type)
    {
    case CModelDatabase::kTypeModel:
        return "a model";
    case CModelDatabase::kTypePoints:
        return "a point set";
    case CModelDatabase::kTypeGroup:
        return "a group";
    case CModelDatabase::kTypeTree:
        return "a tree";
    default:
        return "a document";
    }
}

bool IsSpecimenType(int type)
{
    return type == CModelDatabase::kTypeModel || type == CModelDatabase::kTypePoints;
}

} // namespace

// Changes nothing in the project: the caller gets either the id of an existing item in target or,
// in groupName, a group it still has to make. The set itself may come back with renamed specimens,
// so ImportPoints restores its copy of the set before it places the file a second time.
CModelDatabase::CPointSetPlace CModelDatabase::PlacePointSet(CSpecimenSet& set, int parent,
                                                             const std::string& fileName) const
{
    CPointSetPlace place;
    // A candidate name is refused only for an item, a specimen of the file or the group to be
    // made, so the limit grows with both counts.
    const std::size_t attempts = m_items.size() + static_cast<std::size_t>(set.GetSpecimenCount());
    // kTypeHole stands for a name that is still free.
    const auto typeOf = [this](const std::string& name, int under)
    {
        const int id = FindNamedItem(name, under, false);
        return id != 0 ? GetItem(id).GetType() : kTypeHole;
    };
    place.target = parent;
    if (const std::string& title = set.GetTitle(); !title.empty())
    {
        std::string name = title;
        if (const int type = typeOf(title, parent); type != kTypeHole && type != kTypeGroup)
        {
            // A candidate naming an existing group is accepted too, so a file imported again can
            // land in the group made for it before.
            name = KeptApartName(title, kNameFieldSize - 1, attempts,
                                 [&](const std::string& candidate)
                                 {
                                     const int found = typeOf(candidate, parent);
                                     return found == kTypeHole || found == kTypeGroup;
                                 });
            place.notes.push_back(
                "The title \"" + title + "\" of " + fileName + " is the name of " + KindOf(type) +
                " in the project, so the file's specimens went into the group \"" + name + "\".");
        }
        // By now the name belongs to a group or to nothing, so 0 means the group has yet to be
        // made.
        place.target = FindNamedItem(name, parent, false);
        if (place.target == 0)
            place.groupName = name;
    }
    // Without a group yet, names are looked up under parent, where ImportPoints also stores the
    // specimens if none is new.
    const int under = place.target != 0 ? place.target : parent;
    // Names the file's specimens carry, so that a name made here takes none of them.
    std::set<std::string> taken;
    for (int i = 0; i < set.GetSpecimenCount(); ++i)
        taken.insert(ToLowerCase(set.GetSpecimen(i).name));
    const auto usable = [&](const std::string& name)
    {
        // The group to be made is not in the project yet, so typeOf would call its name free.
        if (EqualNoCase(name, place.groupName))
            return false;
        const int type = typeOf(name, under);
        return type == kTypeHole || IsSpecimenType(type);
    };
    std::vector<CSpecimenSet::CSpecimen> specimens;
    bool renamed = false;
    for (int i = 0; i < set.GetSpecimenCount(); ++i)
    {
        specimens.push_back(set.GetSpecimen(i));
        const std::string name = specimens.back().name;
        if (usable(name))
            continue;
        // The planned group is tested first, as typeOf would give kTypeHole and the note would say
        // "a document".
        const int type = EqualNoCase(name, place.groupName) ? kTypeGroup : typeOf(name, under);
        const std::string kept =
            KeptApartName(name, kNameFieldSize - 1, attempts,
                          [&](const std::string& candidate)
                          { return usable(candidate) && taken.count(ToLowerCase(candidate)) == 0; });
        // Keeps a later specimen of this file from being given the same new name.
        taken.insert(ToLowerCase(kept));
        specimens.back().name = kept;
        renamed = true;
        place.notes.push_back("The project has " + KindOf(type) + " named \"" + name +
                              "\", so the specimen \"" + name + "\" of " + fileName + " was imported as \"" +
                              kept + "\".");
    }
    if (renamed)
        set.SetSpecimens(specimens);
    return place;
}
