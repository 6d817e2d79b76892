// "Create your panorama": what the final image is prepared for (internet display or printing) and
// how its size is fixed; Next has the frame build the panorama from every page's choices.
#pragma once

#include "wizard/ocWiz.h"

class ocTextCtrl;
class wxRadioButton;
class wxSizer;
class wxStaticText;

class ocWizFinish : public ocWiz
{
    wxDECLARE_CLASS(ocWizFinish);
    wxDECLARE_EVENT_TABLE();

public:
    ocWizFinish(ocFrame* frame, ocWizard* wizard);

    bool TransferDataToWindow() override;
    void InitDialog() override;
    void CreateControls() override;
    bool TransferDataToWindow(bool all) override;
    bool IsPageComplete() override;
    void DoSetActive() override;
    int OnWizardBack() override;
    int OnWizardNext() override;

    // Derives the allowed preparations and units from the output format, forces the values that
    // are not allowed, relabels the size choices and enables the controls.
    void EnableControls();
    static wxBitmap GetBitmapResource(const wxString& name);

    int m_PrepareImage;      // 0 internet display, 1 printing
    int m_SpecifyDimension;  // 0 maximum size or default resolution, 1 width, 2 height
    double m_Dimension;      // in m_Units; -1 when never given
    int m_Units;             // 0 pixels, 1 inches, 2 centimetres
    wxRadioButton* m_InternetRadio;
    wxRadioButton* m_PrintRadio;
    wxStaticText* m_TipText1;
    wxRadioButton* m_MaximumRadio;
    wxRadioButton* m_WidthRadio;
    wxRadioButton* m_HeightRadio;
    ocTextCtrl* m_DimensionText;
    wxRadioButton* m_PixelsRadio;
    wxRadioButton* m_InchesRadio;
    wxRadioButton* m_CentimetresRadio;
    wxStaticText* m_TipText2;
    wxStaticText* m_TipText3;

protected:
    wxArrayString TipTexts() override;
    std::vector<wxWindow*> InlineTips() override;
    void StoreWizardSettings(ocWizSettings& settings) override;

private:
    wxString OutputFormat() const;
    // False, with a message, when the width or height asked for in pixels is more than an image
    // may have.
    bool SizeCanBeMade();
    wxSizer* DimensionRow();
    wxSizer* TipRow(wxStaticText* tip, bool spacer);
    void OnChoice(wxCommandEvent& event);
    void OnUnits(wxCommandEvent& event);
};
