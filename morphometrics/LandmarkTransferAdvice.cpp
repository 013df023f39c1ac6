/*
 * Builds one sentence by plain concatenation: several picks the pronoun once for all its places,
 * and again becomes the last clause, so it must read on after "then" and bring no full stop.
 */
#include "morphometrics/LandmarkTransferAdvice.h"

std::string AdviseLandmarkTransfer(const std::string& atlas, const std::string& again, bool several)
{
    const std::string them = several ? "them" : "it";
    return "Give " + them + " the landmarks of the atlas \"" + atlas +
           "\" with Landmark Transfer, which places them and pairs " + them + " with the atlas: select \"" +
           atlas + "\" and " + them +
           " in the project tree, choose Custom Plugins > TessorelTransfer > Landmark Transfer (type 4, "
           "landmark "
           "primitive control points and mesh) and keep \"" +
           atlas + "\" as the Template (atlas); then " + again + ".";
}
