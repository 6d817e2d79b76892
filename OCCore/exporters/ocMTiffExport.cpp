#include "exporters/ocMTiffExport.h"

wxIMPLEMENT_DYNAMIC_CLASS(ocMTiffExport, ocExport);

ocMTiffExport::ocMTiffExport() : ocLayerSectionExport("Settings/Multiple TIFF")
{
}

wxString ocMTiffExport::TypeName()
{
    return "Multiple TIFF";
}
