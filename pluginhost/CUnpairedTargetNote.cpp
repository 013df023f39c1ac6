/*
 * Turns the parts collected for one target into the line that tells the user which of its
 * landmarks the plug-in did not receive, why, and what to do about them. The local helpers word
 * one clause each; Describe chooses among them, joins the clauses and puts the target's name in
 * front. NotePairedInPane can come first: it records which labels a pane has paired since, and
 * Describe then moves those from the advice to pair them to the advice to run again. Neither
 * method changes toPair or landedNear, so Describe gives a valid line before and after that call.
 */
#include "pluginhost/CUnpairedTargetNote.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveLabel.h"
#include "pluginhost/PairsWithTemplate.h"
#include "project/ListNames.h"

#include <algorithm>
#include <cstdio>

namespace
{
std::string EdgeLengths(float value)
{
    // Below 0.0001 the %.2g format would switch to an exponent such as 5e-05; this branch keeps
    // that out of the text. Otherwise two significant digits remain: 0.4567 becomes "0.46".
    if (value < 0.001f)
        return "less than 0.001 edge lengths";
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", static_cast<double>(value));
    return std::string(text) + " edge lengths";
}

std::string Joined(const std::vector<std::string>& labels)
{
    std::string text;
    // The first label is tested before the last, so a single label gets no " and ": {s1} gives
    // "s1", {s1, s4, c2} gives "s1, s4 and c2".
    for (std::size_t i = 0; i < labels.size(); ++i)
        text += (i == 0 ? "" : i + 1 == labels.size() ? " and " : ", ") + labels[i];
    return text;
}

bool Contains(const std::vector<std::string>& labels, const std::string& label)
{
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// "landmark s4" or "landmarks s4 and c2" with "took no part (" and the reason.
std::string TookNoPart(const std::vector<std::string>& labels, const std::string& why)
{
    // Any count but one takes the plural, so an empty list would read "landmarks  took no part";
    // Describe therefore calls the clause helpers only with labels to name.
    return std::string("landmark") + (labels.size() == 1 ? " " : "s ") + Joined(labels) + " took no part (" +
           why + ")";
}

// The clause on the unpaired primitives labels: with the advice to pair them, or (advised false: a landing
// gives each its advice) without.
std::string DescribeUnpaired(const std::vector<std::string>& labels, bool advised)
{
    const std::string them = labels.size() == 1 ? "it" : "them";
    return TookNoPart(
        labels,
        "not paired with the template" +
            (advised ? ": pair " + them + " in Edit > Correspondences for the plug-in to receive " + them
                     : ""));
}

// The clause on the primitives a kept pane paired with the template after the plug-in received the
// landmarks: pairing them again is not what they need, a new run is.
std::string DescribePairedLater(const std::vector<std::string>& labels, const std::string& pane)
{
    return TookNoPart(labels, "paired with the template in pane " + pane +
                                  " only after the plug-in received the landmarks: a new run would use " +
                                  (labels.size() == 1 ? "it" : "them"));
}

std::string DescribeDropped(const std::vector<std::string>& dropped, const std::vector<std::string>& lacking)
{
    const bool one = dropped.size() == 1;
    const std::string others = ListNames(lacking, 5);
    return TookNoPart(dropped, std::string(one ? "its partner" : "their partners") + " in the template " +
                                   (one ? "is" : "are") + " not paired in " + others +
                                   ", and with several targets the plug-in receives only what every target "
                                   "has paired: pair " +
                                   (one ? "it" : "them") + " in " + others + " too, or run without " +
                                   others);
}

// The sentence on one landing; pane: the pane that paired the target's own primitive with the template
// since ("" when none did).
std::string DescribeLanding(const CUnpairedTargetNote::CLanding& landing, const std::string& pane)
{
    const std::string& landmark = landing.landmark;
    const std::string& own = landing.own;
    const std::string line = "; the template's " + landmark + " was placed " + EdgeLengths(landing.edges) +
                             " from the target's own " + own;
    // The copy of a single point is called "point", because its label is the template's and the
    // target may number its own points differently.
    const std::string transferred = landing.single ? "point" : landmark;
    if (!pane.empty())
        return line + ", which pane " + pane + " paired with the template after the plug-in received the " +
               (landing.sameKind
                    ? "landmarks: if they mark one feature, delete the transferred " + transferred
                    : "landmarks: if " + landmark + " marks a point of " + own + ", delete one of them");
    // The order of the advice matters: the transferred copy already holds the pairing with the
    // template's landmark, so it has to go before the target's own primitive can take its place.
    if (landing.sameKind)
        return line + ", which is not paired: if they mark one feature, delete the transferred " +
               transferred + " (it is paired with the template's " + landmark + ") and then pair " + own +
               " with the template's " + landmark + " in Edit > Correspondences";
    // Primitives of different kinds, say s4 on curve c2, cannot be paired with each other, so the
    // only choice offered is which one to delete.
    return line + ", which is not paired: if " + landmark + " marks a point of " + own +
           ", delete one of them";
}
} // namespace

void CUnpairedTargetNote::NotePairedInPane(const CLandmarkData& atlas, const CLandmarkData& kept,
                                           const std::string& paneName)
{
    const CTemplatePairs pairs = PairsWithTemplate(atlas, kept, nullptr);
    // Starting afresh lets a later call for another pane replace the earlier result instead of
    // adding to it.
    pairedInPane.clear();
    pane = paneName;
    for (const std::vector<std::string>* labels : {&toPair, &landedNear})
        for (const std::string& label : *labels)
        {
            int kind = CPrimitiveLabel::kNone, index = -1;
            // The tests run left to right: index is used only after a successful parse, and the
            // kind range keeps the subscript inside pairs, whose slot 0 holds single points. The
            // pairs are keyed by the target's own index, which is what the label names.
            if (CPrimitiveLabel::Parse(label, kind, index) && kind >= CPrimitiveLabel::kSinglePoint &&
                kind <= CPrimitiveLabel::kPatch &&
                pairs[static_cast<std::size_t>(kind - CPrimitiveLabel::kSinglePoint)].count(index) > 0)
                pairedInPane.push_back(label);
        }
}

std::string CUnpairedTargetNote::Describe() const
{
    // Filters at the time of the call, so the stored lists stay whole. With toPair {s4, c2} and
    // pairedInPane {s4}, the first clause names c2 and the paired-later clause names s4.
    auto stillUnpaired = [this](const std::vector<std::string>& labels)
    {
        std::vector<std::string> left;
        std::copy_if(labels.begin(), labels.end(), std::back_inserter(left),
                     [this](const std::string& label) { return !Contains(pairedInPane, label); });
        return left;
    };
    std::vector<std::string> parts;
    if (const auto left = stillUnpaired(toPair); !left.empty())
        parts.push_back(DescribeUnpaired(left, true));
    if (!dropped.empty())
        parts.push_back(DescribeDropped(dropped, lacking));
    if (!pairedInPane.empty())
        parts.push_back(DescribePairedLater(pairedInPane, pane));
    // Those near a landing last, just before the landings that advise them.
    if (const auto left = stillUnpaired(landedNear); !left.empty())
        parts.push_back(DescribeUnpaired(left, false));
    std::string line;
    for (const std::string& part : parts)
        line += (line.empty() ? "" : "; ") + part;
    // Each landing text begins with "; " and so needs a clause before it. There is one as long as
    // landing.own is also in landedNear: it is then named either as unpaired or as paired later.
    // The pane name is passed only for the latter and selects the wording.
    for (const CLanding& landing : landings)
        line += DescribeLanding(landing, Contains(pairedInPane, landing.own) ? pane : std::string());
    // Last: the target's flexible patches, which no pairing brings to the plug-in.
    if (!flexiblePatches.empty())
        line += (line.empty() ? "" : "; ") +
                TookNoPart(flexiblePatches, "the plug-in receives a target's flexible patches neither as "
                                            "control points nor to compare: " +
                                                std::string(flexiblePatches.size() == 1 ? "its" : "their") +
                                                " points stay as they were");
    // An empty result tells the caller that the note can be dropped, so the name alone is never
    // returned.
    return line.empty() ? "" : "\"" + name + "\": " + line + ".";
}
