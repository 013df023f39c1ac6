#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

class CLandmarkData;
class CLandmarkPaneInterface;

// The logic of the "Edit Landmark Primitives" dialog: for the specimen of pane A or B it lists the
// primitives of one kind with their flags and re-orders, swaps, deletes, flips, rotates, names, flags and
// measures them, and sets curve and patch densities. It holds what the controls show (the three lists,
// the field texts, check boxes, unit choice, the "Swap" text and which controls are enabled) and runs
// the handlers on the panes' landmark sets. Showing a selection only fills this state: the dialog writes
// the fields without running their change handlers, so a selection never changes the landmark data.
class CEditPrimitivesDialogLogic
{
public:
    // Control ids of the dialog.
    static constexpr int kModelList = 1103;
    static constexpr int kKindList = 1080;
    static constexpr int kPrimitiveList = 1069;
    static constexpr int kMoveUp = 1035;
    static constexpr int kMoveDown = 1036;
    static constexpr int kDelete = 1081;
    static constexpr int kFlip = 1037;
    static constexpr int kRotateLeft = 1038;
    static constexpr int kRotateRight = 1039;
    static constexpr int kDistance = 1082;
    static constexpr int kAnnotation = 1083;
    static constexpr int kReference = 1102;
    static constexpr int kMissing = 1101;
    static constexpr int kMissingSymmetry = 1116;
    static constexpr int kDensityU = 1104;
    static constexpr int kDensityV = 1043;
    static constexpr int kSwap = 1113;
    static constexpr int kUnitCm = 1084;
    static constexpr int kUnitM = 1085;
    static constexpr int kUnitIn = 1086;
    static constexpr int kUnitFt = 1087;
    // Units of a dimension (1 cm, 2 m, 3 in, 4 ft) and their radio buttons.
    static int UnitsOfButton(int controlId);
    static int ButtonOfUnits(int units);

    // A list row: its text and item data.
    struct CRow
    {
        std::string text;
        int data = -1;
    };
    struct CList
    {
        std::vector<CRow> rows;
        int selection = -1;
        bool enabled = true;
        // The selected row's item data; fallback without a selection.
        int SelectedData(int fallback) const;
    };

    // The rows of the primitive list for kind (CPrimitiveLabel codes; item data the 0-based index).
    static std::vector<CRow> FormatPrimitiveRows(const CLandmarkData& landmarks, int kind);
    // The six rows of the primitive-type list with the counts of complete primitives.
    static std::vector<CRow> FormatKindRows(const CLandmarkData& landmarks);
    // "%f" of a length: 12.5 reads "12.500000".
    static std::string FormatDistance(float length);

    // Stores the panes (either may be null).
    void Attach(CLandmarkPaneInterface* paneA, CLandmarkPaneInterface* paneB);
    // The model list refilled and everything below it: the chosen pane stays chosen while it is loaded
    // (else the first row), the kind stays, the primitive list starts at its first row.
    void UpdateModelList();

    // ---- The dialog's notifications ----
    void SelectModel(int row);
    void SelectKind(int row);
    // A row of the primitive list chosen (-1 none); completes an armed swap.
    void SelectPrimitive(int row);
    void MoveUp();
    void MoveDown();
    void Delete();
    void Flip();
    void RotateLeft();
    void RotateRight();
    // Arms the swap with the selected primitive, or disarms it.
    void Swap();
    // The user changed a field or clicked a unit button / check box.
    void ChangeAnnotation(const std::string& text);
    void ChangeDistance(const std::string& text, int units);
    void ChangeDensity(const std::string& u, const std::string& v);
    void SetAutoApplyReference(bool value);
    void SetMissing(bool value);
    void SetMissingSymmetry(bool value);
    // "Close" or the dialog hidden: no primitive, dimension or base plane highlighted in either pane.
    void ClearPaneHighlights();

    const CList& GetModelList() const { return m_models; }
    const CList& GetKindList() const { return m_kinds; }
    const CList& GetPrimitiveList() const { return m_primitives; }
    bool IsEnabled(int controlId) const;
    const std::string& GetDistanceText() const { return m_distance; }
    const std::string& GetAnnotationText() const { return m_annotation; }
    const std::string& GetDensityUText() const { return m_densityU; }
    const std::string& GetDensityVText() const { return m_densityV; }
    bool IsReferenceChecked() const { return m_reference; }
    bool IsMissingChecked() const { return m_missing; }
    bool IsMissingSymmetryChecked() const { return m_missingSymmetry; }
    int GetUnits() const { return m_units; }
    const std::string& GetSwapText() const { return m_swapText; }
    bool IsSwapping() const { return m_swapping; }
    // The pane of the model list's choice; null for none.
    CLandmarkPaneInterface* GetCurrentPane() const { return m_current; }

private:
    CLandmarkPaneInterface* PaneOfData(int data) const;
    // The current pane's landmark set; null without one.
    CLandmarkData* CurrentLandmarks() const;
    int CurrentKind() const;
    // The selected primitive's index; false without a current set or selection.
    bool GetSelected(CLandmarkData*& landmarks, int& index) const;
    void UpdateKindList();
    void RefreshPrimitiveList(bool keepSelection);
    void EnableForKind(int kind);
    void ShowSelection();
    void FinishSwap(CLandmarkData& landmarks, int index);
    void Move(bool up);
    void Orient(int operation);
    void HighlightSelected(int index);
    void SetFlag(int flag, bool value);
    void SelectAndShow(int row);

    std::array<CLandmarkPaneInterface*, 2> m_panes{};
    CLandmarkPaneInterface* m_current = nullptr;
    CList m_models;
    CList m_kinds;
    CList m_primitives;
    std::set<int> m_enabled;
    std::string m_distance;
    std::string m_annotation;
    std::string m_densityU;
    std::string m_densityV;
    bool m_reference = false;
    bool m_missing = false;
    bool m_missingSymmetry = false;
    int m_units = 1;
    bool m_swapping = false;
    int m_swapSource = -1;
    std::string m_swapText = "Swap";
};
