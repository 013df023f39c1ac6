#pragma once

#include <wx/event.h>

// What the tree window tells its parent (an integer in the command event):
// - redraw: a loader worker finished a shape (posted; no data);
// - extent: the tree's extent became known (GetTreeExtent);
// - node clicked: a click outside modify mode moves the morph (owners stop their trackball spin);
// - selection changed: the current node (GetInt, -1 for none).
wxDECLARE_EVENT(EVT_TREE_REDRAW, wxCommandEvent);
wxDECLARE_EVENT(EVT_TREE_EXTENT, wxCommandEvent);
wxDECLARE_EVENT(EVT_TREE_NODE_CLICKED, wxCommandEvent);
wxDECLARE_EVENT(EVT_TREE_SELECTION_CHANGED, wxCommandEvent);
