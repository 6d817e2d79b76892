// The "Sharpen image" panel: amount, radius and threshold of unsharp masking, each typed or set
// with a slider whose steps grow with the value, so that the common small values get fine steps.
// Beside the image, every change goes into the window's sharpened image at once.
#pragma once

#include "dialogs/ocCompletion.h"

class ocImage;
class ocPanoramaDoc;
class ocProfileKeys;
class ocTextCtrl;

// The slider scales: a value's slider position and the value a position stands for.
int AmountToSlider(int amount);
int RadiusToSlider(double radius);
int ThresholdToSlider(int threshold);
int SliderToAmount(int position);
double SliderToRadius(int position);
int SliderToThreshold(int position);

class ocUnsharpDialog : public ocCompletion
{
    wxDECLARE_DYNAMIC_CLASS(ocUnsharpDialog);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 12279,
        ID_AMOUNT = 12333,
        ID_AMOUNT_SLIDER = 12334,
        ID_RADIUS = 12335,
        ID_RADIUS_SLIDER = 12336,
        ID_THRESHOLD = 12337,
        ID_THRESHOLD_SLIDER = 12338
    };

    ocUnsharpDialog();
    ocUnsharpDialog(ocPanoramaDoc* doc, ocImage* source, wxWindow* parent, wxString profile, const wxPoint& position);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    using ocCompletion::CreateControls;
    void CreateControls() override;
    bool TransferDataToWindow() override { return TransferDataToWindow(false); }
    bool TransferDataToWindow(bool force) override;
    void LoadFromDocument(ocPanoramaDoc* doc) override;
    void SaveToDocument(ocPanoramaDoc* doc) override;
    void LoadFromProfile(wxString profile) override;
    void SaveToProfile(wxString profile) override;
    void UpdateResultImage() override;
    static bool ShowToolTips() { return true; }

    int m_Amount;
    double m_Radius;
    int m_Threshold;
    int m_AmountSlider;
    int m_RadiusSlider;
    int m_ThresholdSlider;
    ocTextCtrl* m_AmountField;
    ocTextCtrl* m_RadiusField;
    ocTextCtrl* m_ThresholdField;

protected:
    void OnTextChanged(wxCommandEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    void OnSlider(wxScrollEvent& event);

private:
    bool DocumentMode() const { return m_doc && m_profile.empty(); }
    void ExchangeProfile(ocProfileKeys& keys);
    // Whether every field holds what its validator accepts; the sliders wait until they do.
    bool FieldsValid();
    // The sharpened image takes the values and the window shows it again.
    void Apply();
};
