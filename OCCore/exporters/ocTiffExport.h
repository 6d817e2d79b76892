// The TIFF exporter.
#pragma once

#include "exporters/ocSectionExport.h"

// Adds a type name and an options dialog to the flat exporter's settings and saving.
class OCCORE_API ocTiffExport : public ocFlatSectionExport
{
    wxDECLARE_DYNAMIC_CLASS(ocTiffExport);

public:
    ocTiffExport();

    wxString TypeName() override;
    wxDialog* MoreDialog(wxWindow* parent, ocImage* image) override;
};
