// "Control image quality": automatic fine tuning, exposure matching, exposure correction with a
// brightness in nine steps, and final sharpening with its amount.
#pragma once

#include "wizard/ocWiz.h"

class wxComboBox;
class wxSizer;
class wxStaticText;

class ocWizQuality : public ocWiz
{
    wxDECLARE_CLASS(ocWizQuality);
    wxDECLARE_EVENT_TABLE();

public:
    ocWizQuality(ocFrame* frame, ocWizard* wizard);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    void CreateControls() override;
    bool TransferDataToWindow(bool all) override;
    bool IsPageComplete() override;
    int OnWizardBack() override;
    int OnWizardNext() override;
    static wxBitmap GetBitmapResource(const wxString& name);

    bool m_AutoCorrection;
    bool m_AutoExposure;
    bool m_AutoFineTune;
    bool m_AutoImproveQuality;
    bool m_Sharpen;
    int m_SharpenAmount;
    double m_Brightness;
    int m_BrightnessStep;  // -4 to +4
    wxStaticText* m_TipText1;
    wxStaticText* m_TipText2;
    wxComboBox* m_AmountCombo;
    wxStaticText* m_TipText3;

protected:
    wxArrayString TipTexts() override;
    std::vector<wxWindow*> InlineTips() override;
    void StoreWizardSettings(ocWizSettings& settings) override;

private:
    bool DocumentMethod() const;
    wxSizer* BrightnessBlock();
    wxSizer* AmountRow();
    // A row of `content` (and below it, floating, a tip) indented by a spacer.
    wxSizer* IndentedRow(wxSizer* content, wxStaticText* tip);
    wxSizer* TipRow(wxStaticText* tip);

    void OnAutofinetune(wxCommandEvent& event);
    void OnAutoexposure(wxCommandEvent& event);
    void OnDarkerLighter(wxCommandEvent& event);
    void OnDarkerLighterUpdate(wxUpdateUIEvent& event);
    void OnSharpen(wxCommandEvent& event);
    void OnSharpenAmount(wxCommandEvent& event);
    void OnSharpenAmountUpdate(wxUpdateUIEvent& event);
};
