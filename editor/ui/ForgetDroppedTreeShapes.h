#pragma once

class CRegistrationView;

// After an edit of the project dropped trees' blobs (a delete, a rename, a mesh overwritten): the tree
// shown in the view may be one whose blobs went, and its dialog lets go of the shapes made from them.
void ForgetDroppedTreeShapes(CRegistrationView* view);

// After the project's items changed: the shown tree's dialog lists the project's models as they are now
// (CEvolutionaryTreeDialog::RefreshModels). Nothing without a shown tree.
void RefreshShownTreeModels(CRegistrationView* view);
