// The options dialog of JPEG files, the base exporter's type, and the files a run replaces.
#include "webexport/ocExport.h"

#include "exporters/ocJpegSettings.h"

#include <wx/filefn.h>

wxDialog* ocExport::MoreDialog(wxWindow* parent, ocImage*)
{
    return new ocJpegSettings(parent);
}

wxString ocExport::ExistingFiles(ocImage*, wxString path, bool, bool, bool, wxString)
{
    return !path.empty() && wxFileExists(path) ? path + "\n" : wxString();
}
