#pragma once

#include <string>

// What pane C shows, one thing at a time: the morph of the pair in panes A and B at a slider place, a
// single result handed to it (a reflected specimen, a species average, a plug-in result, a
// retrodeformation), or the shape of an evolutionary tree being played. Each showing replaces the one
// before. It decides when a morph request has to compute and writes the pane's caption.
class CPaneCContent
{
public:
    enum class EKind
    {
        Nothing,
        Morph,
        Result,
        Tree
    };

    // True when a morph at t has to be computed: unless the morph at t is shown and the pair has not
    // changed since (MarkPairChanged). With catchUp, only a shown morph is brought to t: a result or a
    // tree shape stays.
    bool NeedsMorph(float t, bool catchUp) const;
    // The place t is taken (even without a morph: neither pane holds a specimen, or the morph was
    // refused); the pair counts as seen. The kind stays.
    void TakeMorphPlace(float t);
    // The morph at the place taken is shown.
    void ShowMorph() { m_kind = EKind::Morph; }
    // A result is shown; the next morph request at any place computes. caption names it ("" gives
    // "Result": a result is never captioned as the morph of A and B); note says why it draws nothing
    // (DescribeResultInPane) and what else the user must know of it, "" when there is nothing to say.
    // source: the project item the result is a copy of, its primitives at the same indices (a reflected
    // specimen), so that storing the result can pair it as that item is; 0 for none. name: the name a
    // stored copy of the result takes (a retrodeformed specimen's, after its source and method); "" for
    // the default.
    void ShowResult(const std::string& caption = "", const std::string& note = "", int source = 0,
                    const std::string& name = "")
    {
        m_kind = EKind::Result;
        m_resultCaption = caption;
        m_resultNote = note;
        m_resultSource = source;
        m_resultName = name;
    }
    // The tree's shape is shown; place names where on the tree it is ("" before the first shape); note
    // says what the user must know while no shape is shown ("" when nothing).
    void ShowTree(const std::string& place, const std::string& note = "");
    // The tree is gone: nothing of it is shown any more.
    void EndTree();
    // The pair's landmarks or pairs changed: the next morph request computes, even at the same place.
    void MarkPairChanged() { m_pairChanged = true; }
    // Nothing shown, no place (-1) and the pair unseen.
    void Clear();

    EKind GetKind() const { return m_kind; }
    // The last place taken (-1 before any).
    float GetMorphPlace() const { return m_place; }
    bool IsPairChanged() const { return m_pairChanged; }
    // The caption: the tree's place while a tree shape is shown; a result's name (or "Result") while it is
    // shown; "Overlay" when the pair is shown unaligned (noAlignment); otherwise the morph's share of A and B
    // with their bending energies.
    std::string GetCaption(bool noAlignment, float redEnergy, float blueEnergy) const;
    // The note of the result or tree shown, while it is shown; "" otherwise.
    const std::string& GetNote() const;
    // The item the result shown is a copy of (ShowResult), while it is shown; 0 otherwise.
    int GetResultSource() const { return m_kind == EKind::Result ? m_resultSource : 0; }
    // The name a stored copy of the result shown takes (ShowResult); "" for the default or when no result
    // is shown.
    std::string GetResultName() const { return m_kind == EKind::Result ? m_resultName : std::string(); }

private:
    EKind m_kind = EKind::Nothing;
    float m_place = -1.0f;
    bool m_pairChanged = false;
    std::string m_treePlace;
    std::string m_treeNote;
    std::string m_resultCaption;
    std::string m_resultNote;
    int m_resultSource = 0;
    std::string m_resultName;
};

// "%3d% Red [%1.2f] + %3d% Blue [%1.2f]" for the morph at t (below 0 counts as 0, above 1 as 1): the
// two shares are whole percentages that add up to 100, and an energy that rounds to zero shows as 0.00,
// never -0.00.
std::string FormatMorphCaption(float t, float redEnergy, float blueEnergy);

// Where an evolutionary tree's shape is: "Tree: <from> to <to>, <p>% (<time> Mya)" for the place at
// position (0 at from, 1 at to) on the edge between the named nodes, time interpolated between their
// times (millions of years ago).
std::string FormatTreePlace(const std::string& from, const std::string& to, float position, float fromTime,
                            float toTime);
