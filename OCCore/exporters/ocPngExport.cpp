#include "exporters/ocPngExport.h"

wxIMPLEMENT_DYNAMIC_CLASS(ocPngExport, ocExport);

ocPngExport::ocPngExport() : ocFlatSectionExport("Settings/PNG")
{
}

wxString ocPngExport::TypeName()
{
    return "PNG";
}
