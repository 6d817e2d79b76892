#include "exporters/ocPsdExport.h"

#include "exporters/ocPsdSettings.h"

#include "image/ocImage.h"
#include "services/ocApp.h"

#include <wx/intl.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocPsdExport, ocExport);

ocPsdExport::ocPsdExport() : ocLayerSectionExport("Settings/PSD")
{
}

wxString ocPsdExport::TypeName()
{
    return "PSD";
}

int ocPsdExport::MaximumImageHeightForExport(ocImage*, wxString) { return MaximumSide; }
int ocPsdExport::MaximumImageWidthForExport(ocImage*, wxString) { return MaximumSide; }

bool ocPsdExport::PanoramaExposure(ocImage*, double*, double*, double*)
{
    return false;
}

bool ocPsdExport::CanExport(wxWindow* parent, ExportCheck check, ocImage* image)
{
    if (!image)
        return true;
    wxString refusal;
    double black = 0, white = 1, gamma = 1;
    if (!image->CanMakeLayers())
        refusal = _("Cannot convert to a layered photoshop image because the image is not a stitched image or a "
                    "crop of a stitched image.");
    else if (!image->Has45BitImage() && PanoramaExposure(image, &black, &white, &gamma) && black < 0)
        refusal = _("This image was stitched with V3.  You must reblend the image before saving as a layered "
                    "photoshop image.\n\nTo reblend, select the panorama as the current image by double-clicking "
                    "its thumbnail and apply the Reblend command from the Image menu.");
    if (refusal.empty())
        return true;
    if (check != ExportCheckSilent && app)
        app->MessageBox(parent, refusal, wxOK | wxICON_ERROR, wxID_OK);
    return false;
}

wxDialog* ocPsdExport::MoreDialog(wxWindow* parent, ocImage* image)
{
    return new ocPsdSettings(parent, image);
}
