#include "exporters/ocMTiffExport.h"

#include "exporters/ocMTiffSettings.h"

wxIMPLEMENT_DYNAMIC_CLASS(ocMTiffExport, ocExport);

ocMTiffExport::ocMTiffExport() : ocLayerSectionExport("Settings/Multiple TIFF")
{
}

wxString ocMTiffExport::TypeName()
{
    return "Multiple TIFF";
}

wxDialog* ocMTiffExport::MoreDialog(wxWindow* parent, ocImage* image)
{
    return new ocMTiffSettings(parent, image);
}
