/*
 * Each call goes straight to the application's stored settings under this object's section; the
 * object keeps no values itself, which is why the setters can be const, and app must exist before
 * any call.
 */
#include "exporters/ocExportSettings.h"

#include "services/ocApp.h"

const wxString ocExportSettings::Uncorrected = "save uncorrected colors";
const wxString ocExportSettings::Unblended = "unblended";
const wxString ocExportSettings::Uncropped = "uncropped";

int ocExportSettings::BitsPerPixel() const
{
    return app->GetProfileInt(m_section, "bits per pixel", 24);
}

void ocExportSettings::SetBitsPerPixel(int bits) const
{
    app->WriteProfileInt(m_section, "bits per pixel", bits);
}

bool ocExportSettings::Flag(const wxString& key) const
{
    return app->GetProfileBool(m_section, key, false);
}

void ocExportSettings::SetFlag(const wxString& key, bool value) const
{
    app->WriteProfileBool(m_section, key, value);
}
