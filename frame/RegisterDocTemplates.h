#pragma once

class wxDocManager;

// Creates the program's four document templates and registers them with `manager`, in this order:
// the project ("Tessorel", "*.tess"), the mesh ("Ply", ".ply;.stl;.obj"), the evolutionary tree ("Tree",
// "*.tree") and the image ("Image", ".bmp;.pbm;.ppm;.rgb"). The mesh and image templates accept every extension of
// their list. The manager owns the templates.
void RegisterDocTemplates(wxDocManager& manager);
