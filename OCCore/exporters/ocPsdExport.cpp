/*
 * Describes the layered Photoshop exporter to its callers: settings section, type name, size
 * limit, settings dialog and the check before an export. ExportImage reads the same settings
 * section when it writes the file.
 */
#include "exporters/ocPsdExport.h"

#include "exporters/ocPsdSettings.h"

#include <wx/intl.h>

wxIMPLEMENT_DYNAMIC_CLASS(ocPsdExport, ocExport);

ocPsdExport::ocPsdExport() : ocLayerSectionExport("Settings/PSD")
{
}

wxString ocPsdExport::TypeName()
{
    return "PSD";
}

// Image and path do not matter here; ExportImage refuses a side above the same constant before it
// makes any layer files.
int ocPsdExport::MaximumImageHeightForExport(ocImage*, wxString) { return MaximumSide; }
int ocPsdExport::MaximumImageWidthForExport(ocImage*, wxString) { return MaximumSide; }

bool ocPsdExport::CanExport(wxWindow* parent, ExportCheck check, ocImage* image)
{
    return CanExportLayers(
        parent, check, image,
        _("Cannot convert to a layered photoshop image because the image is not a stitched image or a crop of a "
          "stitched image."),
        _("This image was stitched with V3.  You must reblend the image before saving as a layered photoshop "
          "image.\n\nTo reblend, select the panorama as the current image by double-clicking its thumbnail and "
          "apply the Reblend command from the Image menu."));
}

wxDialog* ocPsdExport::MoreDialog(wxWindow* parent, ocImage* image)
{
    return new ocPsdSettings(parent, image);
}
