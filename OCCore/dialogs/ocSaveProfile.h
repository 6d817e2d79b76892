// "Save settings to a profile": picks an existing profile or takes a new name, and returns it in
// its displayed and its English (stored) form. It writes nothing itself.
#pragma once

#include "dialogs/ocLocalizedDialog.h"
#include "services/ocCoreApi.h"

class ocTextCtrl;
class wxListCtrl;
class wxListEvent;
class wxStaticBitmap;
class wxStaticText;

class OCCORE_API ocSaveProfile : public ocLocalizedDialog
{
    wxDECLARE_CLASS(ocSaveProfile);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_NAME = 30,
        ID_LIST = 31,
        ID_DIALOG = 32,
        ID_LEGEND_BITMAP = 33
    };

    // `profile` is the displayed name to start from, possibly empty.
    ocSaveProfile(wxString tool, wxString profile, wxWindow* parent, const wxPoint& pos);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    void InitDialog() override;
    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    void CreateControls() override;
    bool TransferDataToWindow(bool force) override;
    bool Validate() override;

    wxString m_tool;
    wxString m_englishProfile;
    wxString m_profile;
    ocTextCtrl* m_nameText;
    wxListCtrl* m_profileList;
    wxStaticBitmap* m_legendBitmap;
    wxStaticText* m_legendText;

protected:
    void OnProfileTextUpdated(wxCommandEvent& event);
    void OnProfileTextEnter(wxCommandEvent& event);
    void OnProfileListSelected(wxListEvent& event);
    void OnProfileListItemActivated(wxListEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnOkUpdate(wxUpdateUIEvent& event);
    void OnCancel(wxCommandEvent& event);

private:
    // The OK rule: a name that is neither empty nor the read-only factory profile's.
    bool NameCanBeChosen() const;
    // The OK rule, and a name that can become a settings group; an unusable one is explained.
    bool ConfirmName();
    void TakeEntry(long index);
    void LabelLegend();
    void FillList();

    // True while OK validates, so that the Enter it hands the name field does not end the dialog.
    bool m_validating;
};
