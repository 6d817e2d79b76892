// The options dialog of JPEG files, the base exporter's type.
#include "webexport/ocExport.h"

#include "exporters/ocJpegSettings.h"

wxDialog* ocExport::MoreDialog(wxWindow* parent, ocImage*)
{
    return new ocJpegSettings(parent);
}
