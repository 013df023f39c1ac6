#pragma once

#include "frame/CPlaceholderDocument.h"

// Stand-in for the mesh document until it is built: refuses to create or open documents.
class CPlyDocument : public CPlaceholderDocument
{
public:
    CPlyDocument();

private:
    wxDECLARE_DYNAMIC_CLASS(CPlyDocument);
};
