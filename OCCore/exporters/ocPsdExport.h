// The layered Photoshop exporter: a stitched panorama, or a crop of one, written with one layer per
// source photograph, the exposure matching and the panorama's corrections as adjustment layers.
#pragma once

#include "exporters/ocSectionExport.h"

class OCCORE_API ocPsdExport : public ocLayerSectionExport
{
    wxDECLARE_DYNAMIC_CLASS(ocPsdExport);

public:
    ocPsdExport();

    bool CanExport(wxWindow* parent, ExportCheck check, ocImage* image) override;
    int MaximumImageHeightForExport(ocImage* image, wxString path) override;
    int MaximumImageWidthForExport(ocImage* image, wxString path) override;
    wxString TypeName() override;
    wxDialog* MoreDialog(wxWindow* parent, ocImage* image) override;
    bool ExportImage() override;

    // The format's largest width and height.
    static const int MaximumSide = 30000;
};
