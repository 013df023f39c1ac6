/*
 * Holds the dialog's choices as plain values and derives the list, highlights and OK state from
 * them. Refresh copies the panes and picks one, and both it and ChoosePane rebuild the list
 * through ListDimensions, which resets the selection state that SelectItems later fills.
 */
#include "morphometrics/CRetroPairsDialogState.h"

#include "landmarks/CLandmarkData.h"

void CRetroPairsDialogState::Initialise(const CPane* paneA, const CPane* paneB)
{
    Refresh(paneA, paneB);
    ChooseMethod(kSingleAxis);
}

void CRetroPairsDialogState::Refresh(const CPane* paneA, const CPane* paneB)
{
    m_okEnabled = false;
    m_current = -1;
    m_hasPaneA = paneA != nullptr;
    m_hasPaneB = paneB != nullptr;
    // Only the pointer to the landmark data is copied, so that data must outlive its use by later
    // list rebuilds.
    m_paneA = paneA ? *paneA : CPane();
    m_paneB = paneB ? *paneB : CPane();
    m_textA = paneA ? "A - " + paneA->name : "A";
    m_textB = paneB ? "B - " + paneB->name : "B";
    m_paneAChecked = m_hasPaneA || !m_hasPaneB;
    ListDimensions();
}

void CRetroPairsDialogState::ChoosePane(bool paneA)
{
    ClearHighlights();
    m_paneAChecked = paneA;
    ListDimensions();
}

void CRetroPairsDialogState::SelectItems(const std::vector<int>& positions)
{
    m_okEnabled = positions.size() >= 4;
    std::vector<int> dimensions;
    // Positions outside the list are skipped. With no current pane, neither highlight list
    // changes.
    for (const int position : positions)
        if (position >= 0 && position < static_cast<int>(m_items.size()))
            dimensions.push_back(m_items[position].dimension);
    if (m_current == 0)
        m_highlightA = dimensions;
    else if (m_current == 1)
        m_highlightB = dimensions;
}

void CRetroPairsDialogState::ChooseMethod(int method)
{
    m_method = method;
}

int CRetroPairsDialogState::GetMethodCode() const
{
    if (m_method == kMotani)
        return kMotani;
    // Any value other than the Motani and single-axis codes is sent as the closed form.
    return m_method == kSingleAxis ? kSingleAxis : kClosedForm;
}

void CRetroPairsDialogState::Cancel()
{
    ClearHighlights();
}

void CRetroPairsDialogState::ListDimensions()
{
    // A rebuilt list has nothing selected, so OK waits for a new selection.
    m_okEnabled = false;
    m_items.clear();
    ClearHighlights();
    const bool useA = m_paneAChecked;
    const bool exists = useA ? m_hasPaneA : m_hasPaneB;
    const CLandmarkData* landmarks = useA ? m_paneA.landmarks : m_paneB.landmarks;
    // An existing pane without landmark data still becomes current, with an empty list.
    m_current = exists ? (useA ? 0 : 1) : -1;
    if (!exists || !landmarks)
        return;
    for (int i = 0; i < landmarks->GetNumberOfDimensions(); ++i)
        if (landmarks->GetDimension(i).IsComplete())
            m_items.push_back({"Dim " + std::to_string(i + 1), i});
}

void CRetroPairsDialogState::ClearHighlights()
{
    m_highlightA.clear();
    m_highlightB.clear();
}
