// "Select panorama type": the output format (an image file, a layered Photoshop image, or a viewer
// format an extension added), partial or 360 degrees, and the projection the format and the
// camera allow.
#pragma once

#include "wizard/ocWiz.h"

class ocExport;
class wxComboBox;
class wxRadioButton;
class wxStaticBitmap;
class wxStaticText;

class ocWizKind : public ocWiz
{
    wxDECLARE_CLASS(ocWizKind);
    wxDECLARE_EVENT_TABLE();

public:
    ocWizKind(ocFrame* frame, ocWizard* wizard);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    void InitDialog() override;
    void CreateControls() override;
    bool TransferDataToWindow(bool all) override;
    bool IsPageComplete() override;
    void DoSetActive() override;
    int OnWizardNext() override;

    // Enables the projections the output format and the camera allow; a refused projection
    // moves to an allowed one.
    void EnableProjection();
    // The floating layout's sample picture for the choices.
    void ShowSample();
    // The registry name of that picture.
    wxString SampleName() const;
    // The exporter an extension added under the panorama type, or null.
    ocExport* MatchingExporter() const;
    static wxBitmap GetBitmapResource(const wxString& name);

    static int m_aiProjection[3];

    int m_Projection;  // 0 spherical, 1 cylindrical, 2 perspective
    bool m_Panorama360;
    wxString m_PanoramaType;      // as stored: "Image file only", "PSD" or an exporter's type name
    wxString m_PanoramaTypeText;  // as the list shows it
    wxComboBox* m_TypeCombo;
    wxStaticText* m_TipText1;
    wxStaticBitmap* m_SampleBitmap;
    wxStaticText* m_TipText2;
    wxRadioButton* m_SphericalRadio;
    wxRadioButton* m_CylindricalRadio;
    wxRadioButton* m_PerspectiveRadio;
    wxStaticText* m_TipText3;

protected:
    wxArrayString TipTexts() override;
    std::vector<wxWindow*> InlineTips() override;
    void StoreWizardSettings(ocWizSettings& settings) override;

private:
    bool PlainOutput() const;
    void SetTypeText();
    void OnKindSelected(wxCommandEvent& event);
    void OnChoice(wxCommandEvent& event);
};
