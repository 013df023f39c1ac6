/*
 * Turns the landmarks of two panes into rows of text, and turns selected rows back into kinds and
 * indices on which the panes act. A handler that changes pairs or landmarks reads what it needs
 * from the selected rows, edits the panes, then calls UpdateLists, which replaces the three lists
 * and drops their selections. Row numbers that must survive are therefore saved before that call
 * and checked against the new lists after it. Flip and rotation describe pane A's primitive; pane
 * B is previewed without them. Either pane may be null, and handlers that need both test for that
 * first.
 */
#include "landmarks/CCorrespondenceDialogLogic.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CLandmarkPaneInterface.h"
#include "landmarks/CPrimitiveLabel.h"
#include "landmarks/TurnPatchPairingRound.h"

#include <cstdio>
#include <set>

namespace
{
using Label = CPrimitiveLabel;

// Auto Apply fits pane A's landmarks onto pane B through the pairs: it needs this many.
constexpr int kAutoApplyPairs = 4;

void AppendLabels(const std::set<int>& indices, int kind, std::vector<std::string>& rows)
{
    for (int index : indices)
        rows.push_back(Label::Format(kind, index));
}

// The row of the list whose text is exactly text, or -1.
int FindRow(const std::vector<std::string>& rows, const std::string& text)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == text)
            return static_cast<int>(i);
    return -1;
}

// Guards row numbers that come from the dialog or were saved before a rebuild: row 3 of a list
// that now has 3 rows becomes -1.
int RowOrNone(int row, const std::vector<std::string>& rows)
{
    return row >= 0 && row < static_cast<int>(rows.size()) ? row : -1;
}

std::string Format(const char* format, int a, int b)
{
    // Two indices of up to 11 characters each and the fixed text of the longest format stay well
    // below 64 characters, and snprintf would cut the text rather than overrun the buffer.
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}
} // namespace

std::string CCorrespondenceDialogLogic::CList::SelectedText() const
{
    return selection >= 0 && selection < static_cast<int>(rows.size()) ? rows[selection] : std::string();
}

std::vector<std::string> CCorrespondenceDialogLogic::FormatUnpairedRows(const CLandmarkData& landmarks)
{
    std::set<int> singles, curves, patches, flexible;
    landmarks.GetUnpairedPrimitives(singles, curves, patches, flexible);
    std::vector<std::string> rows;
    AppendLabels(singles, Label::kSinglePoint, rows);
    AppendLabels(curves, Label::kCurve, rows);
    AppendLabels(patches, Label::kPatch, rows);
    AppendLabels(flexible, Label::kFlexiblePatch, rows);
    return rows;
}

std::vector<std::string> CCorrespondenceDialogLogic::FormatPairRows(const CLandmarkData& landmarks,
                                                                    int& total)
{
    std::vector<COneWayCurveCorrespondence::CPairing> singles, flexible;
    std::vector<COneWayCurveCorrespondence::CCurvePairing> curves;
    std::vector<COneWayCurveCorrespondence::CPatchPairing> patches;
    landmarks.GetSinglePointPairs(singles);
    landmarks.GetCurvePairList(curves);
    landmarks.GetPatchPairList(patches);
    landmarks.GetFlexiblePatchPairList(flexible);
    std::vector<std::string> rows;
    for (const auto& pair : singles)
        rows.push_back(Format("As%d <--> Bs%d", pair.a + 1, pair.b + 1));
    for (const auto& pair : curves)
        rows.push_back(Format("Ac%d <--> Bc%d", pair.a + 1, pair.b + 1) + (pair.reversed ? '*' : ' '));
    // The mark is written even when it is a space, so that the rotation stays the last field when
    // read back: a = 2, b = 4, flipped, rotation 2 gives "Ap3 <--> Bp5*2".
    for (const auto& pair : patches)
        rows.push_back(Format("Ap%d <--> Bp%d", pair.a + 1, pair.b + 1) + (pair.flip ? '*' : ' ') +
                       std::to_string(pair.rotation));
    for (const auto& pair : flexible)
        rows.push_back(Format("Af%d <--> Bf%d", pair.a + 1, pair.b + 1));
    total = static_cast<int>(rows.size());
    return rows;
}

