// The multiple-TIFF exporter: one RGBA TIFF file per source image.
#pragma once

#include "exporters/ocSectionExport.h"

class OCCORE_API ocMTiffExport : public ocLayerSectionExport
{
    wxDECLARE_DYNAMIC_CLASS(ocMTiffExport);

public:
    ocMTiffExport();

    wxString TypeName() override;
    wxDialog* MoreDialog(wxWindow* parent, ocImage* image) override;
};
