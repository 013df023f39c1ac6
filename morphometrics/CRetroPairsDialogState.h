#pragma once

#include <string>
#include <vector>

class CLandmarkData;

// The logic of the retrodeformation pairs dialog: which pane's complete dimensions it lists, which
// controls are enabled, what each pane highlights while the selection changes, and the method code that
// OK sends. The dialog moves these values into its controls and applies the highlights to the panes.
class CRetroPairsDialogState
{
public:
    // One mesh pane as the dialog sees it.
    struct CPane
    {
        // The pane's landmark data; none while it holds no mesh data.
        const CLandmarkData* landmarks = nullptr;
        // The name of the pane's mesh data.
        std::string name;
    };

    // One list item: its text "Dim %d" (the dimension numbered from 1, as the primitives dialog numbers
    // it) and the dimension index it carries.
    struct CItem
    {
        std::string text;
        int dimension = 0;
    };

    // Method codes of the three radio buttons.
    static constexpr int kMotani = 0;
    static constexpr int kClosedForm = 1;
    static constexpr int kSingleAxis = 2;

    // The first showing: Refresh, then "Single axis".
    void Initialise(const CPane* paneA, const CPane* paneB);

    // Every showing: OK disabled, radio A enabled only with pane A and radio B only with pane B, their
    // texts "A" / "B" followed by " - " and the mesh name when the pane exists, radio A checked when pane
    // A exists or pane B does not, then the list of the checked pane's complete dimensions. Panes may be
    // none (null); they are copied.
    void Refresh(const CPane* paneA, const CPane* paneB);

    // A pane radio clicked: both panes' highlights cleared, the radio checked, the list rebuilt (nothing
    // selected, OK disabled).
    void ChoosePane(bool paneA);

    // The list's selection changed to the items at these positions (in list order): OK is enabled for four
    // or more, and the current pane highlights their dimensions.
    void SelectItems(const std::vector<int>& positions);

    // A method radio clicked: "&Advanced" is enabled only for the Motani method.
    void ChooseMethod(int method);

    // OK: the method code to send (0 Motani, 2 single axis, 1 otherwise).
    int GetMethodCode() const;

    // Cancel: both panes' highlights cleared.
    void Cancel();

    bool IsRadioEnabled(bool paneA) const { return paneA ? m_hasPaneA : m_hasPaneB; }
    bool IsPaneAChecked() const { return m_paneAChecked; }
    const std::string& GetRadioText(bool paneA) const { return paneA ? m_textA : m_textB; }
    const std::vector<CItem>& GetItems() const { return m_items; }
    bool IsOkEnabled() const { return m_okEnabled; }
    bool IsAdvancedEnabled() const { return m_method == kMotani; }
    int GetMethod() const { return m_method; }
    // The highlighted dimensions each pane should show.
    const std::vector<int>& GetHighlights(bool paneA) const { return paneA ? m_highlightA : m_highlightB; }
    // 0 pane A, 1 pane B, -1 none: the pane whose dimensions the list shows.
    int GetCurrentPane() const { return m_current; }

private:
    void ListDimensions();
    void ClearHighlights();

    CPane m_paneA;
    CPane m_paneB;
    bool m_hasPaneA = false;
    bool m_hasPaneB = false;
    bool m_paneAChecked = true;
    std::string m_textA = "A";
    std::string m_textB = "B";
    std::vector<CItem> m_items;
    std::vector<int> m_highlightA;
    std::vector<int> m_highlightB;
    bool m_okEnabled = false;
    int m_method = kSingleAxis;
    int m_current = -1;
};
