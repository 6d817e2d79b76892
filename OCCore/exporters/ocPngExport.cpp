/*
 * Binds the PNG exporter to its settings section, its type name and the dialog for its further
 * options.
 */
#include "exporters/ocPngExport.h"

#include "exporters/ocDepthSettings.h"

wxIMPLEMENT_DYNAMIC_CLASS(ocPngExport, ocExport);

ocPngExport::ocPngExport() : ocFlatSectionExport("Settings/PNG")
{
}

wxString ocPngExport::TypeName()
{
    return "PNG";
}

wxDialog* ocPngExport::MoreDialog(wxWindow* parent, ocImage* image)
{
    return new ocPngSettings(parent, image);
}
