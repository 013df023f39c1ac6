#pragma once

class CLandmarkData;

// Leaves both sets without an active correspondence (SelectCorrespondence with an empty name); no
// correspondence is created or removed.
void ClearActiveCorrespondences(CLandmarkData& a, CLandmarkData& b);