bool CCorrespondenceDialogLogic::ParsePairRow(const std::string& text, CPairRow& row)
{
    char kindA = 0, kindB = 0, flag = 0;
    int a = 0, b = 0, rotation = 0;
    // %c does not skip blanks, so a space used as mark is read as the flag. "Ap3 <--> Bp5*2" fills
    // all six fields, a curve row five and a single point row four, which is why the flag and
    // rotation are optional.
    const int fields =
        std::sscanf(text.c_str(), "A%c%d <--> B%c%d%c%d", &kindA, &a, &kindB, &b, &flag, &rotation);
    if (fields < 4)
        return false;
    // Rows count from 1 and indices from 0, so "As1" becomes a = 0. Nothing is written to row
    // before this point, which keeps it unchanged on failure.
    row.kindA = Label::KindOfLetter(kindA);
    row.a = a - 1;
    row.kindB = Label::KindOfLetter(kindB);
    row.b = b - 1;
    row.flag = fields >= 5 ? flag : 0;
    row.rotation = fields >= 6 ? rotation : 0;
    return true;
}

// The panes are held as plain pointers and are not owned: they must stay alive until another
// Attach replaces them.
void CCorrespondenceDialogLogic::Attach(CLandmarkPaneInterface* paneA, CLandmarkPaneInterface* paneB)
{
    m_paneA = paneA;
    m_paneB = paneB;
    UpdateLists();
}

void CCorrespondenceDialogLogic::Initialize()
{
    m_flipEnabled = false;
    m_rotationEnabled = false;
    m_unpairEnabled = false;
    m_pairEnabled = false;
    m_rotation = 0;
    UpdateLists();
}

void CCorrespondenceDialogLogic::UpdateLists()
{
    CLandmarkData* a = m_paneA ? m_paneA->GetPaneLandmarks() : nullptr;
    CLandmarkData* b = m_paneB ? m_paneB->GetPaneLandmarks() : nullptr;
    m_listA = CList{a ? FormatUnpairedRows(*a) : std::vector<std::string>(), -1};
    m_listB = CList{b ? FormatUnpairedRows(*b) : std::vector<std::string>(), -1};
    // Must follow the rebuilding of lists A and B, whose new rows it searches, and come before
    // m_pairEnabled is worked out from the selections it makes.
    SelectHighlightedRows();
    m_pairs = CList{};
    m_autoApplyEnabled = false;
    // -1 means that no pairs could be counted, which GetAutoApplyHint tells apart from a count of
    // 0.
    m_pairCount = -1;
    if (BothAttached() && a != nullptr)
    {
        m_pairs.rows = FormatPairRows(*a, m_pairCount);
        m_autoApplyEnabled = m_pairCount >= kAutoApplyPairs;
    }
    m_pairEnabled = m_listA.selection >= 0 && m_listB.selection >= 0;
    // The pair list has just been rebuilt without a selection, so there is no pair to remove.
    m_unpairEnabled = false;
}

std::string CCorrespondenceDialogLogic::GetAutoApplyHint() const
{
    if (m_autoApplyEnabled)
        return "Carries pane A's landmarks onto pane B's specimen through the pairs";
    const std::string pairs = "at least " + std::to_string(kAutoApplyPairs) + " pairs";
    if (m_pairCount < 0)
        return "Auto Apply needs a specimen in each of panes A and B, and " + pairs;
    // With one pair this reads "Auto Apply needs at least 4 pairs (1 pair now)".
    return "Auto Apply needs " + pairs + " (" + std::to_string(m_pairCount) +
           (m_pairCount == 1 ? " pair" : " pairs") + " now)";
}

