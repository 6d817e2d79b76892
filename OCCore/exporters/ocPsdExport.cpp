#include "exporters/ocPsdExport.h"

wxIMPLEMENT_DYNAMIC_CLASS(ocPsdExport, ocExport);

ocPsdExport::ocPsdExport() : ocLayerSectionExport("Settings/PSD")
{
}

wxString ocPsdExport::TypeName()
{
    return "PSD";
}
