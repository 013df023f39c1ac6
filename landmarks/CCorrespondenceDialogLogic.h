#pragma once

#include <string>
#include <vector>

class CLandmarkData;
class CLandmarkPaneInterface;

// The logic of the "Primitive Correspondences" dialog, which pairs the primitives of the specimen in
// pane A with those of pane B. It holds what the dialog's controls show (three lists with their
// selections, the Flip check, the rotation spin and which buttons are enabled) and runs the handlers on
// the two panes; the dialog forwards each control's notification and then shows this state. Rows are
// rebuilt from the panes on every change; the only link between a row and its primitive is its text.
class CCorrespondenceDialogLogic
{
public:
    // One list box: its rows and the selected row (-1 none).
    struct CList
    {
        std::vector<std::string> rows;
        int selection = -1;
        // The selected row's text; empty without a selection.
        std::string SelectedText() const;
    };

    // A row of the correspondence list read back: kinds (CPrimitiveLabel codes) and 0-based indices of the
    // A and B primitive, the flag character ('*' reversed or flipped, ' ', or 0 when the row has none)
    // and the patch rotation (0 when the row has none).
    struct CPairRow
    {
        int kindA = 0;
        int a = -1;
        int kindB = 0;
        int b = -1;
        char flag = 0;
        int rotation = 0;
    };

    // The unpaired complete primitives of a landmark set as rows "s%d", "c%d", "p%d", "f%d" (1-based):
    // single points first, then curves, patches and flexible patches, each in ascending index order.
    static std::vector<std::string> FormatUnpairedRows(const CLandmarkData& landmarks);
    // The pairs of the set's active correspondence as rows "As%d <--> Bs%d", "Ac%d <--> Bc%d%c",
    // "Ap%d <--> Bp%d%c%d", "Af%d <--> Bf%d", each kind in the correspondence's order. Out: total - the
    // number of pairs.
    static std::vector<std::string> FormatPairRows(const CLandmarkData& landmarks, int& total);
    // Reads a correspondence row. False (row unchanged) when the text is not such a row.
    static bool ParsePairRow(const std::string& text, CPairRow& row);

    // Stores the panes (either may be null) and rebuilds the lists.
    void Attach(CLandmarkPaneInterface* paneA, CLandmarkPaneInterface* paneB);
    // The dialog's first showing: Flip, the spin and both pair buttons disabled, spin at 0, lists rebuilt.
    void Initialize();
    // Rebuilds the three lists from the panes, selects the rows of the panes' highlighted primitives (by
    // exact label) and sets the enabling of ">>", "<<" and "&Auto Apply".
    void UpdateLists();

    // ---- The dialog's notifications (a row of -1 means no selection) ----
    void SelectRowA(int row);
    void SelectRowB(int row);
    void SelectPairRow(int row);
    void SetFlip(bool flip);
    void SetRotation(int position);
    // ">>": pairs the selected A and B rows when they are of the same kind.
    void Pair();
    // "<<": removes the selected pair.
    void Unpair();
    // ">>" of the correspondence list: pairs row k of A with row k of B while both lists have rows,
    // skipping rows of different kinds.
    void PairAll();
    // Removes every pair in both directions; nothing unless both panes hold a specimen with an active
    // correspondence.
    void Reset();
    // Pane B's landmark set takes pane A's as its atlas; nothing unless both panes hold a specimen with an
    // active correspondence.
    void AutoApply();
    // Deletes the primitive selected in list B from pane B and selects the row at the same place.
    void Delete();
    // "Close", or the dialog hidden through its command: both panes' highlights cleared.
    void ClearHighlights();

    const CList& GetListA() const { return m_listA; }
    const CList& GetListB() const { return m_listB; }
    const CList& GetPairList() const { return m_pairs; }
    bool IsFlipChecked() const { return m_flip; }
    int GetRotation() const { return m_rotation; }
    bool IsFlipEnabled() const { return m_flipEnabled; }
    // The spin control and its label "Rotate".
    bool IsRotationEnabled() const { return m_rotationEnabled; }
    bool IsPairEnabled() const { return m_pairEnabled; }
    bool IsUnpairEnabled() const { return m_unpairEnabled; }
    bool IsAutoApplyEnabled() const { return m_autoApplyEnabled; }
    // What "&Auto Apply" does, and while it is disabled what it needs: a specimen in both panes and at
    // least four pairs (with how many there are).
    std::string GetAutoApplyHint() const;
    bool IsDeleteEnabled() const { return m_deleteEnabled; }

private:
    bool BothAttached() const;
    bool BothHaveCorrespondence() const;
    void SelectHighlightedRows();
    void UpdatePairButtons();
    void PreviewSelectionA();
    void ShowSelectionB();
    void ShowSelectedCorrespondence();
    void ClearPairSelection();
    // Pairs two rows of the same kind in both panes; false when they cannot be paired.
    bool PairRows(const std::string& rowA, const std::string& rowB);
    void Repaint(CLandmarkPaneInterface* pane);

    CLandmarkPaneInterface* m_paneA = nullptr;
    CLandmarkPaneInterface* m_paneB = nullptr;
    CList m_listA;
    CList m_listB;
    CList m_pairs;
    bool m_flip = false;
    int m_rotation = 0;
    bool m_flipEnabled = false;
    bool m_rotationEnabled = false;
    bool m_pairEnabled = false;
    bool m_unpairEnabled = false;
    bool m_autoApplyEnabled = false;
    int m_pairCount = -1; // the pairs of the panes' specimens; -1 without a specimen in both panes
    bool m_deleteEnabled = true;
};
