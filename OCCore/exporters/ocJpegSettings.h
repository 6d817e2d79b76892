// "JPEG settings": the compression quality of JPEG files, typed as a number or chosen on a slider
// that follow each other; stored in "Settings/JPEG" "quality" on OK.
#pragma once

#include "exporters/ocExportOptions.h"

class ocTextCtrl;
class wxCommandEvent;
class wxScrollEvent;
class wxSlider;
class wxStaticText;

class OCCORE_API ocJpegSettings : public ocExportOptions
{
    wxDECLARE_DYNAMIC_CLASS(ocJpegSettings);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 19,
        ID_QUALITY_TEXT = 17,
        ID_QUALITY_SLIDER = 18
    };

    // The window is made only for a parent.
    explicit ocJpegSettings(wxWindow* parent = nullptr);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL) override;
    void CreateControls() override;
    void InitDialog() override;

    int m_SliderQuality;
    int m_TextQuality;
    ocTextCtrl* m_QualityText;
    wxStaticText* m_Note;

protected:
    void OnJpegQualityTextEnter(wxCommandEvent& event);
    void OnJpegQualitySliderUpdated(wxCommandEvent& event);
    void OnJpegQualitySliderEnd(wxScrollEvent& event);
    void OnOk(wxCommandEvent& event);

private:
    void FollowSlider();
};