void CCorrespondenceDialogLogic::SelectHighlightedRows()
{
    // A highlighted primitive that has no row (it is paired) selects nothing: rows match by exact label.
    if (m_paneA != nullptr)
    {
        bool flag = false;
        int rotation = 0;
        // An index below 0 means nothing of that kind is highlighted and leaves the selection
        // alone. The kinds are tried in turn, so if several were highlighted, the last one would
        // decide the selection.
        const auto select = [this](int kind, int index)
        {
            if (index >= 0)
                m_listA.selection = FindRow(m_listA.rows, Label::Format(kind, index));
        };
        select(Label::kSinglePoint, m_paneA->GetHighlightedSinglePoint());
        const int curve = m_paneA->GetHighlightedCurve(flag);
        select(Label::kCurve, curve);
        // Flip is taken over only from a primitive that is really highlighted; otherwise the
        // user's setting stays.
        if (curve >= 0)
            m_flip = flag;
        const int patch = m_paneA->GetHighlightedPatch(flag, rotation);
        select(Label::kPatch, patch);
        if (patch >= 0)
        {
            m_flip = flag;
            // The remainder of a negative number is negative in C++, so 4 is added before the
            // second remainder: -1 becomes 3, and 5 becomes 1.
            m_rotation = ((rotation % 4) + 4) % 4;
        }
        select(Label::kFlexiblePatch, m_paneA->GetHighlightedFlexiblePatch());
    }
    if (m_paneB != nullptr)
    {
        // These only receive what the pane's getters hand out. They are dropped, because Flip and
        // the spin follow pane A's primitive.
        bool flag = false;
        int rotation = 0;
        const auto select = [this](int kind, int index)
        {
            if (index >= 0)
                m_listB.selection = FindRow(m_listB.rows, Label::Format(kind, index));
        };
        select(Label::kSinglePoint, m_paneB->GetHighlightedSinglePoint());
        select(Label::kCurve, m_paneB->GetHighlightedCurve(flag));
        select(Label::kPatch, m_paneB->GetHighlightedPatch(flag, rotation));
        select(Label::kFlexiblePatch, m_paneB->GetHighlightedFlexiblePatch());
    }
}

bool CCorrespondenceDialogLogic::BothAttached() const
{
    return m_paneA != nullptr && m_paneB != nullptr;
}

// Reset and AutoApply dereference the panes, and Reset the active correspondences too, without
// further tests, so they must call this first.
bool CCorrespondenceDialogLogic::BothHaveCorrespondence() const
{
    if (!BothAttached())
        return false;
    CLandmarkData* a = m_paneA->GetPaneLandmarks();
    CLandmarkData* b = m_paneB->GetPaneLandmarks();
    return a != nullptr && b != nullptr && a->GetActiveCorrespondence() != nullptr &&
           b->GetActiveCorrespondence() != nullptr;
}

void CCorrespondenceDialogLogic::UpdatePairButtons()
{
    const std::string a = m_listA.SelectedText();
    const std::string b = m_listB.SelectedText();
    // The first letter of a row is its kind, so "s3" matches "s7" but "c1" does not match "p1".
    // The tests for empty text come first because a missing selection has no letter to read.
    const bool sameKind = !a.empty() && !b.empty() && a[0] == b[0];
    const int kind = sameKind ? Label::KindOfLetter(a[0]) : Label::kNone;
    m_flipEnabled = kind == Label::kCurve || kind == Label::kPatch;
    m_rotationEnabled = kind == Label::kPatch;
    m_pairEnabled = sameKind;
}

// Shows the selected A primitive as it would be paired, with the present Flip and rotation. It is
// run again whenever either setting changes, and does nothing if the row's text does not parse.
void CCorrespondenceDialogLogic::PreviewSelectionA()
{
    int kind = 0, index = -1;
    if (m_paneA == nullptr || !Label::Parse(m_listA.SelectedText(), kind, index))
        return;
    if (kind == Label::kSinglePoint)
        m_paneA->HighlightSinglePoint(index);
    else if (kind == Label::kCurve)
        m_paneA->HighlightCurve(index, m_flip);
    else if (kind == Label::kPatch)
        m_paneA->HighlightPatch(index, m_flip, m_rotation % 4);
    else if (kind == Label::kFlexiblePatch)
        m_paneA->HighlightFlexiblePatch(index);
    Repaint(m_paneA);
}

