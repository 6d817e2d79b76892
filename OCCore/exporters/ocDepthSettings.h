// "PNG settings" and "TIFF settings": 24- or 48-bit pixels and, with 48 bits, colours saved without
// the colour correction. Only an image that keeps 16-bit working samples offers the choice; for
// any other image the dialog stores nothing.
#pragma once

#include "exporters/ocExportOptions.h"

class wxCommandEvent;
class wxUpdateUIEvent;

class OCCORE_API ocDepthSettings : public ocExportOptions
{
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_24_BIT = 20,
        ID_48_BIT = 21,
        ID_UNCORRECTED = 22
    };

    void CreateControls() override;
    void InitDialog() override;
    bool TransferDataToWindow(bool force) override;
    bool TransferDataFromWindow() override;
    using ocLocalizedDialog::TransferDataToWindow;

    bool m_48Bit;
    bool m_Uncorrected;
    ocImage* m_Image;

protected:
    ocDepthSettings(wxWindow* parent, ocImage* image, int helpId, const wxString& title, const wxString& section);

    void OnBitsPerPixel(wxCommandEvent& event);
    void OnBitsPerPixelUpdate(wxUpdateUIEvent& event);
    void OnSaveUncorrectedColorsUpdate(wxUpdateUIEvent& event);
    void OnOk(wxCommandEvent& event);

private:
    wxString m_Section;
};

class OCCORE_API ocPngSettings : public ocDepthSettings
{
    wxDECLARE_DYNAMIC_CLASS(ocPngSettings);

public:
    enum
    {
        ID_DIALOG = 23
    };
    explicit ocPngSettings(wxWindow* parent = nullptr, ocImage* image = nullptr);
};

class OCCORE_API ocTiffSettings : public ocDepthSettings
{
    wxDECLARE_DYNAMIC_CLASS(ocTiffSettings);

public:
    enum
    {
        ID_DIALOG = 34
    };
    explicit ocTiffSettings(wxWindow* parent = nullptr, ocImage* image = nullptr);
};
