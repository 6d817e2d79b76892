/*
 * Binds the flat exporter to the "Settings/TIFF" section, switches off web pages and preview, and
 * supplies the TIFF options dialog.
 */
#include "exporters/ocTiffExport.h"

#include "exporters/ocDepthSettings.h"

wxIMPLEMENT_DYNAMIC_CLASS(ocTiffExport, ocExport);

ocTiffExport::ocTiffExport() : ocFlatSectionExport("Settings/TIFF")
{
    m_CanCreateHtml = false;
    m_CanPreview = false;
}

wxString ocTiffExport::TypeName()
{
    return "TIFF";
}

wxDialog* ocTiffExport::MoreDialog(wxWindow* parent, ocImage* image)
{
    return new ocTiffSettings(parent, image);
}
