#pragma once

#include "frame/CPlaceholderDocument.h"

// Stand-in for the tree document until it is built: refuses to create or open documents.
class CTreeFileDocument : public CPlaceholderDocument
{
public:
    CTreeFileDocument();

private:
    wxDECLARE_DYNAMIC_CLASS(CTreeFileDocument);
};
