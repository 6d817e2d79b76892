// The Windows BMP exporter: always 8 bits per sample, no web pages.
#pragma once

#include "exporters/ocSectionExport.h"

class OCCORE_API ocBmpExport : public ocExport
{
    wxDECLARE_DYNAMIC_CLASS(ocBmpExport);

public:
    ocBmpExport();

    wxString TypeName() override;
    wxDialog* MoreDialog(wxWindow* parent, ocImage* image) override;
    int GetProfileBitsPerPixel() override;
    int GetProfileQuality() override;
    bool GetProfileSaveUncorrectedColors() override;
    void WriteProfileBitsPerPixel(int bits) override;
    void WriteProfileQuality(int quality) override;
    void WriteProfileSaveUncorrectedColors(bool uncorrected) override;
    // Always 8 bits per sample, whatever the image keeps.
    bool ExportImage() override;
    // No web page shows a BMP file.
    wxString ViewHtml() override;
};
