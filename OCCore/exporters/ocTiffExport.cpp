#include "exporters/ocTiffExport.h"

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
