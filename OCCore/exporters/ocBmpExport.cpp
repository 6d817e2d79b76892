/*
 * Exports an image as BMP with fixed answers: the getters return constants, the writers drop what
 * they are given, and ocSaveFlatExport does the saving with 8-bit samples.
 */
#include "exporters/ocBmpExport.h"

#include "exporters/ocBmpSettings.h"

wxIMPLEMENT_DYNAMIC_CLASS(ocBmpExport, ocExport);

ocBmpExport::ocBmpExport()
{
    m_CanCreateHtml = false;
    m_CanPreview = false;
}

wxString ocBmpExport::TypeName() { return "BMP"; }

// A BMP has fixed answers: its settings are not the exporter's to change.
int ocBmpExport::GetProfileBitsPerPixel() { return 8; }
int ocBmpExport::GetProfileQuality() { return 100; }
bool ocBmpExport::GetProfileSaveUncorrectedColors() { return false; }
void ocBmpExport::WriteProfileBitsPerPixel(int) {}
void ocBmpExport::WriteProfileQuality(int) {}
void ocBmpExport::WriteProfileSaveUncorrectedColors(bool) {}

bool ocBmpExport::ExportImage() { return ocSaveFlatExport(*this, Samples8); }
wxString ocBmpExport::ViewHtml() { return wxString(); }

wxDialog* ocBmpExport::MoreDialog(wxWindow* parent, ocImage* image)
{
    // The settings constructor already creates the window and its controls.
    return new ocBmpSettings(parent, image);
}
