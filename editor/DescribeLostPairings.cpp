/*
 * Writes one paragraph for each lost pairing, in list order and without merging repeats, and ends
 * each with a blank line so that further text can follow straight after it.
 */
#include "editor/DescribeLostPairings.h"

std::string DescribeLostPairings(const std::string& pane, const std::string& specimen,
                                 const std::string& task, const std::vector<CLostPairing>& lost)
{
    std::string text;
    for (const CLostPairing& pair : lost)
        text += "The pairing of " + pair.label + " of \"" + specimen + "\" with " + pair.partnerLabel +
                " of \"" + pair.partner + "\", held in pane " + pane + ", was dropped: No to pane " + pane +
                "'s question took the landmarks " + task +
                " stored, which do not hold it. Pair the two again in Edit > Correspondences... if they mark "
                "one feature.\r\n\r\n";
    return text;
}
