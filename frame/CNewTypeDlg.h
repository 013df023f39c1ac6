#pragma once

#include <vector>

class wxDocTemplate;
class wxWindow;

// The chooser among document templates that File New shows when more than one template can make a new
// document. Templates are listed by their document names; those with an empty name are skipped.
class CNewTypeDlg
{
public:
    // Chooses a template. With no listed template answers null at once; with one answers it at once;
    // otherwise asks the user, the first entry selected. Null when the user cancels.
    static wxDocTemplate* Choose(wxWindow* parent, const std::vector<wxDocTemplate*>& templates);
};
