// The PNG exporter; like JPEG, a PNG can be the image of a web page.
#pragma once

#include "exporters/ocSectionExport.h"

class OCCORE_API ocPngExport : public ocFlatSectionExport
{
    wxDECLARE_DYNAMIC_CLASS(ocPngExport);

public:
    ocPngExport();

    wxString TypeName() override;
    wxDialog* MoreDialog(wxWindow* parent, ocImage* image) override;
};