void CCorrespondenceDialogLogic::ShowSelectionB()
{
    int kind = 0, index = -1;
    if (m_paneB == nullptr || !Label::Parse(m_listB.SelectedText(), kind, index))
        return;
    // Set first and withdrawn in the last branch, so Delete stays enabled for the four known kinds
    // only.
    m_deleteEnabled = true;
    if (kind == Label::kSinglePoint)
        m_paneB->HighlightSinglePoint(index);
    else if (kind == Label::kCurve)
        m_paneB->HighlightCurve(index, false);
    else if (kind == Label::kPatch)
        m_paneB->HighlightPatch(index, false, 0);
    else if (kind == Label::kFlexiblePatch)
        m_paneB->HighlightFlexiblePatch(index);
    else
        m_deleteEnabled = false;
    Repaint(m_paneB);
    UpdatePairButtons();
}

void CCorrespondenceDialogLogic::ShowSelectedCorrespondence()
{
    CPairRow row;
    // Also reached from ClearPairSelection with the selection already at -1, where its only effect
    // is to disable the unpair button.
    if (m_pairs.selection < 0 || !ParsePairRow(m_pairs.SelectedText(), row))
    {
        m_unpairEnabled = false;
        return;
    }
    m_unpairEnabled = true;
    if (!BothAttached())
        return;
    // Flip and rotation are applied to A's primitive alone; B's is shown plain, so the panes show
    // how A's is turned to match it.
    const bool marked = row.flag == '*';
    switch (row.kindA)
    {
    case Label::kSinglePoint:
        m_paneA->HighlightSinglePoint(row.a);
        break;
    case Label::kCurve:
        m_paneA->HighlightCurve(row.a, marked);
        break;
    case Label::kPatch:
        m_paneA->HighlightPatch(row.a, marked, row.rotation);
        break;
    case Label::kFlexiblePatch:
        m_paneA->HighlightFlexiblePatch(row.a);
        break;
    }
    switch (row.kindB)
    {
    case Label::kSinglePoint:
        m_paneB->HighlightSinglePoint(row.b);
        break;
    case Label::kCurve:
        m_paneB->HighlightCurve(row.b, false);
        break;
    case Label::kPatch:
        m_paneB->HighlightPatch(row.b, false, 0);
        break;
    case Label::kFlexiblePatch:
        m_paneB->HighlightFlexiblePatch(row.b);
        break;
    }
    Repaint(m_paneA);
    Repaint(m_paneB);
}

void CCorrespondenceDialogLogic::ClearPairSelection()
{
    // Without a selected pair the highlights belong to the rows of lists A and B, so they must not
    // be cleared here.
    if (m_pairs.selection < 0)
        return;
    m_pairs.selection = -1;
    for (CLandmarkPaneInterface* pane : {m_paneA, m_paneB})
        if (pane != nullptr)
            pane->ClearHighlight();
    ShowSelectedCorrespondence();
    Repaint(m_paneA);
    Repaint(m_paneB);
}

void CCorrespondenceDialogLogic::SelectRowA(int row)
{
    m_listA.selection = RowOrNone(row, m_listA.rows);
    // Has to come before the preview: it clears the highlights of both panes when a pair was
    // selected, and would wipe out the new one.
    ClearPairSelection();
    // A newly selected primitive starts unflipped, while the rotation is carried over from the one
    // before.
    m_flip = false;
    PreviewSelectionA();
    UpdatePairButtons();
}

void CCorrespondenceDialogLogic::SelectRowB(int row)
{
    m_listB.selection = RowOrNone(row, m_listB.rows);
    ClearPairSelection();
    ShowSelectionB();
}

// A selected pair and selected unpaired rows exclude each other: this drops the selections in
// lists A and B, just as SelectRowA and SelectRowB drop the pair's.
void CCorrespondenceDialogLogic::SelectPairRow(int row)
{
    m_pairs.selection = RowOrNone(row, m_pairs.rows);
    if (m_listA.selection >= 0)
    {
        m_listA.selection = -1;
        m_flip = false;
        PreviewSelectionA();
        UpdatePairButtons();
    }
    if (m_listB.selection >= 0)
    {
        m_listB.selection = -1;
        ShowSelectionB();
    }
    ShowSelectedCorrespondence();
}

