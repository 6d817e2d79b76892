// Exporters whose options live in a settings section of their own. They have no class record:
// the exporters built on them are registered as exporters of the base class.
#pragma once

#include "exporters/ocExportSettings.h"
#include "image/ocImageTypes.h"
#include "webexport/ocExport.h"

// Writes the exporter's image to its path as one flat file, in the format the extension names,
// without caps or margins and with the format's own colour-profile settings.
OCCORE_API bool ocSaveFlatExport(ocExport& exporter, Samples samples);

// PNG and TIFF: 24 or 48 bits per pixel, colours corrected or not. Quality belongs to JPEG alone.
class OCCORE_API ocFlatSectionExport : public ocExport
{
public:
    int GetProfileBitsPerPixel() override;
    int GetProfileQuality() override;
    bool GetProfileSaveUncorrectedColors() override;
    void WriteProfileBitsPerPixel(int bits) override;
    void WriteProfileQuality(int quality) override;
    void WriteProfileSaveUncorrectedColors(bool uncorrected) override;
    // The depth follows the section's "bits per pixel" and the image's samples.
    bool ExportImage() override;

protected:
    explicit ocFlatSectionExport(const wxString& section) : m_Settings(section) {}

private:
    ocExportSettings m_Settings;
};

// Layered Photoshop and multiple TIFF: one layer per source image of a stitched panorama, built at
// the panorama's own size, so there is nothing to shrink; no web pages.
class OCCORE_API ocLayerSectionExport : public ocExport
{
public:
    bool CanResizeImage() override;
    int GetProfileBitsPerPixel() override;
    bool GetProfileSaveUnblendedLayers() override;
    bool GetProfileSaveUncorrectedColors() override;
    bool GetProfileSaveUncroppedLayers() override;
    void WriteProfileBitsPerPixel(int bits) override;
    void WriteProfileSaveUnblendedLayers(bool unblended) override;
    void WriteProfileSaveUncorrectedColors(bool uncorrected) override;
    void WriteProfileSaveUncroppedLayers(bool uncropped) override;
    // There is no page to show after the export.
    wxString ViewHtml() override;

protected:
    explicit ocLayerSectionExport(const wxString& section);

    // Accepts no image, and a stitched panorama or a crop of one unless its 8-bit pixels need
    // reblending; a refusal shows `notStitched` or `reblend` unless the check is silent.
    bool CanExportLayers(wxWindow* parent, ExportCheck check, ocImage* image, const wxString& notStitched,
                         const wxString& reblend);
    // The exposure correction of the panorama whose layers `image` is written from, used when
    // its pixels are 8-bit: black point, white point and gamma. False when it carries none,
    // which reads as neutral.
    virtual bool PanoramaExposure(ocImage* image, double* black, double* white, double* gamma);
    // The most layers `image` gives: one per source of the panorama it is made from.
    static size_t MostLayers(ocImage* image);

    ocExportSettings m_Settings;
};
