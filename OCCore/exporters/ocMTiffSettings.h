// "Multiple TIFF settings": pixel size, layer cropping, layer blending, kind of alpha channel and
// uncorrected colours of the multiple-TIFF writer, and named presets read from "mtiff.info" in the
// resources folder. A preset fixes some or all of the five choices; a check mark stands beside
// every option the chosen preset fixes.
#pragma once

#include "exporters/ocExportOptions.h"

#include <wx/hashmap.h>

class wxChoice;
class wxCommandEvent;
class wxUpdateUIEvent;

// One preset bit bound to one flag of the dialog: the flag becomes true when the preset's bit
// equals `trueValue` (the bit itself, or 0); the marks stand beside the options meaning false and
// true (either may be absent).
struct OCCORE_API PresetInfo
{
    bool* flag = nullptr;
    int trueValue = 0;
    wxStaticBitmap* falseMark = nullptr;
    wxStaticBitmap* trueMark = nullptr;
};

WX_DECLARE_HASH_MAP_WITH_DECL(int, PresetInfo, wxIntegerHash, wxIntegerEqual, MapIntToPresetInfo, class OCCORE_API);
WX_DECLARE_STRING_HASH_MAP_WITH_DECL(int, MapStringToInt, class OCCORE_API);

class OCCORE_API ocMTiffSettings : public ocExportOptions
{
    wxDECLARE_DYNAMIC_CLASS(ocMTiffSettings);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 72,
        ID_PRESET = 75,
        ID_24_BIT = 20,
        ID_48_BIT = 21,
        ID_CROPPED = 28,
        ID_UNCROPPED = 29,
        ID_BLENDED = 68,
        ID_UNBLENDED = 69,
        ID_UNASSOCIATED = 73,
        ID_ASSOCIATED = 74,
        ID_UNCORRECTED = 22
    };
    // Preset bits; a set bit means the token's plain sense.
    enum
    {
        PresetBpp48 = 1,
        PresetCrop = 2,
        PresetBlend = 4,
        PresetAlpha = 8,
        PresetCorrected = 16
    };
    static const int MarkCount = 10;

    explicit ocMTiffSettings(wxWindow* parent = nullptr, ocImage* image = nullptr);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL) override;
    void CreateControls() override;
    void InitDialog() override;

    // Shows the bitmap in the mark; nothing for an absent mark.
    static void SetBitmap(wxStaticBitmap* mark, wxBitmap& bitmap);
    // Applies the preset named by m_Preset to the flags and the marks.
    void DoPreset();
    // One line of the preset file: false when it names no preset.
    static bool ParsePresetLine(const wxString& line, wxString* name, int* value, int* defined);

    wxString m_Preset;
    bool m_48Bit;
    bool m_Uncropped;
    bool m_Unblended;
    bool m_AssociatedAlpha;
    bool m_Uncorrected;
    ocImage* m_Image;
    MapIntToPresetInfo m_PresetInfo;
    int m_PresetValue;
    int m_PresetDefined;
    wxBitmap m_CheckedBitmap;
    wxBitmap m_BlankBitmap;
    wxChoice* m_PresetList;
    // The mark beside the preset list, then beside each option in the dialog's order.
    wxStaticBitmap* m_Mark[MarkCount];

    // Every preset read by any dialog of this run, by the name the list shows.
    static MapStringToInt m_MapPresetValue;
    static MapStringToInt m_MapPresetDefined;

protected:
    void OnPresetSelected(wxCommandEvent& event);
    void OnBitsPerPixelUpdate(wxUpdateUIEvent& event);
    void OnOk(wxCommandEvent& event);

private:
    void BindPreset(int bit, bool* flag, int trueValue, int falseMark, int trueMark);
    void ReadPresets();
};
