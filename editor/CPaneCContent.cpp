/*
 * Keeps track of what the pane shows, decides whether a morph has to be computed again, and words
 * the caption and note to match. The kind of content selects which of the stored texts applies,
 * and the morph's place is remembered so that an unchanged position needs no new work.
 */
#include "editor/CPaneCContent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// value to two decimals, with a value that rounds to zero written as 0.00.
double TwoDecimals(float value)
{
    const double rounded = std::round(double(value) * 100.0) / 100.0;
    // Rounding -0.004 gives -0.0, which would print as -0.00; it equals 0.0, so the plain zero is
    // returned instead.
    return rounded == 0.0 ? 0.0 : rounded;
}
} // namespace

bool CPaneCContent::NeedsMorph(float t, bool catchUp) const
{
    // Catching up only refreshes a morph already on show. With a tree shown and t unchanged, it
    // answers false, while the ordinary request answers true.
    if (catchUp)
        return m_kind == EKind::Morph && (t != m_place || m_pairChanged);
    return m_kind != EKind::Morph || t != m_place || m_pairChanged;
}

void CPaneCContent::TakeMorphPlace(float t)
{
    m_place = t;
    m_pairChanged = false;
}

void CPaneCContent::ShowTree(const std::string& place, const std::string& note)
{
    m_kind = EKind::Tree;
    m_treePlace = place;
    m_treeNote = note;
}

void CPaneCContent::EndTree()
{
    if (m_kind == EKind::Tree)
        m_kind = EKind::Nothing;
    m_treePlace.clear();
    m_treeNote.clear();
}

void CPaneCContent::Clear()
{
    m_kind = EKind::Nothing;
    // Lies outside the 0 to 1 range of positions, so the next position in that range differs from
    // it.
    m_place = -1.0f;
    m_pairChanged = false;
    m_treePlace.clear();
}

std::string CPaneCContent::GetCaption(bool noAlignment, float redEnergy, float blueEnergy) const
{
    if (m_kind == EKind::Tree)
        return m_treePlace.empty() ? std::string("Tree") : m_treePlace;
    if (m_kind == EKind::Result)
        return m_resultCaption.empty() ? std::string("Result") : m_resultCaption;
    if (noAlignment)
        return "Overlay";
    return FormatMorphCaption(m_place, redEnergy, blueEnergy);
}

const std::string& CPaneCContent::GetNote() const
{
    // Static, because the method returns a reference that must outlive the call.
    static const std::string none;
    if (m_kind == EKind::Tree)
        return m_treeNote;
    return m_kind == EKind::Result ? m_resultNote : none;
}

std::string FormatMorphCaption(float t, float redEnergy, float blueEnergy)
{
    // Red is taken as 100 - blue, so the two add up to 100 after rounding: t = 0.256 gives 26 blue
    // and 74 red.
    const int blue = int(std::lround(std::clamp(double(t), 0.0, 1.0) * 100.0));
    char text[96];
    std::snprintf(text, sizeof text, "%3d%% Red [%1.2f] + %3d%% Blue [%1.2f]", 100 - blue,
                  TwoDecimals(redEnergy), blue, TwoDecimals(blueEnergy));
    return text;
}

std::string FormatTreePlace(const std::string& from, const std::string& to, float position, float fromTime,
                            float toTime)
{
    const double p = std::clamp(double(position), 0.0, 1.0);
    // Position 0.25 between the times 8 and 4 gives 8 + 0.25 * (4 - 8) = 7, written as ", 25%
    // (7.00 Mya)".
    const double time = double(fromTime) + p * (double(toTime) - double(fromTime));
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, ", %d%% (%.2f Mya)", int(std::lround(p * 100.0)),
                  TwoDecimals(float(time)));
    return "Tree: " + from + " to " + to + numbers;
}
