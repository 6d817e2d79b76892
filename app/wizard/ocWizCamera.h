// "Describe your camera": the camera format, the make and model from the camera database, the
// film or sensor size, the focal length and how sure the user is of it, a converter lens, and the
// automatic lens corrections. The frame's build and the later pages read the members directly.
#pragma once

#include "wizard/ocWiz.h"

class ocTextCtrl;
class wxComboBox;
class wxSizer;
class wxStaticText;

class ocWizCamera : public ocWiz
{
    wxDECLARE_CLASS(ocWizCamera);
    wxDECLARE_EVENT_TABLE();

public:
    ocWizCamera(ocFrame* frame, ocWizard* wizard);

    bool Validate() override;
    bool TransferDataToWindow() override;
    void InitDialog() override;
    void CreateControls() override;
    bool TransferDataToWindow(bool all) override;
    bool IsPageComplete() override;
    void DoSetActive() override;
    void UpdateTips() override;
    ArrayOfTipItem* Tip() override;
    int OnWizardNext() override;
    void OnWizardCancel() override;

    // The shared enabling rule of the camera controls, for this page's rows and groups.
    void EnableControlsForCameraFormat();
    static wxBitmap GetBitmapResource(const wxString& name);
    // The format's kind, -1 without a format.
    int FormatKind() const;
    // After the members were set from outside (a property dialog's values): the fields that follow
    // from them, the camera lists and the controls catch up.
    void ShowValues();
    // The field of view the page stands for: 0 while "Document stitching" is ticked.
    double StoredHfov() const { return m_DocumentStitching ? 0.0 : m_Hfov; }

    int m_FormatIndex;
    wxString m_FormatName;   // English, as stored
    wxString m_FormatLabel;  // translated, as the list shows it
    double m_FilmHeight;
    double m_FilmWidth;
    wxString m_Make;
    wxString m_Model;
    double m_Multiplier;
    int m_FilmPlane;
    double m_Hfov;
    bool m_DocumentStitching;
    bool m_AutoFocal;
    double m_FocalLength;
    wxString m_FocalUnits;
    int m_Confidence;  // a Confidence
    int m_ManualConfidence;
    bool m_Converter;
    double m_ConverterFactor;
    bool m_AutoBarrel;
    bool m_AutoFalloff;

    wxComboBox* m_FormatCombo;
    wxSizer* m_FilmRow;
    ocTextCtrl* m_FilmWidthText;
    ocTextCtrl* m_FilmHeightText;
    wxSizer* m_MakeModelRow;
    wxComboBox* m_MakeCombo;
    wxComboBox* m_ModelCombo;
    wxSizer* m_MultiplierRow;
    ocTextCtrl* m_MultiplierText;
    wxSizer* m_HfovRow;
    ocTextCtrl* m_HfovText;
    wxSizer* m_FocalGroup;
    ocTextCtrl* m_FocalText;
    wxSizer* m_ConverterGroup;
    ocTextCtrl* m_FactorText;
    wxSizer* m_CorrectionGroup;
    wxStaticText* m_CorrectionTipText;

protected:
    void StoreWizardSettings(ocWizSettings& settings) override;

private:
    void MakeControls();
    wxSizer* FilmRow();
    wxSizer* MakeModelRow(bool spacer);
    wxSizer* MultiplierRow();
    wxSizer* HfovRow();
    // The focal length box, field and confidence buttons.
    wxSizer* FocalContent();
    wxSizer* ConverterContent(int indents);
    void SetFormat(int index);
    void NotInList();
    // A number field takes what was typed: marked clean, then the page shows the values again.
    void CommitField(ocTextCtrl* field);
    void RefreshControls();
    // The film size fields show their values again.
    void ShowFilmSize();
    // Makes sure a list's first entry is empty exactly when the value it shows is.
    static void MatchEmptyEntry(wxComboBox* combo, const wxString& value);

    void OnCameraSelected(wxCommandEvent& event);
    void OnFilmwidthEnter(wxCommandEvent& event);
    void OnFilmheightEnter(wxCommandEvent& event);
    void OnManufacturerSelected(wxCommandEvent& event);
    void OnModelSelected(wxCommandEvent& event);
    void OnMultiplierEnter(wxCommandEvent& event);
    void OnHfovEnter(wxCommandEvent& event);
    void OnFocallength(wxCommandEvent& event);
    void OnFocallengthEnter(wxCommandEvent& event);
    void OnFocallengthConversionEnter(wxCommandEvent& event);
    void OnRefresh(wxCommandEvent& event);
};
