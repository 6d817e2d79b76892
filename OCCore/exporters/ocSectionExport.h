// Exporters whose options live in a settings section of their own. They have no class record:
// the exporters built on them are registered as exporters of the base class.
#pragma once

#include "exporters/ocExportSettings.h"
#include "webexport/ocExport.h"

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

protected:
    explicit ocLayerSectionExport(const wxString& section);

private:
    ocExportSettings m_Settings;
};
