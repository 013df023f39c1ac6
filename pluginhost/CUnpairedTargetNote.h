#pragma once

#include <string>
#include <vector>

class CLandmarkData;

// What the closing words say of one target's landmarks the plug-in did not receive (found by
// FindUnpairedTargetLandmarks), kept as parts so that a pane's landmarks kept over the write-back can
// change the advice for the primitives they pair with the template (NotePairedInPane).
struct CUnpairedTargetNote
{
    // A transferred landmark that landed near a primitive the target holds unpaired: their labels, the
    // distance in template edge lengths, and whether both are of one kind.
    struct CLanding
    {
        std::string landmark, own;
        float edges = 0;
        bool sameKind = false, single = false;
    };

    int itemId = 0;
    std::string name;
    // Unpaired primitives ("s4", "c2") advised to be paired in Edit > Correspondences.
    std::vector<std::string> toPair;
    // Paired primitives the plug-in did not receive because the targets lacking counts their partners.
    std::vector<std::string> dropped, lacking;
    // Unpaired primitives a landing advises (delete the copy, then pair).
    std::vector<std::string> landedNear;
    std::vector<CLanding> landings;
    // The target's complete flexible patches, which the plug-in receives neither as control points nor to
    // compare.
    std::vector<std::string> flexiblePatches;
    // Of toPair and landedNear, those pane pairedInPane's kept landmarks pair with the template: paired
    // after the plug-in received the landmarks, so only a new run would use them.
    std::vector<std::string> pairedInPane;
    std::string pane;

    // Notes that the landmarks of pane (kept over the write-back, as they are held now) pair primitives the
    // note names as unpaired with the template's, atlas the template's landmarks as the project holds them.
    void NotePairedInPane(const CLandmarkData& atlas, const CLandmarkData& kept, const std::string& pane);
    // The target's line: "\"t9\": landmark s2 took no part (...)."; "" when there is nothing to say.
    std::string Describe() const;
};