void CCorrespondenceDialogLogic::SetFlip(bool flip)
{
    m_flip = flip;
    PreviewSelectionA();
}

void CCorrespondenceDialogLogic::SetRotation(int position)
{
    // Lets the spin run round in both directions: position 4 gives 0 and position -1 gives 3.
    m_rotation = ((position % 4) + 4) % 4;
    PreviewSelectionA();
}

// Takes the rows as text rather than reading the selections, so that PairAll can pass rows that
// are not selected. Flip and rotation still come from the dialog's present state.
bool CCorrespondenceDialogLogic::PairRows(const std::string& rowA, const std::string& rowB)
{
    int kindA = 0, a = -1, kindB = 0, b = -1;
    if (!BothAttached() || !Label::Parse(rowA, kindA, a) || !Label::Parse(rowB, kindB, b) || kindA != kindB ||
        kindA == Label::kNone)
        return false;
    // Keeps a Flip or rotation left over from an earlier selection out of kinds that have none: a
    // single point pair gets false and 0.
    const bool flag = (kindA == Label::kCurve || kindA == Label::kPatch) && m_flip;
    const int rotation = kindA == Label::kPatch ? m_rotation % 4 : 0;
    // Flip and the spin orient A's patch like B's, as pane A previews it; pane B holds that pairing turned
    // round, so that each specimen's record turns its own patch.
    const int back = kindA == Label::kPatch ? TurnPatchPairingRound({a, b, flag, rotation}).rotation : 0;
    // Each pane names its own primitive first. Pairing "p3" of A with "p5" of B passes 2, 4 to
    // pane A and 4, 2 to pane B, and both calls are needed to keep the two records in step.
    m_paneA->PairPrimitives(kindA, a, b, flag, rotation);
    m_paneB->PairPrimitives(kindA, b, a, flag, back);
    return true;
}

void CCorrespondenceDialogLogic::Pair()
{
    if (m_listA.selection < 0 || m_listB.selection < 0)
        return;
    const int rowA = m_listA.selection;
    const int rowB = m_listB.selection;
    if (PairRows(m_listA.SelectedText(), m_listB.SelectedText()))
    {
        // Cleared before UpdateLists, which would otherwise look for rows of the primitives just
        // paired.
        m_paneA->ClearHighlight();
        m_paneB->ClearHighlight();
        Repaint(m_paneA);
        Repaint(m_paneB);
    }
    UpdateLists();
    UpdatePairButtons();
    // The paired rows are gone, so the same row numbers now hold the next unpaired primitives, and
    // repeated pairing walks down the lists. Both selections are set before SelectRowA because it
    // updates the buttons from both lists.
    m_listA.selection = RowOrNone(rowA, m_listA.rows);
    m_listB.selection = RowOrNone(rowB, m_listB.rows);
    SelectRowA(m_listA.selection);
    SelectRowB(m_listB.selection);
}

void CCorrespondenceDialogLogic::Unpair()
{
    CPairRow row;
    if (m_pairs.selection < 0 || !ParsePairRow(m_pairs.SelectedText(), row))
        return;
    // Saved because UpdateLists clears it. Selecting the same number afterwards lands on the pair
    // that moved up, or on none if the last row was removed.
    const int selected = m_pairs.selection;
    if (BothAttached() && row.kindA == row.kindB && row.kindA != Label::kNone)
    {
        m_paneA->UnpairPrimitives(row.kindA, row.a, row.b);
        m_paneB->UnpairPrimitives(row.kindA, row.b, row.a);
    }
    UpdateLists();
    UpdatePairButtons();
    SelectPairRow(selected);
}

