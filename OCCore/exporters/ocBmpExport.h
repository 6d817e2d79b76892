// The Windows BMP exporter: always 8 bits per sample, no web pages.
#pragma once

#include "webexport/ocExport.h"

class OCCORE_API ocBmpExport : public ocExport
{
    wxDECLARE_DYNAMIC_CLASS(ocBmpExport);

public:
    ocBmpExport();

    wxString TypeName() override;
    int GetProfileBitsPerPixel() override;
    int GetProfileQuality() override;
    bool GetProfileSaveUncorrectedColors() override;
    void WriteProfileBitsPerPixel(int bits) override;
    void WriteProfileQuality(int quality) override;
    void WriteProfileSaveUncorrectedColors(bool uncorrected) override;
};
