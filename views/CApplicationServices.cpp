/*
 * Finds the services by a cross-cast from the running wxApp; a null wxTheApp gives null too.
 */
#include "views/CApplicationServices.h"

#include <wx/app.h>

CApplicationServices* CApplicationServices::Get()
{
    return dynamic_cast<CApplicationServices*>(wxTheApp);
}