void CCorrespondenceDialogLogic::PairAll()
{
    // Copies keep row k naming the same primitives throughout, even if the lists are rebuilt while
    // the pairing goes on.
    const std::vector<std::string> rowsA = m_listA.rows;
    const std::vector<std::string> rowsB = m_listB.rows;
    size_t k = 0;
    // The result is ignored on purpose of the skipping rule: rows of different kinds stay unpaired
    // and the loop moves on. The present Flip and rotation apply to all curves and patches paired
    // here.
    for (; k < rowsA.size() && k < rowsB.size(); ++k)
        PairRows(rowsA[k], rowsB[k]);
    for (CLandmarkPaneInterface* pane : {m_paneA, m_paneB})
        if (pane != nullptr)
        {
            pane->ClearHighlight();
            pane->RepaintPane();
        }
    UpdateLists();
    UpdatePairButtons();
    // k is the number of row pairs tried. With 3 rows in A and 5 in B it is 3; if all three were
    // paired, B's 2 remaining rows have no row 3 and nothing is selected.
    m_listA.selection = RowOrNone(static_cast<int>(k), m_listA.rows);
    m_listB.selection = RowOrNone(static_cast<int>(k), m_listB.rows);
    SelectRowA(m_listA.selection);
    SelectRowB(m_listB.selection);
}

void CCorrespondenceDialogLogic::Reset()
{
    if (!BothHaveCorrespondence())
        return;
    COneWayCurveCorrespondence& a = *m_paneA->GetPaneLandmarks()->GetActiveCorrespondence();
    COneWayCurveCorrespondence& b = *m_paneB->GetPaneLandmarks()->GetActiveCorrespondence();
    const std::string nameA = m_paneA->GetPaneModelName();
    const std::string nameB = m_paneB->GetPaneModelName();
    // The two records name the specimens in opposite order, each with its own specimen as A.
    a.SetNameA(nameA);
    a.SetNameB(nameB);
    b.SetNameA(nameB);
    b.SetNameB(nameA);
    for (COneWayCurveCorrespondence* c : {&a, &b})
    {
        // Removing the first pair moves the others down, so index 0 stays valid until the count
        // reaches 0.
        while (c->GetNumberOfSinglePointPairs() > 0)
            c->RemoveSinglePointPair(0);
        while (c->GetNumberOfCurvePairs() > 0)
            c->RemoveCurvePair(0);
        while (c->GetNumberOfPatchPairs() > 0)
            c->RemovePatchPair(0);
        while (c->GetNumberOfFlexiblePatchPairs() > 0)
            c->RemoveFlexiblePatchPair(0);
    }
    UpdateLists();
}

// The minimum of kAutoApplyPairs is not tested here; it is expressed only through
// m_autoApplyEnabled, which the caller has to respect.
void CCorrespondenceDialogLogic::AutoApply()
{
    if (!BothHaveCorrespondence())
        return;
    m_paneB->GetPaneLandmarks()->SetAtlasFromCorrespondence(*m_paneA->GetPaneLandmarks(),
                                                            m_paneA->GetPaneScale());
    Repaint(m_paneA);
    Repaint(m_paneB);
    UpdateLists();
}

void CCorrespondenceDialogLogic::Delete()
{
    int kind = 0, index = -1;
    if (m_listB.selection < 0 || m_paneB == nullptr || !Label::Parse(m_listB.SelectedText(), kind, index))
        return;
    const int row = m_listB.selection;
    if (kind != Label::kNone)
        m_paneB->DeletePrimitive(kind, index);
    // The pane's message refreshes the lists through the project view; refreshing here as well keeps the
    // dialog right when no view listens.
    UpdateLists();
    const int rows = static_cast<int>(m_listB.rows.size());
    // Deleting the last of 4 rows leaves 3, so row 3 gives way to row 2. With no rows left this
    // yields -1, which is no selection.
    m_listB.selection = row < rows ? row : rows - 1;
    ShowSelectionB();
}

// Touches the panes only: the selected rows, Flip and rotation stay as they are.
void CCorrespondenceDialogLogic::ClearHighlights()
{
    for (CLandmarkPaneInterface* pane : {m_paneA, m_paneB})
        if (pane != nullptr)
        {
            pane->ClearHighlight();
            pane->RepaintPane();
        }
}

// Accepts null, so handlers can repaint both panes without asking which are attached.
void CCorrespondenceDialogLogic::Repaint(CLandmarkPaneInterface* pane)
{
    if (pane != nullptr)
        pane->RepaintPane();
}
