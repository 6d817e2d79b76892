// The settings section of one image-file type ("Settings/PNG", "Settings/PSD", ...), read and
// written through the application's settings accessors; the option dialogs use the same keys.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

class OCCORE_API ocExportSettings
{
public:
    explicit ocExportSettings(const wxString& section) : m_section(section) {}

    const wxString& Section() const { return m_section; }

    // 24: 8 bits per channel; above 24: 16 bits per channel.
    int BitsPerPixel() const;
    void SetBitsPerPixel(int bits) const;
    // Flags that default to false.
    bool Flag(const wxString& key) const;
    void SetFlag(const wxString& key, bool value) const;

    static const wxString Uncorrected;
    static const wxString Unblended;
    static const wxString Uncropped;

private:
    wxString m_section;
};
