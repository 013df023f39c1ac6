#pragma once

#include "frame/CPlaceholderDocument.h"

// Stand-in for the project document until it is built: refuses to create or open documents.
class CRegistrationDocument : public CPlaceholderDocument
{
public:
    CRegistrationDocument();

private:
    wxDECLARE_DYNAMIC_CLASS(CRegistrationDocument);
};
