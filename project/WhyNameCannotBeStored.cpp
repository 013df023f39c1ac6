/*
 * Tests encoding, then length in bytes, then what can be displayed, and the first failure gives
 * the clause. The later tests thus quote text already known to be UTF-8.
 */
#include "project/WhyNameCannotBeStored.h"

#include "project/CModelDatabase.h"
#include "project/WhyNameCannotBeShown.h"

#include "toolbox/ValidUtf8.h"

// With 99 bytes the field must be 100; changing one constant alone stops the build.
static_assert(kMaxNameBytes + 1 == CModelDatabase::kNameFieldSize, "the name field ends in a zero byte");

std::string WhyNameCannotBeStored(const std::string& name)
{
    if (!IsValidUtf8(name))
        return "the name \"" + ValidUtf8(name) +
               "\" is not UTF-8 text (its marks stand for bytes of another encoding)";
    if (name.size() > kMaxNameBytes)
        return "the name \"" + name + "\" is " + std::to_string(name.size()) +
               " bytes long, and a project holds names of at most " + std::to_string(kMaxNameBytes) +
               " bytes (a letter with an accent takes 2)";
    return WhyNameCannotBeShown(name);
}
