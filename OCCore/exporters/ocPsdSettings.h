// "PSD settings": pixel size, layer cropping, layer blending, and whether exposure and colour
// corrections become adjustment layers or the colours are saved uncorrected.
#pragma once

#include "exporters/ocExportOptions.h"

class wxCommandEvent;
class wxUpdateUIEvent;

class OCCORE_API ocPsdSettings : public ocExportOptions
{
    wxDECLARE_DYNAMIC_CLASS(ocPsdSettings);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 27,
        ID_24_BIT = 20,
        ID_48_BIT = 21,
        ID_CROPPED = 28,
        ID_UNCROPPED = 29,
        ID_BLENDED = 68,
        ID_UNBLENDED = 69,
        ID_ADJUSTMENT_LAYERS = 70,
        ID_UNCORRECTED = 71
    };

    explicit ocPsdSettings(wxWindow* parent = nullptr, ocImage* image = nullptr);

    void CreateControls() override;
    void InitDialog() override;

    bool m_48Bit;
    bool m_Uncropped;
    bool m_Unblended;
    bool m_Uncorrected;
    ocImage* m_Image;

protected:
    void OnBitsPerPixelUpdate(wxUpdateUIEvent& event);
    void OnOk(wxCommandEvent& event);
};
