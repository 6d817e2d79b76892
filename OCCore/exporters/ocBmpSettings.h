// "BMP settings": BMP files carry no colour profile, so they can be converted to an installed
// output profile when saved; offered only while the project's colour management is on.
#pragma once

#include "exporters/ocExportOptions.h"

#include <vector>

class wxComboBox;
class wxCommandEvent;
class wxStaticText;
class wxUpdateUIEvent;

class OCCORE_API ocBmpSettings : public ocExportOptions
{
    wxDECLARE_DYNAMIC_CLASS(ocBmpSettings);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 64,
        ID_NO_CONVERT = 65,
        ID_CONVERT = 66,
        ID_OUTPUT_PROFILE = 67
    };

    explicit ocBmpSettings(wxWindow* parent = nullptr, ocImage* image = nullptr);

    void CreateControls() override;
    void InitDialog() override;
    bool TransferDataToWindow(bool force) override;
    bool TransferDataFromWindow() override;
    using ocLocalizedDialog::TransferDataToWindow;

    bool m_Convert;
    // Position in the profile list; 0 is the working colour space, -1 none.
    int m_ProfileIndex;
    // The installed-profile table index of each position of the list: the RGB profiles only, as
    // the pixels written are RGB.
    std::vector<int> m_Offered;
    ocImage* m_Image;
    wxString m_ProfileName;
    wxStaticText* m_Note;
    wxComboBox* m_ProfileCombo;

protected:
    void OnNoConvert(wxCommandEvent& event);
    void OnNoConvertUpdate(wxUpdateUIEvent& event);
    void OnConvert(wxCommandEvent& event);
    void OnConvertUpdate(wxUpdateUIEvent& event);
    void OnOutputProfile(wxCommandEvent& event);
    void OnOutputProfileUpdate(wxUpdateUIEvent& event);
    void OnOk(wxCommandEvent& event);

private:
    bool ColorManaged() const;
    void Resync();
};
