// The "Blending properties" tool dialog: exposure matching between neighbours, exposure correction
// of the panorama and the brightness it aims at, chosen on a scale of nine steps.
#pragma once

#include "dialogs/ocProfile.h"

class ocPanoramaDoc;
class ocProfileKeys;
class wxRadioButton;

class ocBlendingProperties : public ocProfile
{
    wxDECLARE_DYNAMIC_CLASS(ocBlendingProperties);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 11948,
        ID_AUTO_EXPOSURE = 11949,
        ID_AUTO_CORRECTION = 11950,
        ID_DARKEST = 11939,
        ID_NEUTRAL = 11943,
        ID_LIGHTEST = 11947,
    };

    ocBlendingProperties();
    ocBlendingProperties(ocPanoramaDoc* doc, wxWindow* parent, wxString profile, const wxPoint& position);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    using ocProfile::CreateControls;
    void CreateControls() override;
    bool TransferDataToWindow() override;
    bool TransferDataToWindow(bool all) override;
    bool TransferDataFromWindow() override;
    void LoadFromDocument(ocPanoramaDoc* doc) override;
    void SaveToDocument(ocPanoramaDoc* doc) override;
    void LoadFromProfile(wxString profile) override;
    void SaveToProfile(wxString profile) override;
    static bool ShowToolTips() { return true; }
    // The brightness scale's step nearest to `brightness` (-4 to 4), and the brightness of a step;
    // the wizard's quality page shows the same scale.
    static int StepOfBrightness(double brightness);
    static double BrightnessOfStep(int step);

    bool m_AutoExposure;
    bool m_AutoCorrection;
    double m_Brightness;
    int m_BrightnessStep;
    // Checked, never shown, while no step is to show: the toolkit keeps one button checked.
    wxRadioButton* m_NoStep;

protected:
    void OnAutocorrect(wxCommandEvent& event);
    void OnDarkerLighterUpdate(wxUpdateUIEvent& event);

private:
    // The brightness between two neighbouring steps, from the settings.
    static double ExposureStep();
    void ExchangeProfile(ocProfileKeys& keys);
};
