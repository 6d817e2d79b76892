#include "exporters/ocSectionExport.h"

int ocFlatSectionExport::GetProfileBitsPerPixel() { return m_Settings.BitsPerPixel(); }
int ocFlatSectionExport::GetProfileQuality() { return 75; }
bool ocFlatSectionExport::GetProfileSaveUncorrectedColors() { return m_Settings.Flag(ocExportSettings::Uncorrected); }
void ocFlatSectionExport::WriteProfileBitsPerPixel(int bits) { m_Settings.SetBitsPerPixel(bits); }
void ocFlatSectionExport::WriteProfileQuality(int) {}
void ocFlatSectionExport::WriteProfileSaveUncorrectedColors(bool uncorrected)
{
    m_Settings.SetFlag(ocExportSettings::Uncorrected, uncorrected);
}

ocLayerSectionExport::ocLayerSectionExport(const wxString& section) : m_Settings(section)
{
    m_CanCreateHtml = false;
    m_CanPreview = false;
}

bool ocLayerSectionExport::CanResizeImage() { return false; }
int ocLayerSectionExport::GetProfileBitsPerPixel() { return m_Settings.BitsPerPixel(); }
bool ocLayerSectionExport::GetProfileSaveUnblendedLayers() { return m_Settings.Flag(ocExportSettings::Unblended); }
bool ocLayerSectionExport::GetProfileSaveUncorrectedColors() { return m_Settings.Flag(ocExportSettings::Uncorrected); }
bool ocLayerSectionExport::GetProfileSaveUncroppedLayers() { return m_Settings.Flag(ocExportSettings::Uncropped); }
void ocLayerSectionExport::WriteProfileBitsPerPixel(int bits) { m_Settings.SetBitsPerPixel(bits); }
void ocLayerSectionExport::WriteProfileSaveUnblendedLayers(bool unblended)
{
    m_Settings.SetFlag(ocExportSettings::Unblended, unblended);
}
void ocLayerSectionExport::WriteProfileSaveUncorrectedColors(bool uncorrected)
{
    m_Settings.SetFlag(ocExportSettings::Uncorrected, uncorrected);
}
void ocLayerSectionExport::WriteProfileSaveUncroppedLayers(bool uncropped)
{
    m_Settings.SetFlag(ocExportSettings::Uncropped, uncropped);
}
