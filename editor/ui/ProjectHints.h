#pragma once

#include <wx/object.h>

// The update hints of a project document, handed to wxDocument::UpdateAllViews as the hint object.
class CProjectHint : public wxObject
{
public:
    enum Kind
    {
        kLandmarksChanged = 3, // a mesh pane edited landmarks
        kSetEditMode = 4,      // value: the edit mode
        kPrimitivesChanged = 5,
        kProjectChanged = 100 // the project's items changed: the tree is rebuilt
    };

    explicit CProjectHint(int kind, int value = 0) : m_kind(kind), m_value(value) {}
    int GetKind() const { return m_kind; }
    int GetValue() const { return m_value; }

    // The kind of a hint object; 0 when it is no project hint.
    static int KindOf(const wxObject* hint)
    {
        const auto* projectHint = dynamic_cast<const CProjectHint*>(hint);
        return projectHint ? projectHint->GetKind() : 0;
    }

private:
    int m_kind;
    int m_value;
};
