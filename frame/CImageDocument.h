#pragma once

#include "frame/CPlaceholderDocument.h"

// Stand-in for the image document until it is built: refuses to create or open documents.
class CImageDocument : public CPlaceholderDocument
{
public:
    CImageDocument();

private:
    wxDECLARE_DYNAMIC_CLASS(CImageDocument);
};
